#pragma once
#include "engine/scene/Component.h"

namespace game {

// Marks the hint panels of a screen; it has no behaviour of its own.
class ShowHintsScript : public engine::Component {
    DV_COMPONENT(ShowHintsScript)
};

}  // namespace game
