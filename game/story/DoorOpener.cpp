/*
 * Eases a door's local angles toward its open or closed pose a little each frame. SwingStep does
 * the angle maths and is shared with the fridge door.
 */
#include "game/story/DoorOpener.h"

#include "engine/core/Mathf.h"
#include "engine/scene/Engine.h"
#include "engine/scene/Reflection.h"

namespace game {

engine::Vector3 SwingStep(engine::Vector3 current, engine::Vector3 goal, float rate, float dt) {
    // The clamp stops a long frame from swinging past the goal.
    const float k = engine::Mathf::Clamp01(rate * dt);
    auto axis = [k](float c, float g) {
        // Repeat brings the difference into 0 to 360, and above 180 the other way round is
        // shorter: from 10 to 350 gives 340, then -20.
        float d = engine::Mathf::Repeat(g - c, 360.0f);
        if (d > 180.0f) d -= 360.0f;
        return c + d * k;
    };
    return {axis(current.x, goal.x), axis(current.y, goal.y), axis(current.z, goal.z)};
}

void DoorOpener::Start() {
    // The pose at the start counts as closed and replaces any value loaded for originalAngle.
    originalAngle = transform().localEulerAngles();
}

void DoorOpener::Update() {
    currentAngle = SwingStep(currentAngle, opendoor ? targetAngle : originalAngle, 1.0f, engine::Time::deltaTime());
    transform().SetLocalEulerAngles(currentAngle);
}

void DoorOpener::doorOpenFunc() {
    shift_ = !shift_;
    opendoor = shift_;
}

void DoorOpener::Reflect(engine::Reflector<DoorOpener>& r) {
    r.field("targetAngle", &DoorOpener::targetAngle)
        .field("originalAngle", &DoorOpener::originalAngle)
        .field("currentAngle", &DoorOpener::currentAngle)
        .field("opendoor", &DoorOpener::opendoor)
        .method("doorOpenFunc", &DoorOpener::doorOpenFunc);
}

}  // namespace game
