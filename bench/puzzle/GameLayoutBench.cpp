// The controller on tables laid out as the puzzle screen lays them out: the camera fits the picture's width to a
// portrait screen and the loose pieces wait in the bands above and below the picture. Arg: pieces per side
// (35: the largest puzzle the generator makes; 100: ten thousand pieces).
// Targets: regrouping after a load <= 3 ms at 35 x 35 and <= 25 ms at 100 x 100; a pick-up and a drop together
// <= 2 ms at 100 x 100.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>

#include "PuzzleTable.h"

namespace {

using namespace engine;
using namespace game;

struct GameTable : benchpuzzle::PuzzleTable {
    explicit GameTable(int side) : PuzzleTable(side) {
        // The puzzle scene's bands: the picture's width fills a 720 x 1280 screen, 120 pixels of HUD bar at the top
        // and at the bottom.
        const float w = static_cast<float>(side), h = static_cast<float>(side);
        const float halfVisible = (w / 2) / (720.0f / 1280.0f);
        const float bar = halfVisible * 2 * (120.0f / 1280.0f);
        const float band = halfVisible - bar - h / 2;
        p->decomposeToLeft = false;
        p->decomposeToRight = false;
        p->decomposeToTop = true;
        p->decomposeToBottom = true;
        p->verticalAreasSize = {w, std::max(band * 0.9f, h / static_cast<float>(side)), 5};
        Scatter();
    }
};

void BM_TryToClampAllGroupsInTheGamesLayout(benchmark::State& state) {
    const int side = static_cast<int>(state.range(0));
    GameTable t(side);
    const size_t groups = t.TimeClampingAllGroupsAfterALoad(state);
    state.counters["pieces"] = side * side;
    state.counters["groups_formed"] = static_cast<double>(groups);
    state.counters["loose_after"] = static_cast<double>(t.p->ungroupedPieces.size());
}
BENCHMARK(BM_TryToClampAllGroupsInTheGamesLayout)->Arg(35)->Arg(100)->Unit(benchmark::kMillisecond);

// One pick-up and one drop of the piece lowest in the pile (the pointer test walks the whole list of loose pieces
// before it finds it; the drop tests the piece against every loose piece).
void BM_PickUpAndDropAPiece(benchmark::State& state) {
    const int side = static_cast<int>(state.range(0));
    GameTable t(side);
    int dropped = 0;
    for (auto _ : state) {
        state.PauseTiming();
        t.PassGuard();
        const int id = t.p->movedPieces.front();
        const Vector3 at = t.p->pieces[static_cast<size_t>(id)]->bounds().center;
        state.ResumeTiming();
        benchmark::DoNotOptimize(t.p->ProcessPuzzle(at, true, 0));
        if (t.p->ProcessPuzzle(at, false, 0) == PuzzleState::DropPiece) ++dropped;
    }
    if (dropped == 0) state.SkipWithError("nothing was dropped");
    state.counters["pieces"] = side * side;
    state.counters["loose"] = static_cast<double>(t.p->movedPieces.size());
}
BENCHMARK(BM_PickUpAndDropAPiece)->Arg(35)->Arg(100)->Unit(benchmark::kMillisecond);

}  // namespace
