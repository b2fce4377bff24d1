// Frames in the window of the largest puzzle the game makes: 35 x 35 pieces from the game's own prepared-puzzle
// builder, scattered beside the board, one piece dragged in circles by the puzzle controller each frame.
// "fps" is the frame rate at 1280 x 720; "listMs" the draw-list building per frame without the GL calls.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>

#include "FrameStats.h"
#include "GameInWindow.h"
#include "backends/sdl/GlFunctions.h"
#include "backends/sdl/GlRenderer.h"
#include "backends/sdl/WindowFrontEnd.h"
#include "engine/graphics/Camera.h"
#include "game/puzzle/engine/PreparedPuzzle.h"
#include "game/puzzle/engine/PuzzleClock.h"

namespace {

void BM_Frame35x35PuzzleDraggingOnePiece(benchmark::State& state) {
    benchsdl::GameInWindow game;
    engine::Engine& e = game.engine;
    backends::sdl::WindowFrontEnd& front = game.front;
    if (!game.Open(state)) return;
    game::PuzzleClock::SetMillisecondSource([] { return 500; });
    game::PreparedPuzzle::Options po;
    po.name = "Puzzle_WindowBench_35x35";
    po.pixelsPerUnit = 32;
    auto* puzzle = game::PreparedPuzzle::Build(game::PreparedPuzzle::CheckerPicture(35, 35, 32), 35, 35, po);
    if (!puzzle) {
        state.SkipWithError("no puzzle");
        return;
    }
    puzzle->horizontalAreasSize = {35, 35, 5};
    puzzle->DecomposePuzzle(false, nullptr);
    engine::Camera* cam;
    {
        engine::Engine::BuildScope scope(e);
        auto* go = e.CreateObject("Main Camera");
        go->tag = "MainCamera";
        cam = go->AddComponent<engine::Camera>();
        cam->orthographic = true;
    }
    e.RunFor(3.0f, 1.0f / 30.0f);  // the pieces glide out to the sides
    // the whole table in view
    engine::Bounds all = puzzle->pieces.front()->bounds();
    for (auto& p : puzzle->pieces) {
        all.Encapsulate(p->bounds().min());
        all.Encapsulate(p->bounds().max());
    }
    cam->transform().SetPosition({all.center.x, all.center.y, -10});
    cam->orthographicSize = std::max(all.extents.y, all.extents.x / cam->aspect()) * 1.02f;

    const int id = puzzle->movedPieces.back();
    const engine::Vector3 at = puzzle->pieces[static_cast<size_t>(id)]->bounds().center;
    e.Frame(0.2f);
    if (puzzle->ProcessPuzzle(at, true, 0) != game::PuzzleState::DragPiece) {
        state.SkipWithError("nothing picked");
        return;
    }
    front.Frame(1.0f / 60.0f);
    state.SetLabel(reinterpret_cast<const char*>(backends::sdl::gl::GetString(GL_RENDERER)));
    benchsdl::FrameStats stats;
    float step = 0;
    for (auto _ : state) {
        step += 0.05f;
        puzzle->ProcessPuzzle({at.x + std::sin(step) * 3, at.y + std::cos(step) * 3, 0}, true, 0);
        stats.Frame(front);
    }
    stats.Report(state, front);
    state.counters["sprites"] = front.renderer().lastFrame().sprites;
}
BENCHMARK(BM_Frame35x35PuzzleDraggingOnePiece)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

}  // namespace
