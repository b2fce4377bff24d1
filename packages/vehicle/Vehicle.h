#pragma once
#include <functional>
#include <memory>

#include "engine/core/Event.h"
#include "engine/physics/Physics.h"
#include "engine/physics/RaycastVehicle.h"
#include "engine/scene/Engine.h"

namespace packages::vehicle {

class CarDriver;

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

// Drives the car's Rigidbody as a raycast vehicle with four wheels. Inputs -1..1: `throttle` (backwards when
// negative), `steer` (right when positive), `brake` 0..1. Reads W/S/A/D and arrows too when `useKeyboard`.
class CarDriver : public engine::Component {
    DV_COMPONENT(CarDriver)
public:
    CarDriver() = default;
    CarDriver(const CarDriver& o);
    ~CarDriver() override;

    float throttle = 0, steer = 0, brake = 0;
    bool useKeyboard = false;
    float maxEngineForce = 2500.0f;
    float maxBrakeForce = 100.0f;
    float maxSteerAngle = 30.0f;  // degrees
    float wheelRadius = 0.35f;
    float suspensionRest = 0.3f;
    engine::Vector3 halfTrack{0.8f, -0.2f, 1.3f};  // wheel positions: (+-x, y, +-z) in the car's local space

    float speed() const;  // metres per second along the car's forward
    bool ready() const { return vehicle_ != nullptr; }
    // Wheel contact points after the last step (tests and the renderer).
    int wheelCount() const;
    bool wheelOnGround(int i) const;
    static void Reflect(engine::Reflector<CarDriver>& r);

    void OnEnable() override;
    void OnDisable() override;
    void FixedUpdate() override;

private:
    void Create();
    void Release();
    engine::Ref<engine::Rigidbody> body_;
    std::unique_ptr<engine::RaycastVehicle> vehicle_;
};

}  // namespace packages::vehicle
