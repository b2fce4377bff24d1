// Making a puzzle from an 8192 x 8192 PNG or JPEG the way a player does (the create panel, a local file): the
// longest frame from the request until the puzzle is scattered, and the process's peak memory. The picture is read
// and decoded off the main thread; a frame stalls only for the cut and the puzzle's set-up. One benchmark per
// process (--benchmark_filter) gives the peak of that picture alone.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "bench/io/LargePictures.h"
#include "engine/core/Debug.h"
#include "engine/scene/Engine.h"
#include "engine/ui/Slider.h"
#include "game/puzzle/game/GameController.h"
#include "game/puzzle/game/GameManagerPuzzle.h"
#include "scenes/CreatePuzzlePanel.h"
#include "scenes/Scenes.h"

namespace {

void MakePuzzle(benchmark::State& state, const std::filesystem::path& picture) {
    engine::Debug::SetStderrEnabled(getenv("DV_BENCH_LOG") != nullptr);
    const int grid = static_cast<int>(state.range(0));
    double longest = 0, frames = 0;
    for (auto _ : state) {
        engine::Engine engine{engine::EngineOptions{nullptr, 3}};
        scenes::RegisterAll(engine);
        engine.LoadSceneNow("JigsawPuzzle");
        engine.Frame(1.0f / 60.0f);
        auto panels = engine.FindObjectsOfType<scenes::CreatePuzzlePanel>(true);
        auto* manager = game::GameManagerPuzzle::Instance();
        if (panels.empty() || !manager) {
            state.SkipWithError("no create panel in the puzzle scene");
            return;
        }
        auto* panel = panels.front();
        game::GameController* gc = manager->gameControllerScripts[0].get();
        const auto* before = gc->puzzle.get();
        panel->rowsSlider->SetValue(static_cast<float>(grid));
        panel->colsSlider->SetValue(static_cast<float>(grid));
        panel->SetAddress(picture.string());
        longest = 0;
        frames = 0;
        int after = -1;  // frames left to watch once the new puzzle is in
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        bool first = true;
        while (after != 0 && std::chrono::steady_clock::now() < deadline) {
            const auto t0 = std::chrono::steady_clock::now();
            if (first) panel->Generate();  // the frame in which the player pressed the button
            first = false;
            engine.Frame(1.0f / 60.0f);
            const auto t1 = std::chrono::steady_clock::now();
            const double ms = std::chrono::duration<double, std::milli>(t1 - t0).count();
            longest = std::max(longest, ms);
            ++frames;
            if (after < 0 && gc->puzzle && gc->puzzle.get() != before && gc->enabled()) after = 120;
            if (after > 0) --after;
            // the rest of a 60 Hz frame, as the game would wait for the display
            std::this_thread::sleep_until(t0 + std::chrono::microseconds(16667));
        }
        if (after != 0) {
            state.SkipWithError("the puzzle did not arrive within a minute");
            return;
        }
    }
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["longest_frame_ms"] = longest;
    state.counters["frames"] = frames;
    state.counters["peak_rss_MB"] = static_cast<double>(usage.ru_maxrss) / 1024;
}

void BM_MakePuzzleFrom8192Png(benchmark::State& s) {
    MakePuzzle(s, largepictures::Png());
}
void BM_MakePuzzleFrom8192Jpeg(benchmark::State& s) {
    MakePuzzle(s, largepictures::Jpeg());
}
// The panel's default grid and its largest.
BENCHMARK(BM_MakePuzzleFrom8192Png)->Arg(4)->Arg(35)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MakePuzzleFrom8192Jpeg)->Arg(4)->Arg(35)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
