// One headless frame of the shipped scenes while nothing happens in them: what the engine and the game cost per
// frame when the player only looks. Targets: "JigsawPuzzle" with a 35 x 35 generated puzzle <= 0.05 ms;
// "MainScene" <= 0.03 ms.
#include <benchmark/benchmark.h>

#include "HeadlessPuzzleScreen.h"
#include "engine/core/Debug.h"
#include "engine/graphics/Texture.h"
#include "engine/scene/Engine.h"
#include "game/puzzle/engine/PuzzleController.h"
#include "game/puzzle/game/GameController.h"
#include "game/puzzle/game/GameManagerPuzzle.h"
#include "game/puzzle/generation/PuzzleGenerator_Runtime.h"
#include "scenes/Scenes.h"

namespace {

void BM_HeadlessFrameOf35x35Puzzle(benchmark::State& state) {
    benchscenes::HeadlessPuzzleScreen screen;
    engine::Engine& engine = screen.engine;
    // the level's puzzle swapped for a 35 x 35 cut, as "create your own" makes it
    game::PuzzleController* big = screen.Cut35x35();
    screen.controller->SwitchPuzzle(big, nullptr);
    engine.RunFor(3.0f, 1.0f / 60.0f);  // scattered and settled
    for (auto _ : state) engine.Frame(1.0f / 60.0f);
    state.counters["loose_pieces"] = static_cast<double>(big->remainingPieces());
    state.counters["objects"] = static_cast<double>(engine.objects().size());
}
BENCHMARK(BM_HeadlessFrameOf35x35Puzzle)->Unit(benchmark::kMicrosecond);

void BM_HeadlessFrameOfMainScene(benchmark::State& state) {
    engine::Debug::SetStderrEnabled(false);
    engine::Engine engine{engine::EngineOptions{nullptr, 3}};
    scenes::RegisterAll(engine);
    // The first level with its task panel open: its countdown waits, so every frame of the run is alike.
    engine.LoadSceneNow("MainScene");
    engine.RunFor(1.0f, 1.0f / 60.0f);
    for (auto _ : state) engine.Frame(1.0f / 60.0f);
    state.counters["objects"] = static_cast<double>(engine.objects().size());
}
BENCHMARK(BM_HeadlessFrameOfMainScene)->Unit(benchmark::kMicrosecond);

}  // namespace
