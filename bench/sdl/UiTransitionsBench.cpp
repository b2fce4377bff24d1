// The menu and the puzzle screen in a 1280 x 720 window (software OpenGL under Xvfb) while a panel comes and goes
// every 12 frames, so that its fade is always running: frames a second and the draw list's time.
#ifdef DV_HAVE_SCENES
#include <benchmark/benchmark.h>

#include <string>

#include "FrameStats.h"
#include "GameInWindow.h"
#include "backends/sdl/WindowFrontEnd.h"
#include "engine/scene/Engine.h"
#include "packages/ads/AdService.h"
#include "scenes/Scenes.h"

namespace {

void PanelComingAndGoing(benchmark::State& state, const std::string& scene, const std::string& panel) {
    benchsdl::GameInWindow game;
    engine::Engine& e = game.engine;
    backends::sdl::WindowFrontEnd& front = game.front;
    scenes::RegisterAll(e);
    if (!game.Open(state)) return;
    e.LoadSceneNow(scene);
    for (int i = 0; i < 30; ++i) front.Frame(1.0f / 60.0f);
    engine::GameObject* canvas = engine::GameObject::Find("Canvas");
    engine::Transform* t = canvas ? canvas->transform().Find(panel) : nullptr;
    if (!t) {
        state.SkipWithError(("no " + panel).c_str());
        return;
    }
    benchsdl::FrameStats stats;
    int frame = 0;
    for (auto _ : state) {
        if (++frame % 12 == 0) t->gameObject().SetActive(!t->gameObject().activeSelf());
        stats.Frame(front);
    }
    stats.Report(state, front);
}

void BM_MainMenuWithAPanelFadingInTheWindow(benchmark::State& s) {
    PanelComingAndGoing(s, "MainMenu", "RewardPanel");
}
// a menu screen that slides in as well as fading
void BM_MainMenuWithAScreenSlidingInTheWindow(benchmark::State& s) {
    PanelComingAndGoing(s, "MainMenu", "ModeSelection");
}
void BM_PuzzleWithAPanelFadingInTheWindow(benchmark::State& s) {
    PanelComingAndGoing(s, "JigsawPuzzle", "RewardPanelForHint");
}
BENCHMARK(BM_MainMenuWithAPanelFadingInTheWindow)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);
BENCHMARK(BM_MainMenuWithAScreenSlidingInTheWindow)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);
BENCHMARK(BM_PuzzleWithAPanelFadingInTheWindow)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

}  // namespace
#endif
