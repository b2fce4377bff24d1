#pragma once

#include "engine/scene/Component.h"

namespace engine {
class Rigidbody;
}

namespace game {

// Lifts the body while a step is right in front of the feet, so the character walks up stairs. A step is what the
// lower ray meets and the upper ray, at the step height, does not: a wall meets both and lifts nothing.
class ClimbStairs : public engine::Component {
    DV_COMPONENT(ClimbStairs)
public:
    engine::Ref<engine::Rigidbody> rigidBody;
    engine::Ref<engine::GameObject> stepRayUpper, stepRayLower;
    float stepHeight = 0.3f;
    float stepSmooth = 2.0f;  // no behaviour
    float rayRange = 0;

    void Awake() override;
    void FixedUpdate() override;

    static void Reflect(engine::Reflector<ClimbStairs>& r);
};

}  // namespace game
