#pragma once
// A fresh engine with every scene registered and the screen held upright, as the puzzle scene asks; quiet log,
// no ad or next-puzzle state left over from another test.
#include <gtest/gtest.h>

#include <cstdint>

#include "engine/core/Debug.h"
#include "engine/core/TestResets.h"
#include "engine/scene/Engine.h"
#include "game/puzzle/game/GameController.h"
#include "game/puzzle/game/GameManagerPuzzle.h"
#include "packages/ads/AdService.h"
#include "scenes/Scenes.h"

namespace dvtest {

template <uint32_t Seed>
struct PuzzleScreenFixture : ::testing::Test {
    engine::Engine engine{engine::EngineOptions{nullptr, Seed}};
    void SetUp() override {
        engine::Debug::SetStderrEnabled(false);
        engine.screenWidth = 720;
        engine.screenHeight = 1280;
        engine::ResetAllForTests();
        scenes::RegisterAll(engine);
    }
    void TearDown() override { engine::Debug::SetStderrEnabled(true); }
    // The controller of the level the loaded puzzle scene shows.
    game::GameController& controller() {
        auto* m = game::GameManagerPuzzle::Instance();
        EXPECT_NE(m, nullptr);
        return *m->gameControllerScripts.at(static_cast<size_t>(m->currentLevel)).get();
    }
};

}  // namespace dvtest
