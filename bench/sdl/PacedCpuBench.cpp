// Processor use of the window's paced frame loop in the game's own scenes: the main menu standing still, and the
// first puzzle level played by the puzzle bot through SDL's event queue (a piece dragged nearly every frame).
// vsync is off, as on a virtual display. "cores" is the process's processor time (every thread, the software GL
// driver's included) over wall time; cap 0 runs uncapped, as the loop did before it was paced.
#ifdef DV_HAVE_SCENES
#include <SDL.h>
#include <benchmark/benchmark.h>

#include "GameInWindow.h"
#include "ProcessClock.h"
#include "backends/sdl/FramePacer.h"
#include "backends/sdl/WindowFrontEnd.h"
#include "game/puzzle/bot/PuzzleBot.h"
#include "scenes/Scenes.h"

namespace {

using dvtest::ProcessCpuSeconds;
using dvtest::WallSeconds;

// state.range(0): 0 the still menu, 1 the puzzle played by the bot; state.range(1): the frame cap (0 uncapped).
void BM_PacedWindowCpu(benchmark::State& state) {
    const bool puzzle = state.range(0) == 1;
    const int cap = static_cast<int>(state.range(1));
    benchsdl::GameInWindow game;
    engine::Engine& e = game.engine;
    backends::sdl::WindowFrontEnd& front = game.front;
    scenes::RegisterAll(e);
    if (!game.Open(state)) return;
    e.LoadSceneNow(puzzle ? "JigsawPuzzle" : "MainMenu");
    for (int i = 0; i < 90; ++i) front.Frame(1.0f / 60);  // the pieces fly out to their places

    bool held = false;
    game::PuzzleBot bot([&](engine::Vector2 p, bool down) {
        auto& w = front.window();
        SDL_Event ev{};
        ev.type = SDL_MOUSEMOTION;
        ev.motion.windowID = SDL_GetWindowID(w.handle());
        ev.motion.x = static_cast<int>(p.x * w.windowWidth() / e.screenWidth);
        ev.motion.y = static_cast<int>((e.screenHeight - p.y) * w.windowHeight() / e.screenHeight);
        SDL_PushEvent(&ev);
        if (down != held) {
            SDL_Event b{};
            b.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
            b.button.windowID = ev.motion.windowID;
            b.button.button = SDL_BUTTON_LEFT;
            b.button.state = down ? SDL_PRESSED : SDL_RELEASED;
            b.button.clicks = 1;
            b.button.x = ev.motion.x;
            b.button.y = ev.motion.y;
            SDL_PushEvent(&b);
        }
        held = down;
    });

    backends::sdl::FramePacer pacer({cap, front.refreshRate(), 10});
    int64_t frames = 0;
    double cpu = 0, wall = 0;
    for (auto _ : state) {
        const double cpu0 = ProcessCpuSeconds(), wall0 = WallSeconds();
        pacer.Begin();
        for (double end = wall0 + 5.0; WallSeconds() < end; ++frames) {
            if (puzzle) bot.Tick();
            front.Frame(1.0f / 60);
            pacer.EndFrame(front.foreground());
        }
        cpu += ProcessCpuSeconds() - cpu0;
        wall += WallSeconds() - wall0;
    }
    state.counters["cores"] = cpu / wall;
    state.counters["fps"] = static_cast<double>(frames) / wall;
}
BENCHMARK(BM_PacedWindowCpu)
    ->ArgsProduct({{0, 1}, {0, 60}})
    ->ArgNames({"puzzle", "cap"})
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

}  // namespace
#endif
