// The family home as "MainScene" builds it, headless: its navigation mesh, a path across both floors, a fixed
// physics step with the house, the family, the player and the car, and the frame description of the whole house.
#include <benchmark/benchmark.h>

#include "engine/core/Debug.h"
#include "engine/navigation/NavMesh.h"
#include "engine/physics/Physics.h"
#include "engine/render/RenderWorld.h"
#include "engine/scene/Engine.h"
#include "scenes/House.h"
#include "scenes/Scenes.h"

namespace {

struct Home {
    engine::Engine engine{engine::EngineOptions{nullptr, 3, true}};
    scenes::HouseLayout layout;
    bool ok = false;
    explicit Home(benchmark::State& state) {
        engine::Debug::SetStderrEnabled(false);
        scenes::RegisterAll(engine);
        std::string error;
        auto read = scenes::HouseLayout::Read(error);
        if (!read || !engine.LoadSceneNow("MainScene")) {
            state.SkipWithError(("no house: " + error).c_str());
            return;
        }
        layout = *read;
        engine.RunFor(1.0f, 1.0f / 60.0f);  // the first level shown, the family idle
        ok = true;
    }
};

// Target: at most 200 ms.
void BM_NavMeshOfTheHouse(benchmark::State& state) {
    Home home(state);
    if (!home.ok) return;
    auto& nav = engine::NavMesh::instance();
    for (auto _ : state) benchmark::DoNotOptimize(nav.BuildNow());
    state.counters["polygons"] = nav.polygonCount();
}
BENCHMARK(BM_NavMeshOfTheHouse)->Unit(benchmark::kMillisecond);

// From the garden to the baby's room, up the stairs (target: at most 50 us).
void BM_PathFromTheGardenToTheBabysRoom(benchmark::State& state) {
    Home home(state);
    if (!home.ok) return;
    const auto* from = home.layout.FindRoom("Garden");
    const auto* to = home.layout.FindRoom("BabyRoom");
    if (!from || !to) {
        state.SkipWithError("the layout has no garden or baby's room");
        return;
    }
    engine::NavMeshPath path;
    for (auto _ : state)
        benchmark::DoNotOptimize(engine::NavMesh::CalculatePath(from->standingPoint(), to->standingPoint(), path));
    if (path.corners.empty()) state.SkipWithError("no path");
    state.counters["corners"] = static_cast<double>(path.corners.size());
}
BENCHMARK(BM_PathFromTheGardenToTheBabysRoom)->Unit(benchmark::kMicrosecond);

// The physics step of one fixed step, trigger pairs included (target: at most 0.2 ms).
void BM_FixedPhysicsStepOfTheHouse(benchmark::State& state) {
    Home home(state);
    if (!home.ok) return;
    auto& world = engine::Physics::world();
    for (auto _ : state) world.OnFixedStep(0.02f);
    state.counters["pairs"] = static_cast<double>(world.triggerPairCount());
}
BENCHMARK(BM_FixedPhysicsStepOfTheHouse)->Unit(benchmark::kMicrosecond);

// Bringing the frame description up to date for a frame of the house: the family's bone palettes, culling from
// the player's camera, the HUD.
void BM_FrameDescriptionOfTheHouse(benchmark::State& state) {
    Home home(state);
    if (!home.ok) return;
    auto& world = engine::RenderWorld::Get(home.engine);
    world.Build();
    for (auto _ : state) benchmark::DoNotOptimize(world.Build().meshes.data());
    const auto& f = world.frame();
    state.counters["meshDraws"] = static_cast<double>(f.meshes.size());
    state.counters["inView"] = f.views.empty() ? 0.0 : static_cast<double>(f.views.front().opaque.size());
    state.counters["lights"] = static_cast<double>(f.lights.size());
    state.counters["uiCommands"] = static_cast<double>(f.ui.commands.size());
}
BENCHMARK(BM_FrameDescriptionOfTheHouse)->Unit(benchmark::kMicrosecond);

}  // namespace
