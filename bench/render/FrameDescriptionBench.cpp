// Building the frame description of a house-sized scene each frame (the engine's side of drawing, no GL).
#include <benchmark/benchmark.h>

#include "backends/null/NullRenderer.h"
#include "bench/render/SyntheticHouse.h"
#include "engine/core/Debug.h"
#include "engine/render/RenderWorld.h"

namespace {

// Each iteration moves the scene on by a sixtieth of a second and rebuilds the frame description,
// so the measured time covers Move as well as Build. One untimed build before the loop keeps the
// first build's work out of the result.
void BM_BuildFrameDescriptionOfHouseSizedScene(benchmark::State& state) {
    engine::Debug::SetStderrEnabled(false);
    engine::Engine e{engine::EngineOptions{nullptr, 1}};
    benchrender::SyntheticHouse house(e);
    auto& world = engine::RenderWorld::Get(e);
    world.Build();
    float t = 0;
    size_t opaque = 0, ui = 0;
    for (auto _ : state) {
        t += 1.0f / 60.0f;
        house.Move(t);
        const auto& f = world.Build();
        // f lives only inside the loop body, so the sizes are copied out and the counters report
        // the last iteration.
        opaque = f.views.front().opaque.size();
        ui = f.ui.commands.size();
        benchmark::DoNotOptimize(f.views.data());
    }
    state.counters["meshDraws"] = static_cast<double>(world.frame().meshes.size());
    state.counters["inView"] = static_cast<double>(opaque);
    state.counters["uiCommands"] = static_cast<double>(ui);
}
BENCHMARK(BM_BuildFrameDescriptionOfHouseSizedScene)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

}  // namespace
