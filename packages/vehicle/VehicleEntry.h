#pragma once

#include <functional>

#include "engine/core/Event.h"
#include "engine/physics/Physics.h"
#include "engine/scene/Engine.h"

namespace packages::vehicle {

// Getting in and out of the car. The player may enter only while `canEnter` holds (unset: never) and stands
// within `entryDistance` of the car. Entering hides the player object, switches on the car's driver and raises
// `onEnter`; leaving puts the player beside the driver's door, shows it and raises `onExit`. The F key toggles.
class VehicleEntry : public engine::Component {
    DV_COMPONENT(VehicleEntry)
public:
    engine::Ref<engine::GameObject> player;
    float entryDistance = 3.0f;
    engine::Vector3 exitOffset{-1.5f, 0, 0};  // in the car's local space
    std::function<bool()> canEnter;
    engine::Event<> onEnter;
    engine::Event<> onExit;

    bool inside() const { return inside_; }
    bool playerInRange() const;
    // False (logged) when entry is not allowed now.
    bool TryEnter();
    void Exit();
    static void Reflect(engine::Reflector<VehicleEntry>& r);

    void Update() override;

private:
    bool inside_ = false;
};

}  // namespace packages::vehicle
