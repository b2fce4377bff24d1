/*
 * Tells the delivery logic inherited from DeliveryPoint which items count as groceries, going by
 * the object's layer and not its tag, and registers the members that reflection can reach.
 */
#include "game/story/GroceryCollector.h"

#include "engine/scene/Reflection.h"
#include "game/story/Platform.h"

namespace game {

bool GroceryCollector::Accepts(const engine::GameObject& item) const {
    return item.layer == platform::NameToLayer("Grocery");
}

void GroceryCollector::Reflect(engine::Reflector<GroceryCollector>& r) {
    r.field("groceries", &GroceryCollector::groceries)
        .field("nextTrigger", &GroceryCollector::nextTrigger)
        .field("storeObjectTag", &GroceryCollector::storeObjectTag)
        .method("handFunc", &GroceryCollector::handFunc);
}

}  // namespace game
