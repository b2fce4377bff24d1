#pragma once
// The game's scenes for the story bot to play: a fresh engine, a quiet log, and no ad card to cover the screen
// the bot reads (the ad network itself is up, as at a launch).
#include <gtest/gtest.h>

#include "engine/core/Debug.h"
#include "engine/core/TestResets.h"
#include "engine/scene/Engine.h"
#include "packages/ads/AdService.h"
#include "scenes/Scenes.h"

namespace storybot_test {

struct StoryScenesFixture : ::testing::Test {
    engine::Engine engine{engine::EngineOptions{nullptr, 3}};
    StoryScenesFixture() {
        engine::ResetAllForTests();
        engine::Debug::SetStderrEnabled(false);
        auto& ads = packages::ads::AdService::Instance();
        ads.Initialize();
        ads.SetReady(packages::ads::AdKind::Interstitial, false);
        ads.SetReady(packages::ads::AdKind::Rewarded, false);
        scenes::RegisterAll(engine);
    }
    ~StoryScenesFixture() override { engine::ResetAllForTests(); }
};

}  // namespace storybot_test
