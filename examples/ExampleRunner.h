#pragma once
// What every example shares: an engine, the one scene it shows, and a loop in a window or headless.
//   example_x                 a window until it is closed
//   example_x --seconds 5     a window for five seconds
//   example_x --screenshot f  a window; after the frames, the picture saved to f (PNG)
//   example_x --headless      no window: the frames run as fast as they can (--frames N, 300 unless told)
#include <cstdio>
#include <functional>
#include <optional>
#include <string>

#include "engine/scene/Engine.h"

#if defined(DV_HAVE_WINDOW)
#include <fstream>
#include <vector>

#include "backends/sdl/WindowFrontEnd.h"
#endif

namespace examples {

// `build` makes the scene; `each` (optional) runs after every frame with the seconds since the start.
inline int Run(int argc, char** argv, const char* title, std::function<void()> build,
               std::function<void(float)> each = {}) {
    [[maybe_unused]] bool headless = false;  // a build without a window is always headless
    int frames = 300;
    std::optional<double> seconds;
    std::string screenshot;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--headless")
            headless = true;
        else if (a == "--frames" && i + 1 < argc)
            frames = std::atoi(argv[++i]);
        else if (a == "--seconds" && i + 1 < argc)
            seconds = std::atof(argv[++i]);
        else if (a == "--screenshot" && i + 1 < argc)
            screenshot = argv[++i];
        else {
            std::fprintf(stderr, "usage: %s [--headless] [--frames N] [--seconds S] [--screenshot file.png]\n",
                         argv[0]);
            return 2;
        }
    }
    engine::EngineOptions options;
    options.randomSeed = 1;
    engine::Engine engine(std::move(options));
    engine.RegisterScene(title, 0, std::move(build));
    if (!engine.LoadSceneNow(title)) return 1;
    float t = 0;
#if defined(DV_HAVE_WINDOW)
    if (!headless) {
        backends::sdl::WindowFrontEnd window(engine);
        backends::sdl::Options o;
        o.window.title = title;
        o.audio = false;
        o.loadFirstScene = false;
        std::string error;
        if (window.Open(o, error)) {
            const bool timed = seconds || !screenshot.empty();
            const int total = seconds ? static_cast<int>(*seconds * 60) : frames;
            for (int f = 0; window.running() && (!timed || f < total); ++f) {
                window.Frame(1.0f / 60);
                t += 1.0f / 60;
                if (each) each(t);
            }
            if (!screenshot.empty()) {
                std::vector<uint8_t> png;
                std::string e = window.ScreenshotPng(png);
                std::ofstream out(screenshot, std::ios::binary);
                out.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
                if (!e.empty() || !out)
                    std::fprintf(stderr, "%s: cannot save %s %s\n", title, screenshot.c_str(), e.c_str());
            }
            return 0;
        }
        std::fprintf(stderr, "%s: no window (%s); running headless\n", title, error.c_str());
    }
#endif
    for (int f = 0; f < frames; ++f) {
        engine.Frame(1.0f / 60);
        t += 1.0f / 60;
        if (each) each(t);
    }
    std::printf("%s: %d frames\n", title, frames);
    return 0;
}

}  // namespace examples
