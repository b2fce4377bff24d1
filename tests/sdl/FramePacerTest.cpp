// The frame pacer on a simulated clock: a frame's work and the swap take the time a case says, and every wait of
// the pacer moves the clock on.
#include <gtest/gtest.h>

#include "backends/sdl/FramePacer.h"

namespace {

using backends::sdl::FramePacer;

struct SimulatedLoop {
    double clock = 0;
    double slept = 0;
    FramePacer pacer;

    explicit SimulatedLoop(FramePacer::Settings s)
        : pacer(
              s, [this] { return clock; },
              [this](double t) {
                  clock += t;
                  slept += t;
              }) {
        pacer.Begin();
    }
    // Runs `frames` frames whose work (swap included) takes `work` seconds; returns the frames a second seen.
    double Run(int frames, double work, bool foreground = true) {
        const double start = clock;
        for (int i = 0; i < frames; ++i) {
            clock += work;
            pacer.EndFrame(foreground);
        }
        return frames / (clock - start);
    }
};

TEST(FramePacer, HoldsFramesAtTheCapWhereTheSwapDoesNotWaitAndStaysOutOfTheWayWhereItDoes) {
    struct Case {
        const char* what;
        std::optional<int> cap;
        int refresh;
        double work;  // a frame's work with the swap
        double fps;   // the rate expected
        bool waits;   // whether the pacer has to wait at all
    };
    const double kVsync60 = 1.0 / 60 + 1e-6;  // a swap that returns just after the display's refresh
    const Case cases[] = {
        {"no vsync, display rate", std::nullopt, 60, 0.002, 60, true},
        {"no vsync, unknown display: 60", std::nullopt, 0, 0.002, 60, true},
        {"no vsync, 144 Hz display", std::nullopt, 144, 0.002, 144, true},
        {"no vsync, cap 30", 30, 60, 0.002, 30, true},
        {"no vsync, cap 120", 120, 60, 0.002, 120, true},
        {"vsync paces at 60", std::nullopt, 60, kVsync60, 60, false},
        {"vsync at 60, cap 120: the display holds it", 120, 60, kVsync60, 60, false},
        {"vsync at 144, cap 60: the cap holds it", 60, 144, 1.0 / 144, 60, true},
        {"frames slower than the cap are not slowed further", 60, 60, 0.030, 1 / 0.030, false},
        {"uncapped runs free", 0, 60, 0.002, 500, false},
    };
    for (const auto& c : cases) {
        SimulatedLoop loop({c.cap, c.refresh, 10});
        EXPECT_NEAR(loop.Run(120, c.work), c.fps, c.fps * 0.01) << c.what;
        EXPECT_EQ(loop.slept > 0, c.waits) << c.what;
    }
}

TEST(FramePacer, DropsToTheBackgroundRateAndComesBackAtOnce) {
    SimulatedLoop loop({std::nullopt, 60, 10});
    loop.Run(30, 0.002);
    EXPECT_NEAR(loop.Run(20, 0.002, false), 10, 0.1) << "hidden, minimised or out of focus";
    // The first frame back still ends the last background interval; from then on the display's rate holds.
    loop.Run(1, 0.002);
    EXPECT_NEAR(loop.Run(60, 0.002), 60, 0.6);
}

TEST(FramePacer, ASleepThatOverrunsDoesNotSlowTheAverageRateButALongStallStartsAfresh) {
    double clock = 0;
    int frames = 0;
    FramePacer pacer(
        {std::nullopt, 60, 10}, [&] { return clock; }, [&](double t) { clock += t + 0.002; });
    pacer.Begin();
    for (; frames < 20; ++frames) {
        clock += 0.002;
        pacer.EndFrame(true);
    }
    const double start = clock;
    for (int i = 0; i < 120; ++i) {
        clock += 0.002;
        pacer.EndFrame(true);
    }
    EXPECT_NEAR(120 / (clock - start), 60, 1.0) << "each overrun is taken from the next wait";

    clock += 1.0;  // a stall: the next frames must not race to catch up
    pacer.EndFrame(true);
    const double afterStall = clock;
    clock += 0.002;
    pacer.EndFrame(true);
    EXPECT_GT(clock - afterStall, 1.0 / 60 - 1e-9);
}

}  // namespace
