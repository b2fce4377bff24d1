#pragma once
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "engine/audio/AudioSource.h"
#include "engine/core/Debug.h"
#include "engine/core/TestResets.h"
#include "engine/io/app/AppData.h"
#include "engine/io/app/AppServices.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/scene/Engine.h"
#include "packages/ads/AdService.h"
#include "packages/analytics/AnalyticsService.h"

namespace menustest {

using engine::GameObject;
using engine::PlayerPrefs;
using packages::ads::AdKind;
using packages::ads::AdOutcome;
using packages::ads::AdService;
using packages::analytics::AnalyticsService;

constexpr float kFrame = 1.0f / 60.0f;

// A fresh engine with the in-memory store, the ad network with full inventory, analytics and the data folder in a
// scratch folder, and the global audio pause off.
class MenuTest : public ::testing::Test {
protected:
    MenuTest() {
        std::string pattern = (std::filesystem::temp_directory_path() / "dv-menus-XXXXXX").string();
        dir_ = mkdtemp(pattern.data());
        engine::AppData::SetOverride(dir_);
        engine::ResetAllForTests();
    }
    ~MenuTest() override {
        engine::ResetAllForTests();
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }

    // Leaves an empty scene, as a new scene load would.
    void ClearScene() {
        for (auto* root : engine.rootObjects()) engine.DestroyImmediate(root);
    }
    GameObject* Obj(const std::string& name, bool active = true, GameObject* parent = nullptr) {
        auto* go = engine.CreateObject(name, parent ? &parent->transform() : nullptr);
        go->SetActive(active);
        return go;
    }
    static void SetReady(bool rewarded, bool interstitial) {
        AdService::Instance().SetReady(AdKind::Rewarded, rewarded);
        AdService::Instance().SetReady(AdKind::Interstitial, interstitial);
    }
    // Ends the ad on screen; its callback runs in the next frame, as on a phone.
    void EndAd(AdOutcome outcome) {
        ASSERT_TRUE(AdService::Instance().End(outcome)) << "no ad was on screen";
        engine.Frame(kFrame);
    }
    std::vector<std::string> EventNames() const {
        std::vector<std::string> names;
        for (auto& e : AnalyticsService::Instance().events()) names.push_back(e.name);
        return names;
    }

    engine::Engine engine{engine::EngineOptions{nullptr, 7}};
    std::filesystem::path dir_;
};

}  // namespace menustest
