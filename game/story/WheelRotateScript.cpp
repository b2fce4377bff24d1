/*
 * Turns the wheels that are set by an angle scaled to the frame time, keeping the speed
 * independent of frame rate.
 */
#include "game/story/WheelRotateScript.h"

#include "engine/scene/Engine.h"
#include "engine/scene/Reflection.h"

namespace game {

void WheelRotateScript::Update() {
    // A frame of 0.02 gives a step of -4.
    const float step = -200.0f * engine::Time::deltaTime();
    for (auto& w : wheels)
        if (auto* t = w.get()) t->Rotate(engine::Vector3{step, 0, 0});
}

void WheelRotateScript::Reflect(engine::Reflector<WheelRotateScript>& r) {
    r.field("wheels", &WheelRotateScript::wheels);
}

}  // namespace game
