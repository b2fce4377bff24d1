#pragma once
// The table the puzzle benchmarks time the controller on: a checkered puzzle of one-unit pieces built by the
// game's prepared-puzzle builder on a fresh engine, the puzzle clock held still.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "engine/core/Debug.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/scene/Engine.h"
#include "game/puzzle/engine/PreparedPuzzle.h"
#include "game/puzzle/engine/PuzzleClock.h"
#include "game/puzzle/engine/PuzzlePieceGroup.h"

namespace benchpuzzle {

struct PuzzleTable {
    std::unique_ptr<engine::Engine> engine;
    game::PuzzleController* p = nullptr;

    // side x side pieces, not yet scattered: the caller lays out the side areas first.
    explicit PuzzleTable(int side) {
        engine::Debug::SetStderrEnabled(false);
        engine = std::make_unique<engine::Engine>(engine::EngineOptions{nullptr, 5});
        game::PuzzleClock::SetMillisecondSource([] { return 500; });
        game::PreparedPuzzle::Options o;
        o.name = "Puzzle_Bench_" + std::to_string(side) + "x" + std::to_string(side);
        o.pixelsPerUnit = 4;
        p = game::PreparedPuzzle::Build(game::PreparedPuzzle::CheckerPicture(side, side, 4), side, side, o);
    }
    // The pieces scattered into the side areas, their glides arrived.
    void Scatter() {
        p->DecomposePuzzle(false, nullptr);
        engine->RunFor(3.0f, 1.0f / 30.0f);
    }
    // Past the tenth of a second that a new pick-up waits for.
    void PassGuard() { engine->Frame(0.2f); }

    // Times the regrouping after a load: each run starts from the table as it is now, saved and loaded again.
    // Returns how many groups the last run formed.
    size_t TimeClampingAllGroupsAfterALoad(benchmark::State& state) {
        using engine::PlayerPrefs;
        const std::string key = p->puzzleName();
        p->SaveProgress(key);
        const std::string inPlace = PlayerPrefs::GetString(key), loose = PlayerPrefs::GetString(key + "_Positions");
        size_t groups = 0;
        for (auto _ : state) {
            state.PauseTiming();
            p->ResetProgress(key);
            engine->Frame(0.02f);  // emptied groups leave
            PlayerPrefs::SetString(key, inPlace);
            PlayerPrefs::SetString(key + "_Positions", loose);
            p->LoadProgressWithoutRegrouping(key);
            state.ResumeTiming();
            p->TryToClampAllGroups();
            state.PauseTiming();
            groups = p->gameObject().GetComponentsInChildren<game::PuzzlePieceGroup>().size();
            state.ResumeTiming();
        }
        return groups;
    }
};

}  // namespace benchpuzzle
