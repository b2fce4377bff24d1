// The player's shadow setting: what the store holds is what the drawing uses from the start, a choice is stored
// and used at once, and it is still there after the game starts again; a value the game never wrote reads as the
// platform's default, with a warning.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "AppTestSupport.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/prefs/SqlitePrefsStore.h"
#include "engine/render/RenderWorld.h"
#include "game/ui/ShadowQualitySetting.h"

namespace {

using engine::ShadowQuality;
using game::ShadowQualitySetting;

struct ShadowQualitySettingTest : dvtest::GameFixture {
    engine::GameObject *offTick = nullptr, *lowTick = nullptr, *highTick = nullptr;
    dvtest::TempFolder store;  // a real store's folder, outliving the engines that use it

    // The setting with its three ticks, as a scene builds it.
    ShadowQualitySetting* Build() {
        engine::Engine::BuildScope scope(*engine);
        offTick = engine->CreateObject("OffTick");
        lowTick = engine->CreateObject("LowTick");
        highTick = engine->CreateObject("HighTick");
        auto* holder = engine->CreateObject("Settings");
        holder->SetActive(false);
        auto* s = holder->AddComponent<ShadowQualitySetting>();
        s->offTick = offTick;
        s->lowTick = lowTick;
        s->highTick = highTick;
        holder->SetActive(true);
        return s;
    }
    std::string Ticked() const {
        std::string out;
        for (auto* t : {offTick, lowTick, highTick})
            if (t->activeSelf()) out += t->name;
        return out;
    }
    ShadowQuality Applied() const { return engine::RenderWorld::Get(*engine).shadowQuality; }
};

TEST_F(ShadowQualitySettingTest, WhatTheStoreHoldsIsUsedFromTheStart) {
    ASSERT_EQ(ShadowQualitySetting::PlatformDefault(), ShadowQuality::High) << "a desktop build";
    struct Case {
        const char* what;
        std::function<void()> store;
        ShadowQuality applied;
        const char* tick;
        const char* warning;  // the log's line, or none
    };
    const Case cases[] = {
        {"nothing chosen yet: the platform's default", [] {}, ShadowQuality::High, "HighTick", nullptr},
        {"off", [] { engine::PlayerPrefs::SetString("ShadowQuality", "Off"); }, ShadowQuality::Off, "OffTick", nullptr},
        {"low", [] { engine::PlayerPrefs::SetString("ShadowQuality", "Low"); }, ShadowQuality::Low, "LowTick", nullptr},
        {"high", [] { engine::PlayerPrefs::SetString("ShadowQuality", "High"); }, ShadowQuality::High, "HighTick",
         nullptr},
        {"a word the game never wrote", [] { engine::PlayerPrefs::SetString("ShadowQuality", "Ultra"); },
         ShadowQuality::High, "HighTick", "The stored shadow quality \"Ultra\" is not Off, Low or High; using High"},
        {"a number where a word belongs", [] { engine::PlayerPrefs::SetInt("ShadowQuality", 0); }, ShadowQuality::High,
         "HighTick", "The stored shadow quality \"\" is not Off, Low or High; using High"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        engine::PlayerPrefs::DeleteKey("ShadowQuality");
        c.store();
        // the drawing starts from something else, so that the setting is seen to change it
        engine::RenderWorld::Get(*engine).shadowQuality =
            c.applied == ShadowQuality::Off ? ShadowQuality::Low : ShadowQuality::Off;
        log->Clear();
        Build();
        EXPECT_EQ(Applied(), c.applied);
        EXPECT_EQ(Ticked(), c.tick);
        if (c.warning) {
            EXPECT_TRUE(log->Contains(c.warning));
        }
        EXPECT_EQ(log->lines().size(), c.warning ? 1u : 0u);
    }
}

TEST_F(ShadowQualitySettingTest, AChoiceIsUsedAtOnceAndKeptForTheNextStart) {
    log->Stop();
    engine.reset();
    {
        engine =
            std::make_unique<engine::Engine>(engine::EngineOptions{engine::SqlitePrefsStore::Open(store.path()), 1});
        auto* setting = Build();
        ASSERT_EQ(Applied(), ShadowQuality::High);
        struct Step {
            void (ShadowQualitySetting::*choose)();
            ShadowQuality applied;
            const char* tick;
        };
        for (const Step& s : {Step{&ShadowQualitySetting::SetOff, ShadowQuality::Off, "OffTick"},
                              Step{&ShadowQualitySetting::SetHigh, ShadowQuality::High, "HighTick"},
                              Step{&ShadowQualitySetting::SetLow, ShadowQuality::Low, "LowTick"}}) {
            SCOPED_TRACE(s.tick);
            (setting->*s.choose)();
            EXPECT_EQ(Applied(), s.applied) << "at once, without a new scene";
            EXPECT_EQ(Ticked(), s.tick);
        }
        engine.reset();
    }
    // the game again, from the same file
    engine = std::make_unique<engine::Engine>(engine::EngineOptions{engine::SqlitePrefsStore::Open(store.path()), 1});
    EXPECT_EQ(engine::PlayerPrefs::GetString("ShadowQuality"), "Low");
    EXPECT_EQ(Applied(), ShadowQuality::High) << "a fresh drawing, before any scene";
    Build();
    EXPECT_EQ(Applied(), ShadowQuality::Low);
    EXPECT_EQ(Ticked(), "LowTick");
    log = engine::LogCapture::Start();
}

}  // namespace
