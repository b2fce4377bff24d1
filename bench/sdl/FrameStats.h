#pragma once
// One timed window frame and the figures every drawing benchmark reports.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "backends/sdl/GlFunctions.h"
#include "backends/sdl/GlRenderer.h"
#include "backends/sdl/WindowFrontEnd.h"

namespace benchsdl {

struct FrameStats {
    int64_t frames = 0;
    double listSeconds = 0;

    // A whole frame, waited out on the GPU; the draw-list time is the renderer's time without its GL calls.
    void Frame(backends::sdl::WindowFrontEnd& front) {
        front.Frame(1.0f / 60.0f);
        backends::sdl::gl::Finish();
        const auto& st = front.renderer().lastFrame();
        listSeconds += st.drawSeconds - st.glSeconds;
        ++frames;
    }

    // fps, draw calls, and building the draw list (sorting, vertices, atlas look-ups) per frame in ms
    void Report(benchmark::State& state, backends::sdl::WindowFrontEnd& front) const {
        state.counters["fps"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
        state.counters["drawCalls"] = front.renderer().lastFrame().drawCalls;
        state.counters["listMs"] = frames ? listSeconds / static_cast<double>(frames) * 1000.0 : 0.0;
    }
};

}  // namespace benchsdl
