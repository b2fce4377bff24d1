#pragma once

#include <vector>

#include "engine/scene/Component.h"

namespace game {

// Spins wheels about their own x axis.
class WheelRotateScript : public engine::Component {
    DV_COMPONENT(WheelRotateScript)
public:
    std::vector<engine::Ref<engine::Transform>> wheels;
    void Update() override;
    static void Reflect(engine::Reflector<WheelRotateScript>& r);
};

}  // namespace game
