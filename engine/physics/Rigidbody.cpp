/*
 * Gives game code one interface to a body whether or not its Bullet counterpart exists yet.
 * OnEnable registers the component with the physics world, and disabling or destroying it
 * unregisters it. While body_ is null, velocities and forces are stored in the pending fields;
 * once it is set, the same calls go straight to Bullet. Position and rotation always go through
 * the Transform.
 */
#include "engine/physics/Rigidbody.h"

#include "engine/physics/BulletConvert.h"
#include "engine/physics/Physics.h"
#include "engine/scene/Reflection.h"

namespace engine {

using namespace physics_detail;

Rigidbody::~Rigidbody() {
    if (world_) world_->Unregister(*this);
}

void Rigidbody::Reflect(Reflector<Rigidbody>& r) {
    r.field("mass", &Rigidbody::mass)
        .field("drag", &Rigidbody::drag)
        .field("angularDrag", &Rigidbody::angularDrag)
        .field("useGravity", &Rigidbody::useGravity)
        .field("isKinematic", &Rigidbody::isKinematic)
        .field("constraints", &Rigidbody::constraints);
}

void Rigidbody::OnEnable() {
    Physics::world().Register(*this);
}
void Rigidbody::OnDisable() {
    if (world_) world_->Unregister(*this);
}
void Rigidbody::OnDestroy() {
    if (world_) world_->Unregister(*this);
}

Vector3 Rigidbody::velocity() const {
    if (body_) return FromBt(body_->getLinearVelocity());
    return hasPendingVelocity_ ? pendingVelocity_ : Vector3{};
}

void Rigidbody::SetVelocity(Vector3 v) {
    if (body_) {
        body_->setLinearVelocity(ToBt(v));
        // A zero velocity does not wake the body, so code that keeps stopping a resting body lets
        // it sleep.
        if (v.sqrMagnitude() > 0) body_->activate(true);
    } else {
        pendingVelocity_ = v;
        hasPendingVelocity_ = true;
    }
}

Vector3 Rigidbody::angularVelocity() const {
    if (body_) return FromBt(body_->getAngularVelocity()) * Mathf::Rad2Deg;
    return hasPendingAngular_ ? pendingAngular_ : Vector3{};
}

void Rigidbody::SetAngularVelocity(Vector3 degPerSecond) {
    if (body_) {
        body_->setAngularVelocity(ToBt(degPerSecond * Mathf::Deg2Rad));
        body_->activate(true);
    } else {
        // Stored in degrees, as given, so the getter returns it unconverted; only the Bullet body
        // works in radians (180 degrees become about 3.14).
        pendingAngular_ = degPerSecond;
        hasPendingAngular_ = true;
    }
}

// Kinematic bodies ignore forces, and nothing is kept for later. Before the body exists, the four
// modes fold into two sums by multiplying the mass-independent ones by the current mass: with mass
// 2, an Acceleration of 3 adds 6 to pendingForce_.
void Rigidbody::AddForce(Vector3 force, ForceMode mode) {
    if (isKinematic) return;
    if (!body_) {
        // kept until the body joins the world
        if (mode == ForceMode::Force)
            pendingForce_ += force;
        else if (mode == ForceMode::Acceleration)
            pendingForce_ += force * mass;
        else if (mode == ForceMode::Impulse)
            pendingImpulse_ += force;
        else
            pendingImpulse_ += force * mass;
        return;
    }
    // Bullet does not integrate forces on a sleeping body, and applying one does not wake it.
    body_->activate(true);
    switch (mode) {
        case ForceMode::Force:
            body_->applyCentralForce(ToBt(force));
            break;
        case ForceMode::Acceleration:
            body_->applyCentralForce(ToBt(force * mass));
            break;
        case ForceMode::Impulse:
            body_->applyCentralImpulse(ToBt(force));
            break;
        case ForceMode::VelocityChange:
            body_->setLinearVelocity(body_->getLinearVelocity() + ToBt(force));
            break;
    }
}

Vector3 Rigidbody::position() const {
    return transform().position();
}
Quaternion Rigidbody::rotation() const {
    return transform().rotation();
}

// Only the Transform changes here; the Bullet body follows when the world next steps.
void Rigidbody::MovePosition(Vector3 p) {
    transform().SetPosition(p);
}
void Rigidbody::MoveRotation(Quaternion q) {
    transform().SetRotation(q);
}

// Also false when there is no Bullet body, so false does not prove that the body is being
// simulated.
bool Rigidbody::IsSleeping() const {
    return body_ && !body_->isActive();
}
void Rigidbody::WakeUp() {
    if (body_) body_->activate(true);
}

}  // namespace engine
