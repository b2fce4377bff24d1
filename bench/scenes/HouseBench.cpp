// The family home as "MainScene" builds it, headless: its navigation mesh, a path across both floors, a fixed
// physics step with the house, the family, the player and the car, and the frame description of the whole house.
#include <benchmark/benchmark.h>

#include "engine/core/Debug.h"
#include "engine/navigation/NavMesh.h"
#include "engine/physics/Physics.h"
#include "engine/render/RenderWorld.h"
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"
#include "packages/character/ThirdPersonCamera.h"
#include "packages/character/WallFade.h"
#include "scenes/House.h"
#include "scenes/Scenes.h"

namespace {

struct Home {
    engine::Engine engine{engine::EngineOptions{nullptr, 3}};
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

// The player's camera looking for walls between it and the player, one frame's worth: from where the follow put
// it (arg 0: nothing in the way, as in play) and from the hall behind the living room's wall (arg 1: one wall
// fading). Target: a small share of the 2 ms frame.
void BM_WallFadeOfThePlayersCamera(benchmark::State& state) {
    Home home(state);
    if (!home.ok) return;
    auto* eye = engine::GameObject::Find("PlayerCamera");
    auto* player = engine::GameObject::FindWithTag("Player");
    auto* fade = eye ? eye->GetComponent<packages::character::WallFade>() : nullptr;
    if (!fade || !player) {
        state.SkipWithError("no player's camera with its wall fade");
        return;
    }
    if (state.range(0) == 1) {
        eye->GetComponent<packages::character::ThirdPersonCamera>()->SetEnabled(false);
        player->transform().SetPosition({1.5f, 0.05f, 12.5f});
        eye->transform().SetPosition({5, 1.6f, 9});
    }
    home.engine.Frame(1.0f / 60.0f);
    for (auto _ : state) fade->LateUpdate();
    size_t blocking = 0;
    for (size_t i = 0; i < fade->wallCount(); ++i) blocking += fade->blocking(i);
    state.counters["walls"] = static_cast<double>(fade->wallCount());
    state.counters["blocking"] = static_cast<double>(blocking);
}
BENCHMARK(BM_WallFadeOfThePlayersCamera)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// The player's camera placing itself, one frame's worth: in the open living room (arg 0, as in most of play) and
// backed into the baby's room's west wall, where it searches for the pitch to rise to (arg 1). Target: a small
// share of the 2 ms frame.
void BM_ThirdPersonCameraPlacement(benchmark::State& state) {
    Home home(state);
    if (!home.ok) return;
    auto* eye = engine::GameObject::Find("PlayerCamera");
    auto* player = engine::GameObject::FindWithTag("Player");
    auto* follow = eye ? eye->GetComponent<packages::character::ThirdPersonCamera>() : nullptr;
    const auto* room = home.layout.FindRoom(state.range(0) == 1 ? "BabyRoom" : "LivingRoom");
    if (!follow || !player || !room) {
        state.SkipWithError("no player's camera, or no room to stand in");
        return;
    }
    const engine::Vector3 at = state.range(0) == 1 ? engine::Vector3{room->min.x + 0.45f, room->floorHeight() + 0.02f,
                                                                     (room->min.y + room->max.y) / 2 + 0.9f}
                                                   : room->standingPoint();
    player->transform().SetPosition(at);
    player->transform().SetEulerAngles({0, 90, 0});
    engine::Physics::SyncTransforms();
    follow->SetLook(90, 20);
    follow->Snap();
    home.engine.Frame(1.0f / 60.0f);
    for (auto _ : state) follow->LateUpdate();
    state.counters["pitch"] = follow->currentPitch();
    state.counters["distance"] = follow->currentDistance();
}
BENCHMARK(BM_ThirdPersonCameraPlacement)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
