// The window's frame loop where vsync does not pace (as on a virtual display): a still main menu must not burn the
// processor, and the game idles at a low rate out of focus and comes back at full rate.
#ifdef DV_HAVE_SCENES
#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <memory>
#include <sstream>

#include "XvfbDisplay.h"
#include "backends/sdl/FramePacer.h"
#include "backends/sdl/WindowFrontEnd.h"
#include "engine/io/app/AppData.h"
#include "engine/io/app/AppServices.h"
#include "packages/ads/AdService.h"
#include "scenes/Scenes.h"
#include "tests/support/TempFolder.h"

namespace {

// This process's processor time so far (all threads, the GL driver's included), in seconds.
double ProcessCpuSeconds() {
    std::ifstream in("/proc/self/stat");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The command name may hold spaces; the fields after it are fixed: utime and stime are the 12th and 13th.
    std::istringstream rest(text.substr(text.rfind(')') + 2));
    std::string field;
    unsigned long long utime = 0, stime = 0;
    for (int i = 1; i <= 13 && rest >> field; ++i) {
        if (i == 12) utime = std::stoull(field);
        if (i == 13) stime = std::stoull(field);
    }
    return static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

double WallSeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

class FramePacingTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string why;
        if (!dvtest::EnsureDisplay(why)) GTEST_SKIP() << "no X display: " << why;
        engine::AppData::SetOverride(data_.path());
        packages::ads::AdService::ResetForTests();
        engine::AppServices::ResetForTests();
        engine_ = std::make_unique<engine::Engine>(engine::EngineOptions{nullptr, 7, false});
        scenes::RegisterAll(*engine_);
        front_ = std::make_unique<backends::sdl::WindowFrontEnd>(*engine_);
        backends::sdl::Options o;
        o.window.vsync = false;  // what a virtual display or a driver without vsync gives
        o.audio = false;
        o.loadFirstScene = false;
        std::string error;
        if (!front_->Open(o, error)) GTEST_SKIP() << "no window: " << error;
        ASSERT_TRUE(engine_->LoadSceneNow("MainMenu"));
    }
    void TearDown() override {
        front_.reset();
        engine_.reset();
        packages::ads::AdService::ResetForTests();
        engine::AppServices::ResetForTests();
        engine::AppData::ClearOverride();
    }
    void PushFocus(bool gained) {
        SDL_Event ev{};
        ev.type = SDL_WINDOWEVENT;
        ev.window.windowID = SDL_GetWindowID(front_->window().handle());
        ev.window.event = gained ? SDL_WINDOWEVENT_FOCUS_GAINED : SDL_WINDOWEVENT_FOCUS_LOST;
        SDL_PushEvent(&ev);
    }

    dvtest::TempFolder data_;
    std::unique_ptr<engine::Engine> engine_;
    std::unique_ptr<backends::sdl::WindowFrontEnd> front_;
};

TEST_F(FramePacingTest, AStillMenuWithoutVsyncUsesUnderOneAndAHalfCoresAndHoldsTheCap) {
    backends::sdl::FramePacer pacer({60, 60, 10});
    front_->Run(pacer, 0.1f, 0.5);  // the first frames compile and upload
    const double cpu0 = ProcessCpuSeconds(), wall0 = WallSeconds();
    const int frames = front_->Run(pacer, 0.1f, 5.0);
    const double cores = (ProcessCpuSeconds() - cpu0) / (WallSeconds() - wall0);
    EXPECT_LT(cores, 1.5) << frames << " frames";
    // Never faster than the cap; a loaded machine may draw slower, but not at a crawl.
    EXPECT_LE(frames, 5 * 60 + 5);
    EXPECT_GE(frames, 5 * 60 / 4);
    RecordProperty("cores", std::to_string(cores));
}

TEST_F(FramePacingTest, OutOfFocusTheGameIdlesAtTheLowRateAndResumesAtFullRateOnFocus) {
    backends::sdl::FramePacer pacer({60, 60, 10});
    front_->Run(pacer, 0.1f, 0.5);
    PushFocus(false);
    const int idle = front_->Run(pacer, 0.1f, 1.0);
    EXPECT_FALSE(engine_->focused());
    EXPECT_LE(idle, 12);
    EXPECT_GE(idle, 5);
    PushFocus(true);
    const int active = front_->Run(pacer, 0.1f, 1.0);
    EXPECT_TRUE(engine_->focused());
    EXPECT_GE(active, 30) << "full rate again";
    EXPECT_LE(active, 62);
}

}  // namespace
#endif
