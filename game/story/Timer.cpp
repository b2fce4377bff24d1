/*
 * Counts a number of seconds down or up, frame by frame, and mirrors it to the texts, slider and
 * dial that are set. Awake finds the outputs and sets their starting positions, then Start either
 * starts the count or just shows the opening time. Update works only while timerRunning is set and
 * raises onTimerEnd when the count is over. All paths share timeRemaining, which holds the time
 * left when counting down and the time elapsed when counting up.
 */
#include "game/story/Timer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/core/Mathf.h"
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Reflection.h"
#include "engine/ui/Slider.h"

namespace game {

namespace {
// Pads to at least two digits: 7 becomes "07", while 123 stays "123".
std::string TwoDigits(int v) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d", v);
    return buf;
}
}  // namespace

void Timer::Awake() {
    // References set in the scene win; an empty one is looked up on the timer's own object and may
    // stay null, so later uses test it.
    if (!standardText) standardText = GetComponent<engine::Text>();
    if (!richText) richText = GetComponent<engine::Text>();
    if (!standardSlider) standardSlider = GetComponent<engine::Slider>();
    if (!dialSlider) dialSlider = GetComponent<engine::Image>();
    const float total = ReturnTotalSeconds();
    if (auto* s = standardSlider.get()) {
        // The slider is scaled in seconds and the dial from 0 to 1. The maximum is set first
        // because a count-down starts from it.
        s->maxValue = total;
        s->SetValueWithoutNotify(countMethod == CountMethod::CountUp ? s->minValue : s->maxValue);
    }
    if (auto* d = dialSlider.get()) d->SetFillAmount(countMethod == CountMethod::CountUp ? 0.0f : 1.0f);
}

void Timer::Start() {
    if (startAtRuntime) {
        StartTimer();
        return;
    }
    const std::string shown =
        DisplayFormattedTime(countMethod == CountMethod::CountUp ? 0.0 : static_cast<double>(ReturnTotalSeconds()));
    if (auto* t = standardText.get()) t->text = shown;
    if (auto* t = richText.get()) t->text = shown;
}

void Timer::Update() {
    if (!timerRunning) return;
    const double dt = static_cast<double>(engine::Time::deltaTime());
    const float total = ReturnTotalSeconds();
    if (countMethod == CountMethod::CountDown) {
        // The end is handled one frame after the time falls to 0.02 or less: with 0.03 left and a
        // frame of 0.016, this frame leaves 0.014 and the next one finishes.
        if (timeRemaining > 0.02) {
            timeRemaining -= dt;
            DisplayInTextObject();
        } else {
            timeRemaining = 0;
            // Cleared before the event, so that a handler calling StartTimer is not turned away by
            // its running check.
            timerRunning = false;
            DisplayInTextObject();
            onTimerEnd.Invoke();
        }
        // The slider moves by the frame's own step, whereas the dial below is worked out afresh
        // from timeRemaining.
        if (auto* s = standardSlider.get())
            if (s->value() > s->minValue) s->SetValueWithoutNotify(s->value() - static_cast<float>(dt));
        // Fraction of the time left: with a total of 60 and 15 remaining, -45 / -60 is 0.75, and
        // the dial shows 0.25. A total of zero would divide by zero, so it shows a full dial
        // instead.
        if (auto* d = dialSlider.get())
            d->SetFillAmount(total == 0.0f ? 1.0f
                                           : 1.0f - engine::Mathf::Clamp01((static_cast<float>(timeRemaining) - total) /
                                                                           (0.0f - total)));
    } else {
        if (timeRemaining < static_cast<double>(total)) {
            timeRemaining += dt;
            DisplayInTextObject();
        } else {
            onTimerEnd.Invoke();
            // The last step may overshoot, for example 9.99 + 0.016 with a total of 10, so the
            // time is set back to exactly the total.
            timeRemaining = total;
            DisplayInTextObject();
            timerRunning = false;
        }
        if (auto* s = standardSlider.get())
            if (s->value() < s->maxValue) s->SetValueWithoutNotify(s->value() + static_cast<float>(dt));
        if (auto* d = dialSlider.get())
            d->SetFillAmount(total == 0.0f ? 0.0f : engine::Mathf::Clamp01(static_cast<float>(timeRemaining) / total));
    }
}

// Does nothing while running or paused. A paused timer has to go through ResetTimer or StopTimer
// first, since those clear timerPaused.
void Timer::StartTimer() {
    if (timerRunning || timerPaused) return;
    ResetTimer();
    timerRunning = true;
    if (countMethod == CountMethod::CountDown) timeRemaining = ReturnTotalSeconds();
}

// Skips ResetTimer, so the given time is kept and the outputs stay as they are until the next
// Update. When counting up, timeToSet is the time already elapsed, and the end is still the
// configured total.
void Timer::StartTimerCustom(double timeToSet) {
    if (timerRunning || timerPaused) return;
    timeRemaining = timeToSet;
    timerRunning = true;
}

// Goes back to the starting time and does not raise onTimerEnd.
void Timer::StopTimer() {
    timerRunning = false;
    ResetTimer();
}

// Leaves timerRunning alone: a running timer carries on from its starting value.
void Timer::ResetTimer() {
    timerPaused = false;
    const float total = ReturnTotalSeconds();
    const bool up = countMethod == CountMethod::CountUp;
    timeRemaining = up ? 0.0 : static_cast<double>(total);
    DisplayInTextObject();
    if (auto* s = standardSlider.get()) {
        s->maxValue = total;
        s->SetValueWithoutNotify(up ? s->minValue : s->maxValue);
    }
    if (auto* d = dialSlider.get()) d->SetFillAmount(up ? 0.0f : 1.0f);
}

float Timer::ReturnTotalSeconds() const {
    // 1 hour, 2 minutes and 3 seconds give 3600 + 120 + 3 = 3723.
    return static_cast<float>(hours) * 3600.0f + static_cast<float>(minutes) * 60.0f + static_cast<float>(seconds);
}

// Besides returning the sum it overwrites timeRemaining; the configured hours, minutes and
// seconds, and so the total, do not change.
float Timer::ConvertToTotalSeconds(float h, float m, float s) {
    const float total = h * 3600.0f + m * 60.0f + s;
    timeRemaining = total;
    return total;
}

std::string Timer::DisplayFormattedTime(double remainingSeconds) const {
    // Hours, minutes and seconds are ints: a time past about 31 years (or not a number) is shown as the nearest
    // time they can hold rather than overflowing them.
    constexpr double kLongest = 1e9;
    if (std::isnan(remainingSeconds)) remainingSeconds = 0;
    const float r = static_cast<float>(std::clamp(remainingSeconds, -kLongest, kLongest));
    const float totalMinutes = r / 60.0f;
    // Each part is rounded down after the larger ones are taken off: 3725 seconds are 62.08
    // minutes, so h is 1, m is 2 and s is 5. With hours hidden this reads "02:05", as the hour is
    // not carried into the minutes.
    const int h = static_cast<int>(std::floor(totalMinutes / 60.0f));
    const int m = static_cast<int>(std::floor(totalMinutes - static_cast<float>(h) * 60.0f));
    const int s = static_cast<int>(std::floor(r - static_cast<float>(h) * 3600.0f - static_cast<float>(m) * 60.0f));
    std::string out;
    if (hoursDisplay) {
        out += TwoDigits(h);
        // A separator is added only when a shown part follows, so none is left at the end.
        if (minutesDisplay || secondsDisplay) out += ":";
    }
    if (minutesDisplay) {
        out += TwoDigits(m);
        if (secondsDisplay) out += ":";
    }
    if (secondsDisplay) out += TwoDigits(s);
    return out;
}

void Timer::DisplayInTextObject() {
    const std::string shown = DisplayFormattedTime(timeRemaining);
    if (auto* t = standardText.get()) t->text = shown;
    if (auto* t = richText.get()) t->text = shown;
}

}  // namespace game

namespace game {

// ReturnTotalSeconds and DisplayFormattedTime are const, so they are registered through non-const
// wrappers, under their public names.
void Timer::Reflect(engine::Reflector<Timer>& r) {
    r.field("hours", &Timer::hours)
        .field("minutes", &Timer::minutes)
        .field("seconds", &Timer::seconds)
        .field("startAtRuntime", &Timer::startAtRuntime)
        .field("hoursDisplay", &Timer::hoursDisplay)
        .field("minutesDisplay", &Timer::minutesDisplay)
        .field("secondsDisplay", &Timer::secondsDisplay)
        .field("countMethod", &Timer::countMethod)
        .field("outputType", &Timer::outputType)
        .field("standardText", &Timer::standardText)
        .field("richText", &Timer::richText)
        .field("standardSlider", &Timer::standardSlider)
        .field("dialSlider", &Timer::dialSlider)
        .field("timerRunning", &Timer::timerRunning)
        .field("timerPaused", &Timer::timerPaused)
        .field("timeRemaining", &Timer::timeRemaining)
        .method("StartTimer", &Timer::StartTimer)
        .method("StartTimerCustom", &Timer::StartTimerCustom)
        .method("StopTimer", &Timer::StopTimer)
        .method("ResetTimer", &Timer::ResetTimer)
        .method("GetRemainingSeconds", &Timer::GetRemainingSeconds)
        .method("ReturnTotalSeconds", &Timer::ReturnTotalSecondsValue)
        .method("ConvertToTotalSeconds", &Timer::ConvertToTotalSeconds)
        .method("DisplayFormattedTime", &Timer::DisplayFormattedTimeValue)
        .method("DisplayInTextObject", &Timer::DisplayInTextObject);
}

}  // namespace game
