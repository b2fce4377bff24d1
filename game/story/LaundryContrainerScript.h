#pragma once

#include <string>
#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"

namespace engine {
class Collider;
}

namespace game {

// The laundry container: each dirty cloth brought in shows the matching clothes inside; the fourth moves on.
class LaundryContrainerScript : public engine::Component {
    DV_COMPONENT(LaundryContrainerScript)
public:
    std::vector<engine::Ref<engine::GameObject>> laundryContainerClothes;
    int i = 0;
    engine::Ref<engine::GameObject> nextTrigger;

    void OnTriggerEnter(engine::Collider& other) override;
    void OnTriggerExit(engine::Collider& other) override;
    void Entered(engine::GameObject& other);
    void Exited(engine::GameObject& other);
    void handFunc();

    engine::GameObject* storedItem() const { return storeObject_.get(); }
    const std::string& storedTag() const { return storeObjectString_; }

    static void Reflect(engine::Reflector<LaundryContrainerScript>& r);

private:
    static bool Accepts(const engine::GameObject& item);
    engine::Ref<engine::GameObject> storeObject_;
    std::string storeObjectString_;
};

}  // namespace game
