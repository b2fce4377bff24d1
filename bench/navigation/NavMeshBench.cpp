#include <benchmark/benchmark.h>

#include "engine/navigation/NavMesh.h"
#include "tests/navigation/TestHouse.h"

using namespace engine;

// Building the walkable mesh of a 12 x 12 m house of four rooms (target: at most 200 ms).
static void BM_BuildHouseNavMesh(benchmark::State& state) {
    Engine engine{EngineOptions{nullptr, 1}};
    testhouse::House(engine);
    auto& nav = NavMesh::instance();
    for (auto _ : state) benchmark::DoNotOptimize(nav.BuildNow());
    state.counters["polygons"] = nav.polygonCount();
}
BENCHMARK(BM_BuildHouseNavMesh)->Unit(benchmark::kMillisecond);

// A path from the south-west room to the north-east room, through two doors (target: at most 50 us).
static void BM_PathAcrossHouse(benchmark::State& state) {
    Engine engine{EngineOptions{nullptr, 1}};
    testhouse::House(engine);
    auto& nav = NavMesh::instance();
    if (!nav.BuildNow()) {
        state.SkipWithError("no mesh");
        return;
    }
    NavMeshPath path;
    size_t corners = 0;
    for (auto _ : state) {
        bool ok = NavMesh::CalculatePath({-5, 0, -5}, {5, 0, 5}, path);
        benchmark::DoNotOptimize(ok);
        corners = path.corners.size();
    }
    if (corners == 0) state.SkipWithError("no path across the house");
    state.counters["corners"] = static_cast<double>(corners);
}
BENCHMARK(BM_PathAcrossHouse)->Unit(benchmark::kMicrosecond);
