/*
 * An accepted item entering the volume is remembered as object and tag, and pressing the hand
 * button passes both to chores::Deliver with the place's own list and count. Accepts and tally are
 * virtual, so one flow serves different places.
 */
#include "game/story/DeliveryPoint.h"

#include "engine/physics/Collider.h"
#include "game/story/ChoreDelivery.h"
#include "game/story/Interaction.h"

namespace game {

void DeliveryPoint::OnTriggerEnter(engine::Collider& other) {
    Entered(other.gameObject());
}

void DeliveryPoint::OnTriggerExit(engine::Collider& other) {
    Exited(other.gameObject());
}

void DeliveryPoint::Entered(engine::GameObject& other) {
    if (!Accepts(other)) return;
    engine::Ref<DeliveryPoint> self(this);
    interaction::Offer(this, [self] {
        if (auto* p = self.get()) p->handFunc();
    });
    storeObject_ = &other;
    tally().tag = other.tag;
}

void DeliveryPoint::Exited(engine::GameObject& other) {
    if (Accepts(other)) interaction::HideAndClear();
}

void DeliveryPoint::handFunc() {
    // The members are references into the place's own fields, so assigning t.delivered updates the
    // real count although t is const.
    const Tally t = tally();
    t.delivered = chores::Deliver(storeObject_.get(), t.tag, t.shown, t.delivered, nextTrigger);
}

}  // namespace game
