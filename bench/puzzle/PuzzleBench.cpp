// Speed of the puzzle controller on the largest puzzles the generator makes (35 x 35 pieces of one unit).
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

#include "PuzzleTable.h"

namespace {

using namespace engine;
using namespace game;

constexpr int kSide = 35;
constexpr int kPieces = kSide * kSide;

struct Table : benchpuzzle::PuzzleTable {
    // A scattered 35 x 35 puzzle; each side area `area` units wide and tall.
    explicit Table(float area) : PuzzleTable(kSide) {
        p->horizontalAreasSize = {area, area, 5};
        Scatter();
    }
};

void BM_ProcessPuzzleDraggingOnePiece(benchmark::State& state) {
    Table t(35);
    int id = t.p->movedPieces.back();
    Vector3 at = t.p->pieces[id]->bounds().center;
    t.PassGuard();
    if (t.p->ProcessPuzzle(at, true, 0) != PuzzleState::DragPiece) state.SkipWithError("nothing picked");
    float step = 0;
    for (auto _ : state) {
        step += 0.01f;
        Vector3 pointer{at.x + std::sin(step) * 3, at.y + std::cos(step) * 3, 0};
        benchmark::DoNotOptimize(t.p->ProcessPuzzle(pointer, true, 0));
    }
}
BENCHMARK(BM_ProcessPuzzleDraggingOnePiece)->Unit(benchmark::kMicrosecond);

void BM_DropOf600PieceGroupOverTheTable(benchmark::State& state) {
    Table t(35);
    // pieces 0..599 joined in their picture shape, lifted over the loose pieces of the left area; the loose
    // pieces lie turned 45 degrees, so none of them snaps and every drop does the same work
    auto* go = GameObject::Create("_PieceGroup", &t.p->transform());
    auto* group = go->AddComponent<PuzzlePieceGroup>();
    Vector3 shift = Vector3{-40, 0, 0};
    for (int id = 0; id < 600; ++id) {
        Transform* tr = t.p->pieces[id]->transform.get();
        tr->SetLocalRotation(Quaternion::identity());
        tr->SetPosition(t.p->transform().TransformPoint(t.p->pieces[id]->startPosition) + shift);
        group->AddNewPiece(t.p->pieces[id]);
    }
    group->RecalculateCenterAndTransformGroup();
    // scattered pieces are stacked in depth by id; here they lie level with the group so that its boxes meet
    // theirs: the worst case for the drop
    float groupZ = t.p->pieces[0]->transform->position().z;
    for (int id = 600; id < kPieces; ++id) {
        Transform* tr = t.p->pieces[id]->transform.get();
        tr->SetLocalEulerAngles({0, 0, 45});
        Vector3 pos = tr->position();
        tr->SetPosition({pos.x, pos.y, groupZ});
    }
    t.p->UpdateUngroupedPiecesList();
    Vector3 drop = go->transform().position();
    int overlaps = 0;
    for (auto _ : state) {
        state.PauseTiming();
        t.PassGuard();
        Vector3 grab = t.p->pieces[300]->bounds().center;
        t.p->ProcessPuzzle(grab, true, 0);
        t.p->ProcessPuzzle(drop, true, 0);
        state.ResumeTiming();
        benchmark::DoNotOptimize(t.p->ProcessPuzzle(drop, false, 0));
    }
    // how many loose pieces the group lay on
    for (int id = 600; id < kPieces; ++id)
        for (int m = 0; m < 600; ++m)
            if (t.p->pieces[m]->bounds().Intersects(t.p->pieces[id]->bounds())) {
                ++overlaps;
                break;
            }
    state.counters["loose_pieces_under_group"] = overlaps;
    state.counters["groups"] =
        static_cast<double>(t.p->gameObject().GetComponentsInChildren<PuzzlePieceGroup>().size());
}
BENCHMARK(BM_DropOf600PieceGroupOverTheTable)->Unit(benchmark::kMillisecond);

void BM_SaveProgress1225(benchmark::State& state) {
    Table t(35);
    const std::string key = t.p->puzzleName();
    for (auto _ : state) t.p->SaveProgress(key);
    state.counters["bytes"] = static_cast<double>(PlayerPrefs::GetString(key + "_Positions").size());
}
BENCHMARK(BM_SaveProgress1225)->Unit(benchmark::kMillisecond);

void BM_LoadProgress1225(benchmark::State& state) {
    Table t(35);
    const std::string key = t.p->puzzleName();
    t.p->SaveProgress(key);
    const std::string inPlace = PlayerPrefs::GetString(key), loose = PlayerPrefs::GetString(key + "_Positions");
    for (auto _ : state) {
        state.PauseTiming();
        t.p->ResetProgress(key);  // a puzzle fresh from its scene
        PlayerPrefs::SetString(key, inPlace);
        PlayerPrefs::SetString(key + "_Positions", loose);
        state.ResumeTiming();
        t.p->LoadProgressWithoutRegrouping(key);
    }
    if (t.p->remainingPieces() != kPieces) state.SkipWithError("not all pieces restored");
}
BENCHMARK(BM_LoadProgress1225)->Unit(benchmark::kMillisecond);

// Arg: width and height of each side area the pieces were scattered into (5 is the controller's default).
void BM_TryToClampAllGroupsAfterLoading1225(benchmark::State& state) {
    Table t(static_cast<float>(state.range(0)));
    const size_t groups = t.TimeClampingAllGroupsAfterALoad(state);
    state.counters["groups_formed"] = static_cast<double>(groups);
}
BENCHMARK(BM_TryToClampAllGroupsAfterLoading1225)->Arg(35)->Arg(5)->Unit(benchmark::kMillisecond);

}  // namespace
