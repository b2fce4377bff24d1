#pragma once

#include "engine/scene/Component.h"

namespace game {

// Spins its object about its own vertical axis, `speed` degrees per second.
class moveObstacle : public engine::Component {
    DV_COMPONENT(moveObstacle)
public:
    float speed = 5;
    void Update() override;
    static void Reflect(engine::Reflector<moveObstacle>& r);
};

}  // namespace game
