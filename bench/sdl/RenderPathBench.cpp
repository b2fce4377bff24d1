// The render path in the window at 1280 x 720 under the virtual display's software GL: the house-sized scene at
// each shadow quality, and the game's "JigsawPuzzle" scene (all its levels) with a generated 35 x 35 puzzle while a
// piece is dragged. "cpuMs" is the main thread's processor time a frame (engine, game, frame description and GL
// submission; the driver's own rendering threads are not counted), "buildMs" the frame description alone.
#include <benchmark/benchmark.h>
#include <time.h>

#include <chrono>
#include <cmath>

#include "FrameStats.h"
#include "GameInWindow.h"
#include "backends/sdl/GlFunctions.h"
#include "backends/sdl/WindowFrontEnd.h"
#include "bench/render/SyntheticHouse.h"
#include "engine/render/RenderWorld.h"
#ifdef DV_HAVE_SCENES
#include "bench/scenes/TakeAPiece.h"
#include "engine/graphics/Camera.h"
#include "engine/graphics/MeshRenderer.h"
#include "engine/input/Input.h"
#include "game/puzzle/engine/PuzzleController.h"
#include "game/puzzle/game/GameController.h"
#include "game/puzzle/game/GameManagerPuzzle.h"
#include "game/puzzle/game/PieceTray.h"
#include "game/puzzle/generation/PuzzleGenerator_Runtime.h"
#include "scenes/House.h"
#include "scenes/Scenes.h"
#endif

namespace {

double ThreadCpuSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

double WallNow() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

using benchsdl::GameInWindow;

#ifdef DV_HAVE_SCENES
// The game's scenes registered in a window of the engine's own.
struct ScenesInWindow : GameInWindow {
    ScenesInWindow() { scenes::RegisterAll(engine); }
};
#endif

// Times one frame: the main thread's processor time of it, and the frame description's build inside it.
struct Timing {
    double cpu = 0, build = 0;
    int64_t frames = 0;
    void Frame(backends::sdl::WindowFrontEnd& front, engine::Engine& e) {
        double c0 = ThreadCpuSeconds();
        front.Frame(1.0f / 60.0f);
        cpu += ThreadCpuSeconds() - c0;
        // the same description again, to time its build alone (nothing changed in between, as in a still frame)
        double b0 = WallNow();
        engine::RenderWorld::Get(e).Build();
        build += WallNow() - b0;
        ++frames;
    }
    void Report(benchmark::State& state) const {
        state.counters["cpuMs"] = frames ? cpu / static_cast<double>(frames) * 1000.0 : 0.0;
        state.counters["buildMs"] = frames ? build / static_cast<double>(frames) * 1000.0 : 0.0;
    }
};

// state.range(0): the shadow quality (0 off, 1 low, 2 high)
void BM_HouseSizedSceneInTheWindow(benchmark::State& state) {
    GameInWindow game;
    engine::Engine& e = game.engine;
    backends::sdl::WindowFrontEnd& front = game.front;
    if (!game.Open(state)) return;
    benchrender::SyntheticHouse house(e);
    engine::RenderWorld::Get(e).shadowQuality = static_cast<engine::ShadowQuality>(state.range(0));
    front.Frame(1.0f / 60.0f);
    benchsdl::FrameStats stats;
    float t = 0;
    for (auto _ : state) {
        t += 1.0f / 60.0f;
        house.Move(t);
        stats.Frame(front);
    }
    stats.Report(state, front, "house_sized_scene_shadows" + std::to_string(state.range(0)));
    state.SetLabel(reinterpret_cast<const char*>(backends::sdl::gl::GetString(GL_RENDERER)));
}
BENCHMARK(BM_HouseSizedSceneInTheWindow)
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(3.0);

#ifdef DV_HAVE_SCENES
// The story's own scene, the family home, from the player's camera at the start of the first level.
// state.range(0): the shadow quality (0 off, 1 low, 2 high); state.range(1): samples a pixel (0: none, 4);
// state.range(2): 1 with the house's static batches, 0 with every piece drawn from its own mesh.
void BM_MainSceneInTheWindow(benchmark::State& state) {
    ScenesInWindow game;
    engine::Engine& e = game.engine;
    backends::sdl::WindowFrontEnd& front = game.front;
    if (!game.Open(state, static_cast<int>(state.range(1)))) return;
    e.LoadSceneNow("MainScene");
    engine::RenderWorld::Get(e).shadowQuality = static_cast<engine::ShadowQuality>(state.range(0));
    if (state.range(2) == 0)
        for (auto* r : e.FindObjectsOfType<engine::MeshRenderer>()) r->staticBatch.reset();
    for (int i = 0; i < 30; ++i) front.Frame(1.0f / 60.0f);
    benchsdl::FrameStats stats;
    for (auto _ : state) stats.Frame(front);
    stats.Report(state, front,
                 "main_scene_shadows" + std::to_string(state.range(0)) + "_samples" + std::to_string(state.range(1)) +
                     (state.range(2) ? "" : "_unbatched"));
    state.counters["meshDraws"] = front.renderer().lastFrame().meshes;
    state.counters["samples"] = front.window().samples();
}
BENCHMARK(BM_MainSceneInTheWindow)
    ->Args({2, 0, 0})
    ->Args({0, 0, 1})
    ->Args({1, 0, 1})
    ->Args({2, 0, 1})
    ->Args({0, 4, 1})
    ->Args({1, 4, 1})
    ->Args({2, 4, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(3.0);

// The family home seen from where a player stands in a room, with the story's HUD over it: the story camera gives
// way to one at eye height that looks across the room (from the garden: at the house's front).
// state.range(0): 0 the living room, 1 the garden; state.range(1): the shadow quality (0 off, 1 low, 2 high).
void BM_MainSceneRoomInTheWindow(benchmark::State& state) {
    ScenesInWindow game;
    engine::Engine& e = game.engine;
    backends::sdl::WindowFrontEnd& front = game.front;
    if (!game.Open(state)) return;
    e.LoadSceneNow("MainScene");
    engine::RenderWorld::Get(e).shadowQuality = static_cast<engine::ShadowQuality>(state.range(1));
    std::string error;
    auto layout = scenes::HouseLayout::Read(error);
    const char* name = state.range(0) == 0 ? "LivingRoom" : "Garden";
    const scenes::HouseLayout::Room* room = nullptr;
    for (const auto& r : layout ? layout->rooms : std::vector<scenes::HouseLayout::Room>{})
        if (r.name == name) room = &r;
    if (!room) {
        state.SkipWithError(("no room " + std::string(name) + " " + error).c_str());
        return;
    }
    for (auto* c : e.FindObjectsOfType<engine::Camera>()) c->SetEnabled(false);
    {
        engine::Engine::BuildScope scope(e);
        auto* go = e.CreateObject("RoomCamera");
        auto* cam = go->AddComponent<engine::Camera>();
        cam->clearFlags = engine::CameraClearFlags::Skybox;
        cam->nearClipPlane = 0.1f;
        const engine::Vector3 eye = room->standingPoint() + engine::Vector3{0, 1.7f, 0};
        go->transform().SetPosition(eye);
        const engine::Vector3 across{room->min.x + 0.5f, room->floorHeight() + 0.6f, room->max.y - 0.5f};
        go->transform().LookAt(state.range(0) == 0 ? across : engine::Vector3{4, 1.5f, 14});
    }
    for (int i = 0; i < 30; ++i) front.Frame(1.0f / 60.0f);
    benchsdl::FrameStats stats;
    for (auto _ : state) stats.Frame(front);
    stats.Report(
        state, front,
        std::string(state.range(0) == 0 ? "living_room" : "garden") + "_shadows" + std::to_string(state.range(1)));
    state.counters["meshDraws"] = front.renderer().lastFrame().meshes;
}
BENCHMARK(BM_MainSceneRoomInTheWindow)
    ->Args({0, 2})
    ->Args({1, 0})
    ->Args({1, 1})
    ->Args({1, 2})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(3.0);

// The "JigsawPuzzle" scene with its first level's generator holding a side x side cut of a large plain picture,
// as "create your own" makes, not yet handed to the level's controller; `overFrames` cuts it as the huge path does,
// spread over frames. No puzzle (the benchmark skipped) where none came of it.
struct Created {
    game::GameController* controller = nullptr;
    game::PuzzleController* puzzle = nullptr;
};
Created CreatedPuzzle(benchmark::State& state, GameInWindow& game, int side, bool overFrames) {
    engine::Engine& e = game.engine;
    e.LoadSceneNow("JigsawPuzzle");
    game.front.Frame(1.0f / 60.0f);
    Created made;
    made.controller = game::GameManagerPuzzle::Instance()->gameControllerScripts[0].get();
    auto* gen = made.controller->gameObject().GetComponent<game::PuzzleGenerator_Runtime>();
    auto picture = engine::Texture::Create(2048, 2048, {120, 160, 200, 255});
    picture->name = "bench";
    if (!overFrames) {
        gen->cols = gen->rows = side;
        made.puzzle = gen->CreatePuzzleFromImage(picture);
    } else {
        gen->CreatePuzzleOverFrames(picture, side, side);
        // the pixels are cut on a worker thread while frames go on: bounded in real time, not in frames
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(2);
        while (gen->IsGenerating() && std::chrono::steady_clock::now() < deadline) e.Frame(1.0f / 60.0f);
        made.puzzle = gen->puzzle.get();
    }
    if (!made.puzzle) state.SkipWithError("no puzzle of that size");
    return made;
}

void BM_JigsawPuzzleScene35x35DraggingInTheWindow(benchmark::State& state) {
    ScenesInWindow game;
    engine::Engine& e = game.engine;
    backends::sdl::WindowFrontEnd& front = game.front;
    if (!game.Open(state)) return;
    const int side = static_cast<int>(state.range(0));
    const bool turning = state.range(1) != 0;
    // past the one-frame clamp: the huge puzzle's cut, spread over frames
    auto [gc, big] = CreatedPuzzle(state, game, side, side > 35);
    if (!big) return;
    if (turning) {
        big->randomizeRotation = true;
        big->gradualRotation = true;
        big->rotationSpeed = 90;
    }
    gc->SwitchPuzzle(big, nullptr);
    for (int i = 0; i < 180; ++i) front.Frame(1.0f / 60.0f);  // scattered and settled
    engine::Vector3 s{};
    if (!benchscenes::TakeAPiece(e, *gc, *big, s, [&] { front.Frame(1.0f / 60.0f); })) {
        state.SkipWithError("no piece could be taken up");
        return;
    }
    Timing timing;
    float dx = 1;
    int frame = 0, turns = 0;
    double wall0 = WallNow();
    for (auto _ : state) {
        s.x += dx;
        if (s.x > e.screenWidth - 20 || s.x < 20) dx = -dx;
        e.input().SetPointer({s.x, s.y});
        // with turning, the held piece is turned a quarter by the R key every 20th frame
        const bool turnNow = turning && ++frame % 20 == 0;
        e.input().SetKey(engine::KeyCode::R, turnNow);
        timing.Frame(front, e);
        backends::sdl::gl::Finish();
        if (turnNow && big->state == game::PuzzleState::RotatePiece) ++turns;
    }
    timing.Report(state);
    state.counters["fps"] = static_cast<double>(timing.frames) / (WallNow() - wall0);
    state.counters["drawCalls"] = front.renderer().lastFrame().drawCalls;
    state.counters["sprites"] = front.renderer().lastFrame().sprites;
    state.counters["held"] = big->currentPiece >= 0 ? 1 : 0;
    state.counters["turns"] = turns;
}
// state.range(0): pieces a side; 100 lifts the clamp the create panel keeps (targets: 2 ms at 35, 6 ms at 100);
// state.range(1): 1 scatters the pieces turned and turns the held one (the target stays 2 ms at 35)
BENCHMARK(BM_JigsawPuzzleScene35x35DraggingInTheWindow)
    ->Args({35, 0})
    ->Args({35, 1})
    ->Args({100, 0})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(3.0);

// A phone's upright screen, 720 x 1280, with a large created puzzle whose loose pieces wait in the strip along the
// bottom of the table, while a finger swipes the strip to and fro (it scrolls every frame). "scrolled" is how many
// slots the strip moved over the run, so a run that stopped scrolling shows.
void BM_JigsawPuzzleStripScrollingInTheWindow(benchmark::State& state) {
    ScenesInWindow game;
    engine::Engine& e = game.engine;
    backends::sdl::WindowFrontEnd& front = game.front;
    if (!game.Open(state, -1, 720, 1280)) return;
    auto [gc, big] = CreatedPuzzle(state, game, static_cast<int>(state.range(0)), true);
    if (!big) return;
    // handed over as the create panel does: the controller off, the puzzle in, the controller on
    gc->SetEnabled(false);
    gc->puzzle = big;
    gc->SetEnabled(true);
    for (int i = 0; i < 180; ++i) front.Frame(1.0f / 60.0f);  // the scatter has come into the strip
    game::PieceTray* tray = gc->tray.get();
    if (!tray || !tray->active() || tray->held().empty()) {
        state.SkipWithError("the strip holds no pieces");
        return;
    }
    const engine::Rect strip = tray->strip->screenRect();
    engine::Vector2 at{strip.center().x, strip.center().y};
    e.input().SetPointer(at);
    e.input().SetMouseButton(0, true);
    front.Frame(1.0f / 60.0f);
    Timing timing;
    float dx = -6, before = tray->scroll(), scrolled = 0;
    double wall0 = WallNow();
    for (auto _ : state) {
        at.x += dx;
        if (at.x < strip.xMin() + 20 || at.x > strip.xMax() - 20) dx = -dx;
        e.input().SetPointer(at);
        timing.Frame(front, e);
        backends::sdl::gl::Finish();
        scrolled += std::fabs(tray->scroll() - before);
        before = tray->scroll();
    }
    timing.Report(state);
    state.counters["fps"] = static_cast<double>(timing.frames) / (WallNow() - wall0);
    state.counters["drawCalls"] = front.renderer().lastFrame().drawCalls;
    state.counters["sprites"] = front.renderer().lastFrame().sprites;
    state.counters["scrolled"] = scrolled;
    state.counters["held"] = big->currentPiece >= 0 ? 1 : 0;
}
// state.range(0): pieces a side (the targets: 60 frames a second)
BENCHMARK(BM_JigsawPuzzleStripScrollingInTheWindow)
    ->Arg(35)
    ->Arg(100)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(3.0);
#endif

}  // namespace
