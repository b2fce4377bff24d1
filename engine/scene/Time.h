/*
 * Forwards each static call to whichever engine is current, keeping no state of its own.
 */
#pragma once
#include <cstdint>

#include "engine/scene/Engine.h"

namespace engine {

// The running engine's clock.
class Time {
public:
    static float time() { return Engine::current().time(); }
    static float unscaledTime() { return Engine::current().unscaledTime(); }
    // Inside a fixed step this is the step length scaled by timeScale, so 0.02 at a scale of 0.5
    // gives 0.01; elsewhere it is the engine's own frame delta.
    static float deltaTime() {
        auto& e = Engine::current();
        return e.inFixedStep() ? e.fixedDeltaTime() * e.timeScale() : e.deltaTime();
    }
    static float unscaledDeltaTime() { return Engine::current().unscaledDeltaTime(); }
    static float timeScale() { return Engine::current().timeScale(); }
    static void SetTimeScale(float s) { Engine::current().SetTimeScale(s); }
    static float fixedDeltaTime() { return Engine::current().fixedDeltaTime(); }
    static int64_t frameCount() { return Engine::current().frameCount(); }
};

}  // namespace engine
