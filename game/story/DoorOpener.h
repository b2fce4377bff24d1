#pragma once

#include "engine/scene/Component.h"

namespace game {

// A hinged door: each press flips between swinging open and swinging shut, easing toward the goal.
class DoorOpener : public engine::Component {
    DV_COMPONENT(DoorOpener)
public:
    engine::Vector3 targetAngle{}, originalAngle{}, currentAngle{};
    bool opendoor = false;

    void Start() override;
    void Update() override;
    void doorOpenFunc();

    static void Reflect(engine::Reflector<DoorOpener>& r);

private:
    bool shift_ = false;
};

// One step of the eased swing: each axis covers rate x dt of its shortest remaining angle.
engine::Vector3 SwingStep(engine::Vector3 current, engine::Vector3 goal, float rate, float dt);

}  // namespace game
