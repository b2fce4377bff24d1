#include <benchmark/benchmark.h>

#include "engine/physics/BoxCollider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/SphereCollider.h"
#include "packages/character/ThirdPersonController.h"
#include "packages/vehicle/CarDriver.h"
#include "tests/navigation/TestHouse.h"

using namespace engine;

namespace {
// The house with trigger volumes at the doors and chores, the walking player and the idling car.
void Scene(Engine& engine) {
    testhouse::House(engine);
    for (int i = 0; i < 8; ++i) {
        auto* t = testhouse::Block(engine, "Trigger" + std::to_string(i), {-4.5f + i * 1.3f, 1, (i % 2) ? 2.0f : -2.0f},
                                   {1, 2, 1});
        t->GetComponent<BoxCollider>()->isTrigger = true;
    }
    testhouse::Block(engine, "Driveway", {0, -0.1f, 14}, {12, 0.2f, 16});
    Engine::BuildScope scope(engine);
    auto* player = engine.CreateObject("Player");
    player->transform().SetPosition({-4, 0, -4});
    auto* c = player->AddComponent<packages::character::ThirdPersonController>();
    c->stick = {0.3f, 1};
    auto* sensor = engine.CreateObject("Hands", &player->transform());
    auto* s = sensor->AddComponent<SphereCollider>();
    s->isTrigger = true;
    s->center = {0, 1, 0.4f};
    auto* car = engine.CreateObject("Car");
    car->transform().SetPosition({0, 0.8f, 14});
    car->AddComponent<BoxCollider>()->size = {1.8f, 0.6f, 4};
    car->AddComponent<Rigidbody>()->mass = 800;
    car->AddComponent<packages::vehicle::CarDriver>();
}
}  // namespace

// One fixed step: the controller and car inputs, the physics step and the trigger pairs (target: at most 0.2 ms).
static void BM_FixedStepHousePlayerCar(benchmark::State& state) {
    Engine engine{EngineOptions{nullptr, 1}};
    Scene(engine);
    engine.RunFor(1.0f, 0.02f);  // settled, walking
    auto& world = Physics::world();
    for (auto _ : state) world.OnFixedStep(0.02f);
    state.counters["pairs"] = static_cast<double>(world.triggerPairCount());
}
BENCHMARK(BM_FixedStepHousePlayerCar)->Unit(benchmark::kMicrosecond);

// A whole headless frame at 50 frames a second (one fixed step with the components' FixedUpdate, plus the rest).
static void BM_FrameHousePlayerCar(benchmark::State& state) {
    Engine engine{EngineOptions{nullptr, 1}};
    Scene(engine);
    engine.RunFor(1.0f, 0.02f);
    for (auto _ : state) engine.Frame(0.02f);
}
BENCHMARK(BM_FrameHousePlayerCar)->Unit(benchmark::kMicrosecond);

// A downward ray onto the floor, as the path drawer and the foot placement cast.
static void BM_RaycastDown(benchmark::State& state) {
    Engine engine{EngineOptions{nullptr, 1}};
    Scene(engine);
    engine.RunFor(0.2f, 0.02f);
    RaycastHit hit;
    for (auto _ : state)
        benchmark::DoNotOptimize(Physics::Raycast({1, 1.5f, 1}, {0, -1, 0}, 10, Physics::AllLayers, true, hit));
}
BENCHMARK(BM_RaycastDown)->Unit(benchmark::kMicrosecond);
