// The puzzle scene's load with all twenty levels cut from their pictures, and one headless frame of a large
// generated puzzle while a piece is dragged (engine and game; the draw list is measured with the window backend).
#include <benchmark/benchmark.h>

#include "engine/core/Debug.h"
#include "engine/graphics/Camera.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/scene/Engine.h"
#include "game/puzzle/engine/PuzzleController.h"
#include "game/puzzle/game/GameController.h"
#include "game/puzzle/game/GameManagerPuzzle.h"
#include "game/puzzle/generation/PuzzleGenerator_Runtime.h"
#include "scenes/Scenes.h"

namespace {

void BM_JigsawPuzzleSceneLoad(benchmark::State& state) {
    engine::Debug::SetStderrEnabled(false);
    engine::Engine engine{engine::EngineOptions{nullptr, 3, true}};
    scenes::RegisterAll(engine);
    for (auto _ : state) {
        engine.LoadSceneNow("JigsawPuzzle");
        engine.Frame(1.0f / 60.0f);  // the manager's Start shows the chosen level
    }
}
BENCHMARK(BM_JigsawPuzzleSceneLoad)->Unit(benchmark::kMillisecond)->MinTime(3);

void BM_DragFrameOf35x35GeneratedPuzzle(benchmark::State& state) {
    engine::Debug::SetStderrEnabled(false);
    engine::Engine engine{engine::EngineOptions{nullptr, 3, true}};
    engine.screenWidth = 720;
    engine.screenHeight = 1280;
    scenes::RegisterAll(engine);
    engine.LoadSceneNow("JigsawPuzzle");
    engine.Frame(1.0f / 60.0f);
    auto* manager = game::GameManagerPuzzle::Instance();
    game::GameController* gc = manager->gameControllerScripts[0].get();
    // the level's puzzle swapped for a 35 x 35 cut of a large picture, as "create your own" makes
    auto* gen = gc->gameObject().GetComponent<game::PuzzleGenerator_Runtime>();
    gen->cols = gen->rows = 35;
    auto picture = engine::Texture::Create(2048, 2048, {120, 160, 200, 255});
    picture->name = "bench";
    game::PuzzleController* big = gen->CreatePuzzleFromImage(picture);
    gc->SwitchPuzzle(big, nullptr);
    engine.RunFor(3.0f, 1.0f / 60.0f);  // scattered and settled
    auto* cam = engine::Camera::main();
    const int id = big->movedPieces.back();
    engine::Vector3 s = cam->WorldToScreenPoint(big->pieces[static_cast<size_t>(id)]->bounds().center);
    engine.input().SetPointer({s.x, s.y});
    engine.input().SetMouseButton(0, true);
    engine.Frame(1.0f / 60.0f);
    float dx = 1;
    for (auto _ : state) {
        s.x += dx;
        if (s.x > 700 || s.x < 20) dx = -dx;
        engine.input().SetPointer({s.x, s.y});
        engine.Frame(1.0f / 60.0f);
    }
    state.counters["held"] = big->currentPiece >= 0 ? 1 : 0;
}
BENCHMARK(BM_DragFrameOf35x35GeneratedPuzzle)->Unit(benchmark::kMicrosecond);

}  // namespace
