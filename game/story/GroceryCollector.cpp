#include "game/story/GroceryCollector.h"

#include "engine/physics/Collider.h"
#include "engine/scene/Reflection.h"
#include "game/story/ChoreDelivery.h"
#include "game/story/Interaction.h"
#include "game/story/Platform.h"

namespace game {

using chores::Deliver;

bool GroceryCollector::Accepts(const engine::GameObject& item) {
    return item.layer == platform::NameToLayer("Grocery");
}

void GroceryCollector::OnTriggerEnter(engine::Collider& other) {
    Entered(other.gameObject());
}

void GroceryCollector::OnTriggerExit(engine::Collider& other) {
    Exited(other.gameObject());
}

void GroceryCollector::Entered(engine::GameObject& other) {
    if (!Accepts(other)) return;
    engine::Ref<GroceryCollector> self(this);
    interaction::Offer(this, [self] {
        if (auto* g = self.get()) g->handFunc();
    });
    storeObject_ = &other;
    storeObjectTag = other.tag;
}

void GroceryCollector::Exited(engine::GameObject& other) {
    if (Accepts(other)) interaction::HideAndClear();
}

void GroceryCollector::handFunc() {
    i_ = Deliver(storeObject_.get(), storeObjectTag, groceries, i_, nextTrigger);
}

void GroceryCollector::Reflect(engine::Reflector<GroceryCollector>& r) {
    r.field("groceries", &GroceryCollector::groceries)
        .field("nextTrigger", &GroceryCollector::nextTrigger)
        .field("storeObjectTag", &GroceryCollector::storeObjectTag)
        .method("handFunc", &GroceryCollector::handFunc);
}

}  // namespace game
