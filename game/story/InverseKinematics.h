#pragma once

#include "engine/animation/Animator.h"
#include "engine/scene/Component.h"
#include "engine/scene/Transform.h"

namespace game {

// Binds the hands (and the gaze) to scene targets during the animation's IK pass.
class InverseKinematics : public engine::Component {
    DV_COMPONENT(InverseKinematics)
public:
    engine::Ref<engine::Animator> animator;
    bool ikActive = false;
    engine::Ref<engine::Transform> rightHandObj, leftHandObj, lookObj;
    bool rightHandBool = false, leftHandBool = false;

    void Start() override;
    void OnAnimatorIK(int layerIndex) override;

    static void Reflect(engine::Reflector<InverseKinematics>& r);
};

}  // namespace game
