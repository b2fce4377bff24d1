#pragma once
#include <string>

#include "engine/core/Event.h"
#include "engine/scene/Component.h"
#include "engine/ui/Image.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"

namespace game {

enum class CountMethod { CountDown = 0, CountUp = 1 };
enum class OutputType { None = 0, StandardText = 1, RichText = 2, HorizontalSlider = 3, Dial = 4 };
// Declared for scene setups that name a separator; the display always uses ":".
enum class SeperatorType { Colon = 0, Bullet = 1, Slash = 2 };

// A countdown (or count-up) that drives up to a text, a second text, a slider and a dial, in scaled time.
class Timer : public engine::Component {
    DV_COMPONENT(Timer)
public:
    engine::Event<> onTimerEnd;
    int hours = 0, minutes = 0, seconds = 0;
    bool startAtRuntime = true;
    bool hoursDisplay = false;
    bool minutesDisplay = true;
    bool secondsDisplay = true;
    CountMethod countMethod = CountMethod::CountDown;
    OutputType outputType = OutputType::None;  // a setting only: the outputs used are the ones that are set
    engine::Ref<engine::Text> standardText;
    engine::Ref<engine::Text> richText;
    engine::Ref<engine::Slider> standardSlider;
    engine::Ref<engine::Image> dialSlider;
    bool timerRunning = false;
    bool timerPaused = false;
    double timeRemaining = 0;

    void Awake() override;
    void Start() override;
    void Update() override;

    void StartTimer();
    void StartTimerCustom(double timeToSet);
    void StopTimer();
    void ResetTimer();
    double GetRemainingSeconds() { return timeRemaining; }
    float ReturnTotalSeconds() const;
    float ConvertToTotalSeconds(float h, float m, float s);
    std::string DisplayFormattedTime(double remainingSeconds) const;
    void DisplayInTextObject();

    static void Reflect(engine::Reflector<Timer>& r);

private:
    float ReturnTotalSecondsValue() { return ReturnTotalSeconds(); }
    std::string DisplayFormattedTimeValue(double r) { return DisplayFormattedTime(r); }
};

}  // namespace game
