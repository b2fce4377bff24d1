/*
 * Common base for the app tests: it sets up and undoes the process-wide state they touch, and
 * offers helpers to step time, read the active scene's name, search the log and take ads away. A
 * fixture that overrides SetUp or TearDown must call the base first in SetUp and last in TearDown.
 */
#pragma once
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/core/Debug.h"
#include "engine/core/TestResets.h"
#include "engine/io/app/AppData.h"
#include "engine/io/app/AppServices.h"
#include "engine/scene/Engine.h"
#include "game/app/LoadingScript.h"
#include "game/services/AdShowingScript.h"
#include "game/services/AndroidNotificationManager.h"
#include "packages/ads/AdService.h"
#include "packages/analytics/AnalyticsService.h"
#include "packages/notifications/NotificationService.h"
#include "scenes/SceneData.h"
#include "tests/support/TempFolder.h"

namespace dvtest {

constexpr float kFrame = 1.0f / 60.0f;

// A fresh game per test: in-memory store, every service and static back to a first launch, files in a scratch
// folder, the log captured.
struct GameFixture : ::testing::Test {
    TempFolder dir;
    std::unique_ptr<engine::Engine> engine;
    std::shared_ptr<engine::LogCapture> log;

    // The data folder is redirected before the reset, so files touched from then on belong to the
    // scratch folder. The log capture starts last and does not hold lines from the setup.
    void SetUp() override {
        engine::Debug::SetStderrEnabled(false);
        engine::AppData::SetOverride(dir.path());
        engine::ResetAllForTests();
        packages::analytics::AnalyticsService::Instance().SetFile(dir.path() / "analytics.jsonl");
        packages::notifications::NotificationService::Instance().SetFile(dir.path() / "notifications.json");
        scenes::SetDataFolder(std::nullopt);
        engine = std::make_unique<engine::Engine>(engine::EngineOptions{nullptr, 1234});
        log = engine::LogCapture::Start();
    }
    void TearDown() override {
        log->Stop();
        // The engine goes first, while the services and the redirected folder are still in place
        // for objects that use them as they are destroyed.
        engine.reset();
        scenes::SetDataFolder(std::nullopt);
        engine::ResetAllForTests();
        engine::AppData::ClearOverride();
        engine::Debug::SetStderrEnabled(true);
    }

    void NoAdInventory() {
        using packages::ads::AdKind;
        auto& ads = packages::ads::AdService::Instance();
        for (AdKind k :
             {AdKind::Banner, AdKind::MediumRectangle, AdKind::AppOpen, AdKind::Interstitial, AdKind::Rewarded})
            ads.SetReady(k, false);
    }
    // A captured line that contains `part` (Contains wants the whole line).
    std::string LogLineWith(const std::string& part) const {
        for (const auto& l : log->lines())
            if (l.text.find(part) != std::string::npos) return l.text;
        // An empty result means that no line matched; otherwise the first match is returned.
        return {};
    }
    void Run(float seconds) { engine->RunFor(seconds, kFrame); }
    std::string Scene() const { return engine->activeScene().name; }
};

}  // namespace dvtest
