#pragma once
// One timed window frame and the figures every drawing benchmark reports.
#include <benchmark/benchmark.h>
#include <time.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "backends/sdl/GlFunctions.h"
#include "backends/sdl/GlRenderer.h"
#include "backends/sdl/WindowFrontEnd.h"
#include "engine/io/image/ImageCodec.h"

namespace benchsdl {

struct FrameStats {
    int64_t frames = 0;
    double listSeconds = 0, processSeconds = 0;

    static double ProcessCpuSeconds() {
        timespec ts{};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
        return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
    }

    // A whole frame, waited out on the GPU; the draw-list time is the renderer's time without its GL calls.
    void Frame(backends::sdl::WindowFrontEnd& front) {
        const double c0 = ProcessCpuSeconds();
        front.Frame(1.0f / 60.0f);
        backends::sdl::gl::Finish();
        processSeconds += ProcessCpuSeconds() - c0;
        const auto& st = front.renderer().lastFrame();
        listSeconds += st.drawSeconds - st.glSeconds;
        ++frames;
    }

    // fps, draw calls, building the draw list (sorting, vertices, atlas look-ups) per frame in ms, and the
    // processor time of the frame on every thread (a software GL driver's own included): what a frame costs
    // whatever else the machine is doing, where fps depends on how many cores are free
    // `shot`: the name the last frame is saved under (below), or none.
    void Report(benchmark::State& state, backends::sdl::WindowFrontEnd& front, const std::string& shot = {}) const {
        if (!shot.empty()) SaveLastFrame(shot, front);
        state.counters["allCpuMs"] = frames ? processSeconds / static_cast<double>(frames) * 1000.0 : 0.0;
        state.counters["fps"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
        state.counters["drawCalls"] = front.renderer().lastFrame().drawCalls;
        state.counters["listMs"] = frames ? listSeconds / static_cast<double>(frames) * 1000.0 : 0.0;
    }

    // With DV_SCREENSHOT_DIR set, the last frame is written there as a PNG, to look at what was timed (and at
    // what a change to the renderer did to it).
    static void SaveLastFrame(const std::string& name, backends::sdl::WindowFrontEnd& front) {
        const char* dir = std::getenv("DV_SCREENSHOT_DIR");
        if (!dir || !*dir) return;
        auto shot = front.renderer().ReadPixels();
        if (!shot) return;
        auto png = engine::ImageCodec::EncodePng(*shot);
        std::ofstream(std::filesystem::path(dir) / (name + ".png"), std::ios::binary)
            .write(reinterpret_cast<const char*>(png.bytes.data()), static_cast<std::streamsize>(png.bytes.size()));
    }
};

}  // namespace benchsdl
