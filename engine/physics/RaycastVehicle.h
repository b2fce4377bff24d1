#pragma once
#include <memory>

#include "engine/core/Vector3.h"

namespace engine {

class Rigidbody;

// A vehicle whose wheels are rays cast down from the body each fixed step: springs and tyre friction push the
// Rigidbody. The engine's way for packages to drive a car without seeing the physics library underneath.
class RaycastVehicle {
public:
    struct Wheel {
        Vector3 connection;  // where the suspension meets the body, in the body's local space
        bool front = false;
        float radius = 0.35f;
        float suspensionRest = 0.3f;
        float suspensionStiffness = 20;
        float dampingRelaxation = 2.3f;
        float dampingCompression = 4.4f;
        float frictionSlip = 1000;
        float rollInfluence = 0.1f;
    };

    // Null while the body is not in a physics world yet (its object inactive, or no world).
    static std::unique_ptr<RaycastVehicle> Create(Rigidbody& body);
    ~RaycastVehicle();  // leaves the world
    RaycastVehicle(const RaycastVehicle&) = delete;
    RaycastVehicle& operator=(const RaycastVehicle&) = delete;

    // Wheels point down along the body's -y and turn about its x axis.
    void AddWheel(const Wheel& wheel);
    int wheelCount() const;
    bool wheelOnGround(int i) const;  // after the last step
    void SetSteering(int wheel, float radians);
    void ApplyEngineForce(int wheel, float force);
    void SetBrake(int wheel, float force);
    // False once the body has left its world or come back as a new one: the vehicle is then to be made again.
    bool IsOn(const Rigidbody& body) const;

private:
    struct Parts;
    explicit RaycastVehicle(std::unique_ptr<Parts> parts);
    std::unique_ptr<Parts> parts_;
};

}  // namespace engine
