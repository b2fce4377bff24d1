#pragma once
#include <cstdint>

#include "engine/sequence/Sequence.h"

namespace engine {

// The frame and time of one engine: scaled and real time, the frame count and the fixed steps a frame owes.
class FrameClock {
public:
    float time() const { return static_cast<float>(time_); }
    double timeAsDouble() const { return time_; }
    float unscaledTime() const { return static_cast<float>(unscaledTime_); }
    double unscaledTimeAsDouble() const { return unscaledTime_; }
    float deltaTime() const { return deltaTime_; }
    float unscaledDeltaTime() const { return unscaledDeltaTime_; }
    float timeScale() const { return timeScale_; }
    void SetTimeScale(float s) { timeScale_ = s < 0 ? 0 : s; }
    float fixedDeltaTime() const { return fixedDeltaTime_; }
    void SetFixedDeltaTime(float f) { fixedDeltaTime_ = f > 0 ? f : fixedDeltaTime_; }
    int64_t frameCount() const { return frameCount_; }
    bool inFixedStep() const { return inFixedStep_; }

    // What a sequence's wait reads when it begins.
    SequenceClock sequenceClock() const { return {&time_, &unscaledTime_, &frameCount_}; }

protected:
    // Starts a frame of `unscaledDeltaTime` real seconds; a long frame counts as a third of a second of game time.
    void BeginFrame(float unscaledDeltaTime);
    // True while the frame owes a fixed step (and takes it); at most a handful per frame, so that a slow frame does
    // not start a spiral of ever more steps.
    bool TakeFixedStep();
    void SetInFixedStep(bool on) { inFixedStep_ = on; }

private:
    double time_ = 0, unscaledTime_ = 0, fixedAccumulator_ = 0;
    float deltaTime_ = 0, unscaledDeltaTime_ = 0, timeScale_ = 1, fixedDeltaTime_ = 0.02f;
    int64_t frameCount_ = 0;
    int fixedStepsThisFrame_ = 0;
    bool inFixedStep_ = false;
};

}  // namespace engine
