#pragma once

#include <string>
#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"

namespace engine {
class Collider;
}

namespace game {

// A place where carried items are handed over (the laundry container, the grocery place): an item it accepts coming
// into its volume offers the hand button, which delivers the newest such item; leaving hides the button. What it
// accepts and the fields it counts in are each place's own, under the names the level data knows.
class DeliveryPoint : public engine::Component {
public:
    engine::Ref<engine::GameObject> nextTrigger;

    void OnTriggerEnter(engine::Collider& other) override;
    void OnTriggerExit(engine::Collider& other) override;
    void Entered(engine::GameObject& other);
    void Exited(engine::GameObject& other);
    void handFunc();

    engine::GameObject* storedItem() const { return storeObject_.get(); }

protected:
    // The place's own fields that a delivery reads and writes.
    struct Tally {
        const std::vector<engine::Ref<engine::GameObject>>& shown;  // the placed copies, matched by tag
        int& delivered;
        std::string& tag;  // of the item the hand button would deliver
    };
    virtual bool Accepts(const engine::GameObject& item) const = 0;
    virtual Tally tally() = 0;

private:
    engine::Ref<engine::GameObject> storeObject_;
};

}  // namespace game
