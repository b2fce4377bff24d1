#pragma once

#include "engine/scene/Component.h"

namespace game {

// The car key: once it is shown, the player holds the key.
class CarKeyScript : public engine::Component {
    DV_COMPONENT(CarKeyScript)
public:
    void OnEnable() override;
};

}  // namespace game
