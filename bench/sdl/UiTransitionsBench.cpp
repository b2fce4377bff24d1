// The menu and the puzzle screen in a 1280 x 720 window (software OpenGL under Xvfb) while a panel comes and goes
// every 12 frames, so that its fade is always running: frames a second and the draw list's time.
#ifdef DV_HAVE_SCENES
#include <benchmark/benchmark.h>

#include <string>

#include "FrameStats.h"
#include "XvfbDisplay.h"
#include "backends/sdl/WindowFrontEnd.h"
#include "engine/core/Debug.h"
#include "engine/io/app/AppData.h"
#include "engine/scene/Engine.h"
#include "packages/ads/AdService.h"
#include "scenes/Scenes.h"
#include "tests/support/TempFolder.h"

namespace {

void PanelComingAndGoing(benchmark::State& state, const std::string& scene, const std::string& panel) {
    engine::Debug::SetStderrEnabled(false);
    dvtest::TempFolder data;
    engine::AppData::SetOverride(data.path());
    std::string why;
    if (!dvtest::EnsureDisplay(why)) {
        state.SkipWithError(("no X display: " + why).c_str());
        return;
    }
    engine::Engine e{engine::EngineOptions{nullptr, 5}};
    scenes::RegisterAll(e);
    backends::sdl::WindowFrontEnd front(e);
    backends::sdl::Options o;
    o.window.width = 1280;
    o.window.height = 720;
    o.window.vsync = false;
    o.audio = false;
    o.loadFirstScene = false;
    std::string error;
    if (!front.Open(o, error)) {
        state.SkipWithError(("no window: " + error).c_str());
        return;
    }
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
    engine::AppData::ClearOverride();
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
