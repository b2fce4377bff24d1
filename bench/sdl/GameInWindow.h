#pragma once
// An engine with the window front end for the window benchmarks: a quiet log, the game's data in a folder of its
// own, and the window opened on the private Xvfb display (the benchmark skipped, with why, where none can be).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <thread>

#include "backends/sdl/WindowFrontEnd.h"
#include "engine/core/Debug.h"
#include "engine/io/app/AppData.h"
#include "engine/scene/Engine.h"
#include "tests/sdl/XvfbDisplay.h"
#include "tests/support/TempFolder.h"

namespace benchsdl {

struct GameInWindow {
    // The data folder is let go only after the engine has gone, whichever way the benchmark leaves.
    struct DataFolder {
        dvtest::TempFolder folder;
        DataFolder() {
            engine::Debug::SetStderrEnabled(false);
            engine::AppData::SetOverride(folder.path());
        }
        ~DataFolder() { engine::AppData::ClearOverride(); }
        DataFolder(const DataFolder&) = delete;
        DataFolder& operator=(const DataFolder&) = delete;
    };

    DataFolder data;
    engine::Engine engine;
    backends::sdl::WindowFrontEnd front{engine};

    explicit GameInWindow(uint32_t seed = 5) : engine{engine::EngineOptions{nullptr, seed}} {}

    // vsync off, no sound, no scene loaded; false with the benchmark skipped where no display or window comes.
    bool Open(benchmark::State& state, int samples = -1, int width = 1280, int height = 720) {
        // The game's own case: the software rasteriser with a thread per core, as the game gets it (the test suite
        // holds its windows to two threads each). Read when the first window's context is made.
        setenv("LP_NUM_THREADS", std::to_string(std::max(1u, std::thread::hardware_concurrency())).c_str(), 0);
        state.counters["rasterThreads"] = std::atof(std::getenv("LP_NUM_THREADS"));
        std::string why;
        if (!dvtest::EnsureDisplay(why)) {
            state.SkipWithError(("no X display: " + why).c_str());
            return false;
        }
        backends::sdl::Options o;
        o.window.width = width;
        o.window.height = height;
        o.window.vsync = false;
        o.window.samples = samples;
        o.audio = false;
        o.loadFirstScene = false;
        std::string error;
        if (!front.Open(o, error)) {
            state.SkipWithError(("no window: " + error).c_str());
            return false;
        }
        return true;
    }
};

}  // namespace benchsdl
