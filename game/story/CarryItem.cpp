/*
 * Lets the player pick an item up and lights its destination while it is held. Entering the volume
 * offers the button, pressing it runs pickUp, and disabling the taken item puts the marker out
 * again. taken_ is not set back here, so an item is picked up once.
 */
#include "game/story/CarryItem.h"

#include "engine/physics/BoxCollider.h"
#include "engine/physics/Collider.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Reflection.h"
#include "game/story/Carrier.h"
#include "game/story/GameManager.h"
#include "game/story/Interaction.h"

namespace game {

void CarryItem::OnTriggerEnter(engine::Collider& other) {
    Entered(other.gameObject());
}
void CarryItem::OnTriggerExit(engine::Collider& other) {
    Exited(other.gameObject());
}

void CarryItem::Entered(engine::GameObject& other) {
    if (taken_ || other.tag != "Player") return;
    auto* carrier = other.GetComponent<Carrier>();
    if (!carrier || !carrier->HandsFree()) return;  // one item at a time
    player_ = &other;
    engine::Ref<CarryItem> self(this);
    interaction::Offer(this, [self] {
        if (auto* c = self.get()) c->pickUp();
    });
}

void CarryItem::Exited(engine::GameObject& other) {
    if (other.tag != "Player") return;
    interaction::Withdraw(this);
    player_ = nullptr;
}

void CarryItem::pickUp() {
    auto* player = player_.get();
    auto* carrier = player ? player->GetComponent<Carrier>() : nullptr;
    // Checked again because time passes between the offer and the press: the player may have left
    // or filled the hand.
    if (taken_ || !carrier || !carrier->HandsFree()) return;
    // Resized before Take, which then works out the box's centre on the player's body; resetting
    // the centre afterwards would undo that.
    if (auto* box = GetComponent<engine::BoxCollider>()) {
        box->size = heldSize;
        box->center = {};
    }
    if (!carrier->Take(gameObject())) return;
    taken_ = true;
    interaction::Withdraw(this);
    if (auto* marker = dropMarker.get()) {
        marker->SetActive(true);
        if (auto* gm = GameManager::Instance()) gm->findDestination();
    }
}

void CarryItem::OnDisable() {
    auto* marker = dropMarker.get();
    // An item hidden before it was taken leaves the marker alone, and so does one whose marker is
    // already out.
    if (!taken_ || !marker || !marker->activeSelf()) return;
    marker->SetActive(false);
    if (auto* gm = GameManager::Instance()) gm->findDestination();
}

void CarryItem::Reflect(engine::Reflector<CarryItem>& r) {
    r.field("heldSize", &CarryItem::heldSize)
        .field("dropMarker", &CarryItem::dropMarker)
        .method("pickUp", &CarryItem::pickUp);
}

}  // namespace game
