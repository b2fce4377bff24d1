// The window's frame loop where vsync does not pace (as on a virtual display): a still main menu must not burn the
// processor, and the game idles at a low rate out of focus and comes back at full rate.
#ifdef DV_HAVE_SCENES
#include <SDL.h>
#include <gtest/gtest.h>

#include <memory>

#include "ProcessClock.h"
#include "WindowFixture.h"
#include "backends/sdl/FramePacer.h"
#include "backends/sdl/WindowFrontEnd.h"
#include "scenes/Scenes.h"

namespace {

using dvtest::ProcessCpuSeconds;
using dvtest::WallSeconds;

class FramePacingTest : public dvtest::WindowFixture {
protected:
    FramePacingTest() : WindowFixture({.seed = 7, .registerScenes = scenes::RegisterAll}) {}
    void SetUp() override {
        WindowFixture::SetUp();
        if (IsSkipped()) return;
        ASSERT_TRUE(engine_->LoadSceneNow("MainMenu"));
    }
    void PushFocus(bool gained) {
        SDL_Event ev{};
        ev.type = SDL_WINDOWEVENT;
        ev.window.windowID = SDL_GetWindowID(front_->window().handle());
        ev.window.event = gained ? SDL_WINDOWEVENT_FOCUS_GAINED : SDL_WINDOWEVENT_FOCUS_LOST;
        SDL_PushEvent(&ev);
    }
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
    // Well above the background rate; a loaded machine draws fewer than 60 even so.
    EXPECT_GE(active, 20) << "full rate again";
    EXPECT_LE(active, 62);
}

}  // namespace
#endif
