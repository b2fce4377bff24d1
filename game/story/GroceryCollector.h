#pragma once

#include <string>
#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"

namespace engine {
class Collider;
}

namespace game {

// The grocery place (fridge or shelf): the same design for items on the "Grocery" layer.
class GroceryCollector : public engine::Component {
    DV_COMPONENT(GroceryCollector)
public:
    std::vector<engine::Ref<engine::GameObject>> groceries;
    engine::Ref<engine::GameObject> nextTrigger;
    std::string storeObjectTag;

    void OnTriggerEnter(engine::Collider& other) override;
    void OnTriggerExit(engine::Collider& other) override;
    void Entered(engine::GameObject& other);
    void Exited(engine::GameObject& other);
    void handFunc();

    int deliveries() const { return i_; }
    engine::GameObject* storedItem() const { return storeObject_.get(); }

    static void Reflect(engine::Reflector<GroceryCollector>& r);

private:
    static bool Accepts(const engine::GameObject& item);
    int i_ = 0;
    engine::Ref<engine::GameObject> storeObject_;
};

}  // namespace game
