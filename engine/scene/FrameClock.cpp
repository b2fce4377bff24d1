#include "engine/scene/FrameClock.h"

#include <algorithm>

namespace engine {

namespace {
constexpr int kMaxFixedStepsPerFrame = 8;
}  // namespace

void FrameClock::BeginFrame(float dt) {
    if (dt < 0) dt = 0;
    unscaledDeltaTime_ = dt;
    deltaTime_ = std::min(dt, 1.0f / 3.0f) * timeScale_;
    unscaledTime_ += dt;
    time_ += deltaTime_;
    ++frameCount_;
    fixedAccumulator_ += deltaTime_;
    fixedStepsThisFrame_ = 0;
}

bool FrameClock::TakeFixedStep() {
    if (timeScale_ > 0 && fixedAccumulator_ >= fixedDeltaTime_ - 1e-7 &&
        fixedStepsThisFrame_ < kMaxFixedStepsPerFrame) {
        fixedAccumulator_ -= fixedDeltaTime_;
        ++fixedStepsThisFrame_;
        return true;
    }
    // the steps left over after the cap are dropped, not carried into the next frame
    if (fixedStepsThisFrame_ == kMaxFixedStepsPerFrame) fixedAccumulator_ = 0;
    return false;
}

}  // namespace engine
