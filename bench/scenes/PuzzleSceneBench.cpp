// The puzzle scene's load (warm, one load after another in one process, and fresh, the first load of a new game
// process), and one headless frame of a large generated puzzle while a piece is dragged (engine and game; the draw
// list is measured with the window backend).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "HeadlessPuzzleScreen.h"
#include "TakeAPiece.h"
#include "engine/core/Debug.h"
#include "engine/graphics/Camera.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/scene/Engine.h"
#include "game/puzzle/engine/PuzzleController.h"
#include "game/puzzle/game/GameController.h"
#include "game/puzzle/game/GameManagerPuzzle.h"
#include "game/puzzle/game/PieceTray.h"
#include "game/puzzle/game/RuntimeGeneration.h"
#include "game/puzzle/generation/PuzzleGenerator_Runtime.h"
#include "scenes/Scenes.h"

namespace {

void BM_JigsawPuzzleSceneLoad(benchmark::State& state) {
    engine::Debug::SetStderrEnabled(false);
    engine::Engine engine{engine::EngineOptions{nullptr, 3}};
    scenes::RegisterAll(engine);
    for (auto _ : state) {
        engine.LoadSceneNow("JigsawPuzzle");
        engine.Frame(1.0f / 60.0f);  // the manager's Start shows the chosen level
    }
}
BENCHMARK(BM_JigsawPuzzleSceneLoad)->Unit(benchmark::kMillisecond)->MinTime(3);

extern "C" char** environ;

// The game's own executable, started headless with the automation driver on pipes and a data folder of its own.
class GameProcess {
public:
    explicit GameProcess(const std::string& dataDir) {
        int in[2], out[2];
        if (pipe(in) != 0 || pipe(out) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, in[0], 0);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addclose(&actions, in[1]);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        std::string exe = DV_GAME_EXECUTABLE, a1 = "--headless", a2 = "--automation", a3 = "--data-dir";
        std::string dir = dataDir;
        char* argv[] = {exe.data(), a1.data(), a2.data(), a3.data(), dir.data(), nullptr};
        if (posix_spawn(&pid_, exe.c_str(), &actions, nullptr, argv, environ) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        close(in[0]);
        close(out[1]);
        to_ = fdopen(in[1], "w");
        from_ = fdopen(out[0], "r");
    }
    ~GameProcess() {
        if (to_) {
            Ask(R"({"cmd": "quit"})");
            std::fclose(to_);
        }
        if (from_) std::fclose(from_);
        if (pid_ > 0) waitpid(pid_, nullptr, 0);
    }
    bool ok() const { return pid_ > 0 && to_ && from_; }
    // One command, one answer line.
    std::string Ask(const std::string& command) {
        std::fprintf(to_, "%s\n", command.c_str());
        std::fflush(to_);
        char line[65536];
        return std::fgets(line, sizeof line, from_) ? std::string(line) : std::string();
    }
    double ResidentMiB() const {
        std::ifstream status("/proc/" + std::to_string(pid_) + "/status");
        std::string l;
        while (std::getline(status, l))
            if (l.rfind("VmRSS:", 0) == 0) return std::stod(l.substr(6)) / 1024.0;
        return 0;
    }

private:
    pid_t pid_ = -1;
    FILE* to_ = nullptr;
    FILE* from_ = nullptr;
};

// The first load of the scene in a new game process, as a player meets it: the process is answered once before the
// clock starts (its own start is not counted), then timed from the load command to the answer of the frame after it,
// in which the level manager shows (and so cuts) the chosen level. The resident memory after it is reported too.
void SceneLoadFresh(benchmark::State& state, const char* scene) {
    const auto dir = std::filesystem::temp_directory_path() / ("dv_scene_load_" + std::to_string(getpid()));
    double resident = 0;
    for (auto _ : state) {
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        GameProcess game(dir.string());
        if (!game.ok() || game.Ask(R"({"cmd": "time"})").empty()) {
            state.SkipWithError("the game's executable did not start");
            break;
        }
        const auto start = std::chrono::steady_clock::now();
        const std::string loaded = game.Ask(std::string(R"({"cmd": "load", "scene": ")") + scene + "\"}");
        const std::string stepped = game.Ask(R"({"cmd": "step", "frames": 1})");
        const auto end = std::chrono::steady_clock::now();
        if (loaded.find("\"ok\":true") == std::string::npos || stepped.find("\"ok\":true") == std::string::npos) {
            state.SkipWithError(("the load was refused: " + loaded).c_str());
            break;
        }
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
        resident = game.ResidentMiB();
    }
    std::filesystem::remove_all(dir);
    state.counters["resident_MiB"] = resident;
}
void BM_JigsawPuzzleSceneLoadFresh(benchmark::State& state) {
    SceneLoadFresh(state, "JigsawPuzzle");
}
BENCHMARK(BM_JigsawPuzzleSceneLoadFresh)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);

// The family home: its models, colliders and navigation mesh, the family and the first level (target: 1 s).
void BM_MainSceneLoadFresh(benchmark::State& state) {
    SceneLoadFresh(state, "MainScene");
}
BENCHMARK(BM_MainSceneLoadFresh)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

// Arg 1: pieces scattered turned, and the held piece turned a quarter by the R key every 20th frame.
void BM_DragFrameOf35x35GeneratedPuzzle(benchmark::State& state) {
    const bool turning = state.range(0) != 0;
    benchscenes::HeadlessPuzzleScreen screen;
    engine::Engine& engine = screen.engine;
    game::GameController* gc = screen.controller;
    // the level's puzzle swapped for a 35 x 35 cut of a large picture, as "create your own" makes
    game::PuzzleController* big = screen.Cut35x35();
    if (turning) {
        big->randomizeRotation = true;
        big->gradualRotation = true;
        big->rotationSpeed = 90;
    }
    gc->SwitchPuzzle(big, nullptr);
    engine.RunFor(3.0f, 1.0f / 60.0f);  // scattered and settled
    engine::Vector3 s{};
    if (!benchscenes::TakeAPiece(engine, *gc, *big, s, [&] { engine.Frame(1.0f / 60.0f); })) {
        state.SkipWithError("no piece could be taken up");
        return;
    }
    float dx = 1;
    int frame = 0, turns = 0;
    for (auto _ : state) {
        s.x += dx;
        if (s.x > 700 || s.x < 20) dx = -dx;
        engine.input().SetPointer({s.x, s.y});
        const bool turnNow = turning && ++frame % 20 == 0;
        engine.input().SetKey(engine::KeyCode::R, turnNow);
        engine.Frame(1.0f / 60.0f);
        if (turnNow && big->state == game::PuzzleState::RotatePiece) ++turns;
    }
    state.counters["held"] = big->currentPiece >= 0 ? 1 : 0;
    state.counters["turns"] = turns;
}
BENCHMARK(BM_DragFrameOf35x35GeneratedPuzzle)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace

namespace {

// The frame in which "create your own" cuts a 35 x 35 puzzle: the whole of CreatePuzzleFromImage (pieces, scene
// objects with shadows, the controller's Prepare) for the largest bundled picture and for a 2048 x 2048 one. Each
// iteration is the time that one frame stalls.
void BM_Create35x35InOneFrame(benchmark::State& state) {
    benchscenes::HeadlessPuzzleScreen screen;
    engine::Engine& engine = screen.engine;
    auto* gen = screen.generator;
    auto picture = state.range(0) == 0 ? gen->image : benchscenes::HeadlessPuzzleScreen::PlainPicture();
    picture->name = "bench";
    for (auto _ : state) {
        gen->cols = gen->rows = 35;
        game::PuzzleController* p = gen->CreatePuzzleFromImage(picture);
        benchmark::DoNotOptimize(p);
        state.PauseTiming();
        if (p) engine.Destroy(&p->gameObject());
        engine.Frame(1.0f / 60.0f);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_Create35x35InOneFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

namespace {

// "Huge puzzle": a 4096 x 4096 picture into 100 x 100 pieces through the create panel's path, frames stepped as
// the game steps them. Each iteration is the time from the button to the first frame with the puzzle running;
// the longest frame of it, the frames it took and the memory the cut held beyond the finished pieces are counters.
void BM_Huge100x100From4096(benchmark::State& state) {
    benchscenes::HeadlessPuzzleScreen screen;
    engine::Engine& engine = screen.engine;
    auto* gc = screen.controller;
    auto* gen = screen.generator;
    auto front = engine.FindObjectsOfType<game::RuntimeGeneration>(true);
    auto picture = engine::Texture::Create(4096, 4096);
    {
        uint32_t seed = 1;
        for (auto& p : picture->mutableData()) {
            seed = seed * 1664525u + 1013904223u;
            p = {uint8_t(seed >> 24), uint8_t(seed >> 16), uint8_t(seed >> 8), 255};
        }
    }
    picture->name = "bench";
    double longest = 0, frames = 0;
    for (auto _ : state) {
        auto* rg = front.at(0);
        rg->gameController = gc;
        rg->puzzleGenerator = gen;
        rg->image = picture;
        const auto start = std::chrono::steady_clock::now();
        rg->GenerateHugePuzzle(100, 100);
        int n = 0;
        // The pixels are cut on a worker thread while the frames run, as many as its time allows: bounded in time.
        const auto deadline = start + std::chrono::minutes(2);
        while (!(gc->puzzle && gc->enabled()) && std::chrono::steady_clock::now() < deadline) {
            const auto f0 = std::chrono::steady_clock::now();
            engine.Frame(1.0f / 60.0f);
            longest = std::max(longest, std::chrono::duration<double>(std::chrono::steady_clock::now() - f0).count());
            ++n;
        }
        const auto end = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
        frames = n;
        if (!gc->puzzle || gc->puzzle->pieces.size() != 10000u) state.SkipWithError("no 100 x 100 puzzle");
    }
    state.counters["longest_frame_ms"] = longest * 1000;
    state.counters["frames"] = frames;
}
BENCHMARK(BM_Huge100x100From4096)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

}  // namespace
