/*
 * Swings the fridge door with the shared SwingStep, choosing goal and rate from opendoor each
 * frame.
 */
#include "game/story/FridgeDoorOpen.h"

#include "engine/scene/Engine.h"
#include "engine/scene/Reflection.h"
#include "game/story/DoorOpener.h"

namespace game {

void FridgeDoorOpen::Start() {
    originalAngle = transform().localEulerAngles();
}

void FridgeDoorOpen::Update() {
    // In a frame of 0.02 s, opening covers 0.2 of the remaining angle and closing 0.02.
    currentAngle = SwingStep(currentAngle, opendoor ? targetAngle : originalAngle, opendoor ? 10.0f : 1.0f,
                             engine::Time::deltaTime());
    transform().SetLocalEulerAngles(currentAngle);
}

void FridgeDoorOpen::doorOpenFunc() {
    // Sets the flag instead of flipping it as DoorOpener does, so a second press does not shut the
    // door.
    opendoor = true;
}

void FridgeDoorOpen::Reflect(engine::Reflector<FridgeDoorOpen>& r) {
    r.field("targetAngle", &FridgeDoorOpen::targetAngle)
        .field("originalAngle", &FridgeDoorOpen::originalAngle)
        .field("currentAngle", &FridgeDoorOpen::currentAngle)
        .field("opendoor", &FridgeDoorOpen::opendoor)
        .field("foodItemCollider", &FridgeDoorOpen::foodItemCollider)
        .method("doorOpenFunc", &FridgeDoorOpen::doorOpenFunc);
}

}  // namespace game
