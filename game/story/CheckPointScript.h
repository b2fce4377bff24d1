#pragma once

#include "engine/core/Event.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"

namespace engine {
class Collider;
}

namespace game {

// Raises UE every time the player walks into its volume.
class CheckPointScript : public engine::Component {
    DV_COMPONENT(CheckPointScript)
public:
    engine::Event<> UE;
    void OnTriggerEnter(engine::Collider& other) override;
    void Entered(engine::GameObject& other);
};

}  // namespace game
