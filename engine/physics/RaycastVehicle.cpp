/*
 * Drives a Rigidbody as a car through Bullet's btRaycastVehicle. Create builds a ray caster and a
 * vehicle around the existing Bullet body and hands the vehicle to the physics world as an action,
 * so the world's steps cast the wheel rays and push the body. Wheels are addressed by the order in
 * which AddWheel added them, from 0. The Bullet body is borrowed; the ray caster and vehicle are
 * owned here.
 */
#include "engine/physics/RaycastVehicle.h"

#include <BulletDynamics/Vehicle/btRaycastVehicle.h>
#include <btBulletDynamicsCommon.h>

#include "engine/physics/BulletConvert.h"
#include "engine/physics/Physics.h"

namespace engine {

namespace {
// Wheel rays that skip the car's own body and trigger volumes and stand on fixed shapes as well as on bodies.
class WheelRaycaster : public btVehicleRaycaster {
public:
    WheelRaycaster(btCollisionWorld* w, const btCollisionObject* self) : world_(w), self_(self) {}
    void* castRay(const btVector3& from, const btVector3& to, btVehicleRaycasterResult& result) override {
        struct Callback : btCollisionWorld::ClosestRayResultCallback {
            const btCollisionObject* self;
            Callback(const btVector3& a, const btVector3& b, const btCollisionObject* s)
                : ClosestRayResultCallback(a, b), self(s) {}
            // An object rejected here cannot become the closest hit, so a ray that starts inside
            // the chassis passes through it to the ground.
            bool needsCollision(btBroadphaseProxy* proxy) const override {
                auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
                if (o == self || !o->hasContactResponse()) return false;
                return ClosestRayResultCallback::needsCollision(proxy);
            }
        } cb(from, to, self_);
        world_->rayTest(from, to, cb);
        if (!cb.hasHit()) return nullptr;
        result.m_hitPointInWorld = cb.m_hitPointWorld;
        result.m_hitNormalInWorld = cb.m_hitNormalWorld.normalized();
        // Bullet turns this fraction into a spring length: a default wheel's ray is 0.3 + 0.35 =
        // 0.65 long, so a hit at 0.8 lies 0.52 down and leaves 0.17 after the radius.
        result.m_distFraction = cb.m_closestHitFraction;
        return const_cast<btCollisionObject*>(cb.m_collisionObject);
    }

private:
    btCollisionWorld* world_;
    const btCollisionObject* self_;
};
}  // namespace

struct RaycastVehicle::Parts {
    btRigidBody* body = nullptr;
    btRaycastVehicle::btVehicleTuning tuning;
    // Declared before vehicle so that it is destroyed after it: the vehicle keeps a raw pointer to
    // it.
    std::unique_ptr<WheelRaycaster> raycaster;
    std::unique_ptr<btRaycastVehicle> vehicle;
};

RaycastVehicle::RaycastVehicle(std::unique_ptr<Parts> parts) : parts_(std::move(parts)) {}

std::unique_ptr<RaycastVehicle> RaycastVehicle::Create(Rigidbody& body) {
    btRigidBody* bt = body.bulletBody();
    if (!bt) return nullptr;
    auto& world = Physics::world();
    auto parts = std::make_unique<Parts>();
    parts->body = bt;
    parts->raycaster = std::make_unique<WheelRaycaster>(world.bulletWorld(), bt);
    parts->vehicle = std::make_unique<btRaycastVehicle>(parts->tuning, bt, parts->raycaster.get());
    // Bullet's engine, steering and brake setters do not wake a body, so a parked car that fell
    // asleep would ignore them.
    bt->setActivationState(DISABLE_DEACTIVATION);
    parts->vehicle->setCoordinateSystem(0, 1, 2);
    world.AddAction(body, parts->vehicle.get());
    return std::unique_ptr<RaycastVehicle>(new RaycastVehicle(std::move(parts)));
}

// Takes the action out of the world before parts_ is freed, or the world would step a dead
// vehicle.
RaycastVehicle::~RaycastVehicle() {
    if (Engine::hasCurrent())
        if (auto* w = Physics::worldIfAny()) w->RemoveAction(parts_->vehicle.get());
}

void RaycastVehicle::AddWheel(const Wheel& wheel) {
    // These must match the axis indices given to setCoordinateSystem (x right, y up, z forward).
    // Up (0, 1, 0) cross this axle gives (0, 0, 1), so wheels roll along +z.
    const btVector3 down(0, -1, 0), axle(-1, 0, 0);
    auto& w = parts_->vehicle->addWheel(physics_detail::ToBt(wheel.connection), down, axle, wheel.suspensionRest,
                                        wheel.radius, parts_->tuning, wheel.front);
    w.m_suspensionStiffness = wheel.suspensionStiffness;
    w.m_wheelsDampingRelaxation = wheel.dampingRelaxation;
    w.m_wheelsDampingCompression = wheel.dampingCompression;
    w.m_frictionSlip = wheel.frictionSlip;
    w.m_rollInfluence = wheel.rollInfluence;
}

int RaycastVehicle::wheelCount() const {
    return parts_->vehicle->getNumWheels();
}

bool RaycastVehicle::wheelOnGround(int i) const {
    if (i < 0 || i >= wheelCount()) return false;
    return parts_->vehicle->getWheelInfo(i).m_raycastInfo.m_isInContact;
}

// The index must be from 0 to wheelCount() - 1. As with engine force and brake, the value holds
// across steps until set again.
void RaycastVehicle::SetSteering(int wheel, float radians) {
    parts_->vehicle->setSteeringValue(radians, wheel);
}
void RaycastVehicle::ApplyEngineForce(int wheel, float force) {
    parts_->vehicle->applyEngineForce(force, wheel);
}
void RaycastVehicle::SetBrake(int wheel, float force) {
    parts_->vehicle->setBrake(force, wheel);
}

bool RaycastVehicle::IsOn(const Rigidbody& body) const {
    return body.bulletBody() == parts_->body;
}

}  // namespace engine
