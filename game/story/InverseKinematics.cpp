/*
 * Pins a character's hands and gaze to scene transforms by writing goals and weights to the
 * animator during its IK callback. Start looks for an animator on the same object only when none
 * was assigned. While ikActive is off, each pass zeroes the weights of both hands and the gaze and
 * ignores the targets.
 */
#include "game/story/InverseKinematics.h"

#include "engine/scene/Engine.h"
#include "engine/scene/Reflection.h"

namespace game {

using engine::AvatarIKGoal;

using engine::Vector3;

void InverseKinematics::Start() {
    if (!animator) animator = GetComponent<engine::Animator>();
}

void InverseKinematics::OnAnimatorIK(int) {
    auto* a = animator.get();
    if (!a) return;
    if (!ikActive) {
        for (AvatarIKGoal g : {AvatarIKGoal::RightHand, AvatarIKGoal::LeftHand}) {
            a->SetIKPositionWeight(g, 0);
            a->SetIKRotationWeight(g, 0);
        }
        a->SetLookAtWeight(0);
        return;
    }
    if (auto* look = lookObj.get()) {
        a->SetLookAtWeight(1);
        a->SetLookAtPosition(look->position());
    }
    // Weight 1 applies the goal in full; the target's pose is read anew each pass, so the hand
    // follows a moving object.
    auto bind = [a](AvatarIKGoal g, engine::Transform* target) {
        a->SetIKPositionWeight(g, 1);
        a->SetIKRotationWeight(g, 1);
        a->SetIKPosition(g, target->position());
        a->SetIKRotation(g, target->rotation());
    };
    // A hand is bound only when its flag is on and its target exists.
    if (rightHandBool)
        if (auto* t = rightHandObj.get()) bind(AvatarIKGoal::RightHand, t);
    if (leftHandBool)
        if (auto* t = leftHandObj.get()) bind(AvatarIKGoal::LeftHand, t);
}

void InverseKinematics::Reflect(engine::Reflector<InverseKinematics>& r) {
    r.field("animator", &InverseKinematics::animator)
        .field("ikActive", &InverseKinematics::ikActive)
        .field("rightHandObj", &InverseKinematics::rightHandObj)
        .field("leftHandObj", &InverseKinematics::leftHandObj)
        .field("lookObj", &InverseKinematics::lookObj)
        .field("rightHandBool", &InverseKinematics::rightHandBool)
        .field("leftHandBool", &InverseKinematics::leftHandBool);
}

}  // namespace game
