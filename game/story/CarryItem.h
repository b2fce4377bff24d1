#pragma once
#include "engine/core/Vector3.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"

namespace engine {
class Collider;
class GameObject;
}  // namespace engine

namespace game {

// An item that lies in the house until the player picks it up: its box is a trigger volume (its reach, which the
// player walks through and the navigation mesh ignores); a player with free hands who steps in is offered the hand
// button, which puts the item in the player's hand. In the hand the box shrinks to the item's size and turns solid,
// so that it rides on the player's body and a chore's volume sees it come in.
class CarryItem : public engine::Component {
    DV_COMPONENT(CarryItem)
public:
    engine::Vector3 heldSize{0.25f, 0.25f, 0.25f};
    // Where this item goes: a marker object shown while the item is in the hand, so that the path leads there.
    engine::Ref<engine::GameObject> dropMarker;

    void OnTriggerEnter(engine::Collider& other) override;
    void OnTriggerExit(engine::Collider& other) override;
    void Entered(engine::GameObject& other);
    void Exited(engine::GameObject& other);
    // The button's handler: the item goes into the hand of the player in reach.
    void pickUp();
    // Delivered (hidden by its chore): the path goes back to what is left to fetch.
    void OnDisable() override;

    bool taken() const { return taken_; }

    static void Reflect(engine::Reflector<CarryItem>& r);

private:
    engine::Ref<engine::GameObject> player_;
    bool taken_ = false;
};

}  // namespace game
