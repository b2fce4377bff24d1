#pragma once

#include <memory>

#include "engine/physics/Physics.h"
#include "engine/physics/RaycastVehicle.h"
#include "engine/scene/Engine.h"

namespace packages::vehicle {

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
