#pragma once
#include "engine/scene/Component.h"
#include "engine/scene/Transform.h"

namespace game {

// Binds the hands (and the gaze) to scene targets during the animation's IK pass.
class InverseKinematics : public engine::Component {
    DV_COMPONENT(InverseKinematics)
public:
    bool ikActive = false;
    engine::Ref<engine::Transform> rightHandObj, leftHandObj, lookObj;
    bool rightHandBool = false, leftHandBool = false;

    static void Reflect(engine::Reflector<InverseKinematics>& r) {
        r.field("ikActive", &InverseKinematics::ikActive)
            .field("rightHandObj", &InverseKinematics::rightHandObj)
            .field("leftHandObj", &InverseKinematics::leftHandObj)
            .field("lookObj", &InverseKinematics::lookObj)
            .field("rightHandBool", &InverseKinematics::rightHandBool)
            .field("leftHandBool", &InverseKinematics::leftHandBool);
    }
};

}  // namespace game
