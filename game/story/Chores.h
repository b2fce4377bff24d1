#pragma once
#include <string>
#include <vector>

#include "engine/audio/AudioSource.h"
#include "engine/core/Event.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"

namespace engine {
class Collider;
}

namespace game {

class VaccumCleanerScript;

// One dirt spot (on a child of the spot): with the vacuum in its volume, the hand button starts a short cleaning.
class DirtScript : public engine::Component {
    DV_COMPONENT(DirtScript)
public:
    engine::Ref<engine::GameObject> VCam;
    engine::Ref<engine::GameObject> playerPosition;
    engine::Ref<engine::GameObject> nextTrigger;  // no behaviour here; the vacuum shows the next step
    engine::Ref<engine::AudioSource> VacuumSound;
    float duration = 0;
    int DirtCounter = 0;  // no behaviour here; the vacuum counts
    engine::Ref<VaccumCleanerScript> vacuumScript;
    engine::Event<> endFunc;

    void OnTriggerEnter(engine::Collider& other) override;
    void OnTriggerExit(engine::Collider& other) override;
    void Entered(engine::GameObject& other);
    void Exited(engine::GameObject& other);

    void DirtClean();
    void setFalse();
    void finishCleaning();

    static void Reflect(engine::Reflector<DirtScript>& r);

private:
    bool cleaning_ = false;
};

// The vacuum cleaner: counts the spots still to clean and moves the chain on after the last.
class VaccumCleanerScript : public engine::Component {
    DV_COMPONENT(VaccumCleanerScript)
public:
    int DirtCounter = 0;
    engine::Ref<engine::GameObject> nextTrigger;
    engine::Ref<engine::AudioSource> DirtCleanSound;

    void DecreaseCounter();

    static void Reflect(engine::Reflector<VaccumCleanerScript>& r);
};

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
