#pragma once
// A real window for a test: an engine and the window front end on the private Xvfb display, the game's files in a
// data folder of the test's own. Every process-wide reset runs where it starts and where it ends, and the data
// folder goes (its override cleared) however the test leaves. No display or no window: the test is skipped.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "backends/sdl/WindowFrontEnd.h"
#include "engine/core/Debug.h"
#include "engine/core/TestResets.h"
#include "engine/io/app/AppData.h"
#include "engine/prefs/PrefsStore.h"
#include "engine/scene/Engine.h"
#include "tests/sdl/XvfbDisplay.h"
#include "tests/support/TempFolder.h"

namespace dvtest {

class WindowFixture : public ::testing::Test {
public:
    struct Setup {
        uint32_t seed = 1;
        int width = 1280, height = 720;
        bool audio = false;
        bool loadFirstScene = false;
        bool quietLog = false;  // the log off stderr until the test ends
        // The game's scenes (or a test's own), registered before the window opens and may load the first one.
        void (*registerScenes)(engine::Engine&) = nullptr;
    };

protected:
    explicit WindowFixture(const Setup& setup) : setup_(setup) {}

    void SetUp() override {
        std::string why;
        if (!EnsureDisplay(why)) GTEST_SKIP() << "no X display: " << why;
        data_.emplace();
        if (setup_.quietLog) engine::Debug::SetStderrEnabled(false);
        engine::ResetAllForTests();
        engine_ = std::make_unique<engine::Engine>(engine::EngineOptions{std::move(prefs_), setup_.seed});
        if (setup_.registerScenes) setup_.registerScenes(*engine_);
        front_ = std::make_unique<backends::sdl::WindowFrontEnd>(*engine_);
        std::string error;
        if (!front_->Open(windowOptions(), error)) GTEST_SKIP() << "no window: " << error;
    }
    void TearDown() override {
        front_.reset();
        engine_.reset();
        engine::ResetAllForTests();
        if (setup_.quietLog) engine::Debug::SetStderrEnabled(true);
        data_.reset();
    }

    // The window the setup asks for, vsync off as a virtual display gives.
    backends::sdl::Options windowOptions() const {
        backends::sdl::Options o;
        o.window.width = setup_.width;
        o.window.height = setup_.height;
        o.window.vsync = false;
        o.audio = setup_.audio;
        o.loadFirstScene = setup_.loadFirstScene;
        return o;
    }
    // The test's data folder (empty when it was skipped before one was made).
    std::filesystem::path dataFolder() const { return data_ ? data_->folder.path() : std::filesystem::path{}; }

    Setup setup_;
    std::unique_ptr<engine::PrefsStore> prefs_;  // handed to the engine when it is made; null: its in-memory store

private:
    // The override is cleared and the folder removed when it goes, after the engine (declared after it) has gone.
    struct DataFolder {
        TempFolder folder;
        DataFolder() { engine::AppData::SetOverride(folder.path()); }
        ~DataFolder() { engine::AppData::ClearOverride(); }
        DataFolder(const DataFolder&) = delete;
        DataFolder& operator=(const DataFolder&) = delete;
    };
    std::optional<DataFolder> data_;

protected:
    std::unique_ptr<engine::Engine> engine_;
    std::unique_ptr<backends::sdl::WindowFrontEnd> front_;
};

}  // namespace dvtest
