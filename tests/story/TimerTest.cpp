/*
 * Drives the timer component through hand-stepped frames and checks its shown text, its remaining
 * time and how often its end event fires. Each test owns a fresh engine, builds one timer object
 * in a BuildScope, and then moves time only through Frame or RunFor, so every expected value
 * follows from the step sizes. Listeners are added before the first frame, since a short timer
 * could otherwise end unheard.
 */
#include "StoryFixture.h"
#include "engine/ui/Slider.h"

using namespace story_test;
using game::CountMethod;
using game::Timer;

namespace {

// The fields are set while the scope is still open, so the timer already has its duration when the
// scope closes and the object comes to life. Text sits on the same object because the count test
// reads the shown time from it.
Timer* MakeTimer(engine::Engine& e, int h, int m, int s, bool startAtRuntime = true) {
    engine::Engine::BuildScope scope(e);
    auto* go = GameObject::Create("Timer");
    go->AddComponent<engine::Text>();
    auto* t = go->AddComponent<Timer>();
    t->hours = h;
    t->minutes = m;
    t->seconds = s;
    t->startAtRuntime = startAtRuntime;
    return t;
}

}  // namespace

TEST(TimerDisplay, FormatsTheShownFields) {
    engine::Engine e{engine::EngineOptions{nullptr, 1}};
    auto* t = MakeTimer(e, 0, 0, 0, false);
    struct Case {
        bool h, m, s;
        double seconds;
        const char* shown;
    };
    // Units are cut, not rounded or carried: 125.7 gives 02:05 and 59.99 gives 59. A hidden unit
    // is dropped, so 3725 s (1 h 2 min 5 s) without hours reads 02:05, not 62:05.
    for (Case c : {Case{false, true, true, 125.7, "02:05"}, Case{false, true, true, 3725, "02:05"},
                   Case{true, true, true, 3725, "01:02:05"}, Case{true, false, false, 3725, "01"},
                   Case{true, false, true, 3725, "01:05"}, Case{false, false, true, 59.99, "59"},
                   Case{false, true, true, 0, "00:00"}}) {
        t->hoursDisplay = c.h;
        t->minutesDisplay = c.m;
        t->secondsDisplay = c.s;
        EXPECT_EQ(t->DisplayFormattedTime(c.seconds), c.shown) << c.seconds;
    }
    // Past what the fields' ints hold the time is shown clamped, never overflowing them; NaN shows as nothing left.
    t->hoursDisplay = t->minutesDisplay = t->secondsDisplay = true;
    // Comparing with 1e9 checks that both inputs reach the same limit without fixing the limit's
    // text here.
    EXPECT_EQ(t->DisplayFormattedTime(1e38), t->DisplayFormattedTime(1e9));
    EXPECT_EQ(t->DisplayFormattedTime(-1e38), t->DisplayFormattedTime(-1e9));
    EXPECT_EQ(t->DisplayFormattedTime(std::nan("")), "00:00:00");
}

TEST(TimerCount, SixtySecondsEndOnceAfterTheLastStep) {
    engine::Engine e{engine::EngineOptions{nullptr, 1}};
    auto* t = MakeTimer(e, 0, 1, 0);
    auto* text = t->GetComponent<engine::Text>();
    int ends = 0;
    t->onTimerEnd.AddListener([&] { ++ends; });
    e.Frame(0.01f);  // starts at 60 and counts this frame's step already
    EXPECT_TRUE(t->timerRunning);
    EXPECT_NEAR(t->timeRemaining, 59.99, 1e-6);
    const float dt = 0.01f;
    int frames = 0;
    // Sixty seconds in steps of 0.01 take about 6000 frames, so the cap of 10000 matters only if
    // the timer stalls. The text already reads 00:00 here because the fraction still left is cut
    // off.
    while (t->timeRemaining > 0.02 && frames < 10000) {
        e.Frame(dt);
        ++frames;
    }
    EXPECT_EQ(ends, 0) << "the end is seen on the next frame";
    EXPECT_EQ(text->text, "00:00");
    e.Frame(dt);
    EXPECT_EQ(ends, 1);
    EXPECT_FALSE(t->timerRunning);
    EXPECT_EQ(t->timeRemaining, 0.0);
    e.RunFor(1.0f, dt);
    EXPECT_EQ(ends, 1);
}

TEST(TimerCount, PauseFreezesAndStartWhileRunningChangesNothing) {
    engine::Engine e{engine::EngineOptions{nullptr, 1}};
    auto* t = MakeTimer(e, 0, 0, 10);
    e.Frame(0.1f);
    e.RunFor(2.0f, 0.1f);
    const double before = t->timeRemaining;
    // With scale 0 the frames still run but add no time, so exact equality is fair. The scale is
    // set through a static call rather than on this engine, so it has to go back to 1 afterwards.
    engine::Time::SetTimeScale(0);
    e.RunFor(3.0f, 0.1f);
    EXPECT_EQ(t->timeRemaining, before);
    engine::Time::SetTimeScale(1);
    t->StartTimer();
    EXPECT_EQ(t->timeRemaining, before);
    t->StopTimer();
    EXPECT_FALSE(t->timerRunning);
    // After StopTimer a start reloads the full 10 s instead of resuming from the time left.
    t->StartTimer();
    EXPECT_EQ(t->timeRemaining, 10.0);
}

TEST(TimerCount, ZeroDurationEndsOnTheFirstRunningFrame) {
    engine::Engine e{engine::EngineOptions{nullptr, 1}};
    auto* t = MakeTimer(e, 0, 0, 0);
    int ends = 0;
    t->onTimerEnd.AddListener([&] { ++ends; });
    e.Frame(0.02f);  // Start
    e.Frame(0.02f);
    EXPECT_EQ(ends, 1);
}

TEST(TimerCount, CountUpReachesItsTotalAndFillsTheDial) {
    engine::Engine e{engine::EngineOptions{nullptr, 1}};
    Timer* t;
    engine::Image* dial;
    engine::Slider* slider;
    {
        engine::Engine::BuildScope scope(e);
        auto* go = GameObject::Create("Timer");
        dial = go->AddComponent<engine::Image>();
        slider = go->AddComponent<engine::Slider>();
        t = go->AddComponent<Timer>();
        t->seconds = 2;
        t->countMethod = CountMethod::CountUp;
    }
    // No frame has run yet: the empty dial and the slider's range of 2 are set up when the scope
    // closes.
    EXPECT_EQ(dial->fillAmount(), 0.0f);
    EXPECT_EQ(slider->maxValue, 2.0f);
    int ends = 0;
    t->onTimerEnd.AddListener([&] { ++ends; });
    // Three seconds overshoot the two-second total, so the exact 2.0 below shows that the count
    // stops at its total. When counting up, timeRemaining holds the time gone by.
    e.RunFor(3.0f, 0.05f);
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(t->timeRemaining, 2.0);
    EXPECT_FLOAT_EQ(dial->fillAmount(), 1.0f);
}
