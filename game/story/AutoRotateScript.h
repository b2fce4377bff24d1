#pragma once

#include "engine/scene/Component.h"

namespace game {

// Spins its object about its own vertical axis, 90 degrees a second.
class AutoRotateScript : public engine::Component {
    DV_COMPONENT(AutoRotateScript)
public:
    void Update() override;
};

}  // namespace game
