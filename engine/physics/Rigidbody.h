#pragma once
#include <vector>

#include "engine/core/Quaternion.h"
#include "engine/scene/Component.h"

class btRigidBody;
class btCompoundShape;

namespace engine {

class Collider;
class PhysicsWorld;

// Axes a body may not move or turn about (bit flags, combine with |).
struct RigidbodyConstraints {
    static constexpr int None = 0;
    static constexpr int FreezePositionX = 2;
    static constexpr int FreezePositionY = 4;
    static constexpr int FreezePositionZ = 8;
    static constexpr int FreezeRotationX = 16;
    static constexpr int FreezeRotationY = 32;
    static constexpr int FreezeRotationZ = 64;
    static constexpr int FreezePosition = 14;
    static constexpr int FreezeRotation = 112;
    static constexpr int FreezeAll = 126;
};

enum class ForceMode { Force, Impulse, VelocityChange, Acceleration };

// A body moved by the physics world. Its shape is the compound of the non-trigger colliders on its object and its
// children. Dynamic bodies write their placement back to the Transform after each step; a kinematic body (and a
// dynamic one whose Transform was moved by code) is placed from its Transform before each step.
// Fields may be changed at any time; the world applies them before the next step.
class Rigidbody : public Component {
    DV_COMPONENT(Rigidbody)
public:
    Rigidbody() = default;
    Rigidbody(const Rigidbody& o)
        : Component(o),
          mass(o.mass),
          drag(o.drag),
          angularDrag(o.angularDrag),
          useGravity(o.useGravity),
          isKinematic(o.isKinematic),
          constraints(o.constraints) {}
    ~Rigidbody() override;
    static void Reflect(Reflector<Rigidbody>& r);

    float mass = 1.0f;
    float drag = 0.0f;
    float angularDrag = 0.05f;
    bool useGravity = true;
    bool isKinematic = false;
    int constraints = RigidbodyConstraints::None;

    Vector3 velocity() const;
    void SetVelocity(Vector3 v);
    Vector3 angularVelocity() const;  // degrees per second about each axis
    void SetAngularVelocity(Vector3 degPerSecond);
    void AddForce(Vector3 force, ForceMode mode = ForceMode::Force);
    // Where the body is now (its Transform's world placement).
    Vector3 position() const;
    Quaternion rotation() const;
    // Moves the body there: a kinematic body sweeps there during the next step, pushing dynamic bodies;
    // a dynamic one is placed there before the next step and keeps its velocity.
    void MovePosition(Vector3 p);
    void MoveRotation(Quaternion q);
    bool IsSleeping() const;
    void WakeUp();

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    friend class PhysicsWorld;
    friend class RaycastVehicle;
    // The Bullet body while the component is in a world (stable until it leaves).
    btRigidBody* bulletBody() const { return body_; }
    friend class Collider;
    PhysicsWorld* world_ = nullptr;
    btRigidBody* body_ = nullptr;
    btCompoundShape* compound_ = nullptr;
    std::vector<Collider*> colliders_;
    bool shapeDirty_ = true;
    // applied state, to notice field changes
    bool appliedKinematic_ = false, appliedGravity_ = true;
    float appliedMass_ = -1, appliedDrag_ = -1, appliedAngularDrag_ = -1;
    int appliedConstraints_ = -1;
    // where the world last put the Transform, to notice moves by code
    Vector3 writtenPos_{};
    Quaternion writtenRot_{};
    bool written_ = false;
    // wishes made before the body exists
    Vector3 pendingVelocity_{}, pendingAngular_{}, pendingForce_{}, pendingImpulse_{};
    bool hasPendingVelocity_ = false, hasPendingAngular_ = false;
    bool hasMoveTarget_ = false, hasRotateTarget_ = false;
    Vector3 moveTarget_{};
    Quaternion rotateTarget_{};
};

}  // namespace engine
