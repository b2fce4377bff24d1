#pragma once

#include "engine/scene/Component.h"

namespace game {

// Marks an object the player can pick up.
class ItemPickUp : public engine::Component {
    DV_COMPONENT(ItemPickUp)
};

}  // namespace game
