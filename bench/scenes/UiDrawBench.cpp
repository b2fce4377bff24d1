// Building the UI draw commands of the game's busiest screens (the painter's walk over every canvas), the part of
// a frame the interface costs on the main thread before any backend draws.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "engine/core/Debug.h"
#include "engine/scene/Engine.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UiPainter.h"
#include "scenes/Scenes.h"

namespace {

// `scene` with the panels at `show` (paths from the scene's root, each shown with the panels it sits in).
void PaintScreen(benchmark::State& state, const std::string& scene, std::vector<std::string> show) {
    engine::Debug::SetStderrEnabled(getenv("DV_BENCH_LOG") != nullptr);
    engine::Engine engine{engine::EngineOptions{nullptr, 3}};
    engine.screenWidth = 1280;
    engine.screenHeight = 720;
    scenes::RegisterAll(engine);
    if (!engine.LoadSceneNow(scene)) {
        state.SkipWithError("the scene did not load");
        return;
    }
    engine.Frames(30, 1.0f / 60.0f);
    for (const auto& path : show) {
        const auto slash = path.find('/');
        engine::GameObject* root = engine::GameObject::Find(path.substr(0, slash));
        engine::Transform* t = root ? root->transform().Find(path.substr(slash + 1)) : nullptr;
        if (!t) {
            state.SkipWithError(("no " + path).c_str());
            return;
        }
        for (auto* p = t; p; p = p->parent()) p->gameObject().SetActive(true);
    }
    engine.Frames(30, 1.0f / 60.0f);  // past the fades
    std::vector<engine::Canvas*> canvases;
    for (auto* c : engine.FindObjectsOfType<engine::Canvas>())
        if (!c->transform().parent()) canvases.push_back(c);
    engine::UiDrawList list;
    for (auto _ : state) {
        list.Clear();
        engine::UiPainter::Paint(canvases, list);
        benchmark::DoNotOptimize(list.commands.data());
    }
    state.counters["commands"] = static_cast<double>(list.commands.size());
    state.counters["texts"] = static_cast<double>(list.texts.size());
}

void BM_UiMainMenu(benchmark::State& s) {
    PaintScreen(s, "MainMenu", {});
}
void BM_UiDressUpShop(benchmark::State& s) {
    PaintScreen(s, "MainMenu", {"Canvas/CharacterCustomizePanel"});
}
void BM_UiLevelGrid(benchmark::State& s) {
    PaintScreen(s, "MainMenu", {"Canvas/LevelSelection/PuzzleLevels", "Canvas/LevelSelection/PuzzleDescription"});
}
void BM_UiPuzzleHudAndWinCard(benchmark::State& s) {
    PaintScreen(s, "JigsawPuzzle", {"Canvas/WinPanel"});
}
void BM_UiPuzzleCreatePanel(benchmark::State& s) {
    PaintScreen(s, "JigsawPuzzle", {"Canvas/CreatePanel"});
}
void BM_UiStoryHud(benchmark::State& s) {
    PaintScreen(s, "MainScene", {});
}

BENCHMARK(BM_UiMainMenu)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_UiDressUpShop)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_UiLevelGrid)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_UiPuzzleHudAndWinCard)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_UiPuzzleCreatePanel)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_UiStoryHud)->Unit(benchmark::kMicrosecond);

}  // namespace
