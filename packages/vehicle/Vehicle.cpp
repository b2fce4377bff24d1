/*
 * Lets the player get in and out of a car and drives that car through Bullet's raycast vehicle.
 * VehicleEntry decides who may enter and hands control over by setting the CarDriver's keyboard
 * flag and brake on the same object. CarDriver builds a btRaycastVehicle on the Rigidbody's Bullet
 * body, registers it with the physics world and feeds it inputs each fixed step. The world and the
 * vehicle work with raw pointers, so the vehicle must be unregistered before it is destroyed and
 * rebuilt when the body changes.
 */
#include "packages/vehicle/Vehicle.h"

#include <BulletDynamics/Vehicle/btRaycastVehicle.h>
#include <btBulletDynamicsCommon.h>

#include <cmath>

#include "engine/core/Debug.h"
#include "engine/input/Input.h"

namespace packages::vehicle {

using namespace engine;

// ------------------------------------------------------------------------------------------------ entry

void VehicleEntry::Reflect(Reflector<VehicleEntry>& r) {
    r.field("player", &VehicleEntry::player)
        .field("entryDistance", &VehicleEntry::entryDistance)
        .field("exitOffset", &VehicleEntry::exitOffset)
        .method("TryEnter", &VehicleEntry::TryEnter)
        .method("Exit", &VehicleEntry::Exit);
}

bool VehicleEntry::playerInRange() const {
    GameObject* p = player.get();
    // The player object is inactive while inside the car, so this is false then; leaving does not
    // depend on it.
    if (!p || !p->activeInHierarchy()) return false;
    Vector3 d = p->transform().position() - transform().position();
    // Height is ignored. A player 2 m away along both x and z is about 2.83 m off and within the
    // default 3 m, whatever the height difference; the limit itself counts as in range.
    d.y = 0;
    return d.magnitude() <= entryDistance;
}

bool VehicleEntry::TryEnter() {
    // Already inside counts as success, without raising onEnter a second time.
    if (inside_) return true;
    if (!player) {
        Debug::LogWarning("Car: no player is set, nobody can get in");
        return false;
    }
    // Asked before the distance check, so the callback also runs for a player who is too far away
    // when TryEnter is called directly.
    if (!canEnter || !canEnter()) {
        Debug::Log("Car: locked, the key is needed to get in");
        return false;
    }
    if (!playerInRange()) {
        Debug::Log("Car: too far away to get in");
        return false;
    }
    // Set before the event, so handlers of onEnter already see the player as inside.
    inside_ = true;
    player->SetActive(false);
    if (auto* d = GetComponent<CarDriver>()) {
        d->useKeyboard = true;
        d->brake = 0;
    }
    onEnter.Invoke();
    return true;
}

void VehicleEntry::Exit() {
    if (!inside_) return;
    inside_ = false;
    if (auto* d = GetComponent<CarDriver>()) {
        d->useKeyboard = false;
        d->throttle = d->steer = 0;
        // The brake stays on until the next TryEnter clears it, so the empty car is held in place.
        d->brake = 1;
    }
    if (GameObject* p = player.get()) {
        // The player is placed before being shown. The offset is in car space, so it turns with
        // the car; only the heading is taken over, which keeps the player upright when the car is
        // tilted.
        p->transform().SetPosition(transform().TransformPoint(exitOffset));
        p->transform().SetRotation(Quaternion::Euler(0, transform().eulerAngles().y, 0));
        p->SetActive(true);
    }
    onExit.Invoke();
}

void VehicleEntry::Update() {
    if (!Input::GetKeyDown(KeyCode::F)) return;
    // Range is tested first so that pressing F away from the car does nothing and logs nothing.
    if (inside_) Exit();
    else if (playerInRange()) TryEnter();
}

// ------------------------------------------------------------------------------------------------ driving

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
            // Filters while the ray is traced, not afterwards: if the car's own body were the
            // closest hit, it would hide the ground behind it. The base check still applies the
            // collision groups.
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
        // The fraction runs from 0 at the start of the ray to 1 at its end; Bullet derives the
        // suspension length from it.
        result.m_distFraction = cb.m_closestHitFraction;
        // Bullet takes a non-null pointer as ground contact and null as a wheel in the air.
        return const_cast<btCollisionObject*>(cb.m_collisionObject);
    }

private:
    btCollisionWorld* world_;
    const btCollisionObject* self_;
};
}  // namespace

// Only the settings are copied; the copy has no vehicle until its own Create runs.
CarDriver::CarDriver(const CarDriver& o)
    : Component(o), throttle(o.throttle), steer(o.steer), brake(o.brake), useKeyboard(o.useKeyboard),
      maxEngineForce(o.maxEngineForce), maxBrakeForce(o.maxBrakeForce), maxSteerAngle(o.maxSteerAngle),
      wheelRadius(o.wheelRadius), suspensionRest(o.suspensionRest), halfTrack(o.halfTrack) {}

// The world must drop its pointer before the vehicle is freed. This is skipped when the engine or
// the physics world is already gone, as at shutdown.
CarDriver::~CarDriver() {
    if (vehicle_ && Engine::hasCurrent())
        if (auto* w = Physics::worldIfAny()) w->RemoveAction(vehicle_.get());
}

void CarDriver::Reflect(Reflector<CarDriver>& r) {
    r.field("throttle", &CarDriver::throttle)
        .field("steer", &CarDriver::steer)
        .field("brake", &CarDriver::brake)
        .field("useKeyboard", &CarDriver::useKeyboard)
        .field("maxEngineForce", &CarDriver::maxEngineForce)
        .field("maxBrakeForce", &CarDriver::maxBrakeForce)
        .field("maxSteerAngle", &CarDriver::maxSteerAngle)
        .field("wheelRadius", &CarDriver::wheelRadius)
        .field("suspensionRest", &CarDriver::suspensionRest)
        .field("halfTrack", &CarDriver::halfTrack);
}

void CarDriver::OnEnable() { Create(); }
void CarDriver::OnDisable() { Release(); }

void CarDriver::Create() {
    Release();
    auto* rb = GetComponent<Rigidbody>();
    body_ = rb;
    if (!rb || !rb->bulletBody()) return;  // tried again each fixed step
    auto& world = Physics::world();
    // The vehicle keeps only a raw pointer to the raycaster, so this member has to live as long as
    // the vehicle does.
    raycaster_ = std::make_shared<WheelRaycaster>(world.bulletWorld(), rb->bulletBody());
    btRaycastVehicle::btVehicleTuning tuning;
    vehicle_ = std::make_shared<btRaycastVehicle>(tuning, rb->bulletBody(), raycaster_.get());
    // Bullet puts resting bodies to sleep, and engine force does not wake them, so a parked car
    // would ignore the throttle.
    rb->bulletBody()->setActivationState(DISABLE_DEACTIVATION);
    // Axis indices for right, up and forward: x, y and z.
    vehicle_->setCoordinateSystem(0, 1, 2);
    const btVector3 down(0, -1, 0), axle(-1, 0, 0);
    for (int i = 0; i < 4; ++i) {
        bool front = i < 2;
        float x = (i % 2 == 0) ? -halfTrack.x : halfTrack.x;
        float z = front ? halfTrack.z : -halfTrack.z;
        // The reference points into the vehicle's wheel array, which may move when the next wheel
        // is added, so it is used only within this pass. Even indices are on the left, and the
        // first two wheels are the front ones.
        auto& w = vehicle_->addWheel(btVector3(x, halfTrack.y, z), down, axle, suspensionRest, wheelRadius, tuning, front);
        w.m_suspensionStiffness = 20;
        w.m_wheelsDampingRelaxation = 2.3;
        w.m_wheelsDampingCompression = 4.4;
        // Grip before skidding grows with this value, so a high one makes the wheels hold firmly.
        w.m_frictionSlip = 1000;
        // Scales down how much side forces tip the car, which makes it less likely to roll over in
        // turns.
        w.m_rollInfluence = 0.1;
    }
    world.AddAction(*rb, vehicle_.get());
    bodyUsed_ = rb->bulletBody();
}

void CarDriver::Release() {
    if (vehicle_ && Engine::hasCurrent())
        if (auto* w = Physics::worldIfAny()) w->RemoveAction(vehicle_.get());
    vehicle_.reset();
    raycaster_.reset();
    bodyUsed_ = nullptr;
}

void CarDriver::FixedUpdate() {
    Rigidbody* rb = body_.get();
    // A Rigidbody can get a different Bullet body while the component lives on. The vehicle still
    // points to the old one, so it is rebuilt when the two differ.
    if (!rb || !rb->bulletBody() || rb->bulletBody() != bodyUsed_) {
        Create();
        rb = body_.get();
        if (!vehicle_) return;
    }
    float t = throttle, s = steer, b = brake;
    // A held key replaces the field's value for this step only; with opposite keys held, S beats W
    // and A beats D.
    if (useKeyboard) {
        if (Input::GetKey(KeyCode::W) || Input::GetKey(KeyCode::UpArrow)) t = 1;
        if (Input::GetKey(KeyCode::S) || Input::GetKey(KeyCode::DownArrow)) t = -1;
        if (Input::GetKey(KeyCode::D) || Input::GetKey(KeyCode::RightArrow)) s = 1;
        if (Input::GetKey(KeyCode::A) || Input::GetKey(KeyCode::LeftArrow)) s = -1;
        if (Input::GetKey(KeyCode::Space)) b = 1;
    }
    // NaN passes through a clamp, so non-finite values are set to 0 first.
    t = Mathf::Clamp(std::isfinite(t) ? t : 0.0f, -1.0f, 1.0f);
    s = Mathf::Clamp(std::isfinite(s) ? s : 0.0f, -1.0f, 1.0f);
    b = Mathf::Clamp(std::isfinite(b) ? b : 0.0f, 0.0f, 1.0f);
    // a positive steer turns right: in this left-handed frame that is a positive turn about +y
    float angle = s * maxSteerAngle * Mathf::Deg2Rad;
    // Steering goes to the front wheels and engine force to the rear ones. Throttle 0.5 with the
    // default 2500 gives each rear wheel 1250.
    for (int i = 0; i < vehicle_->getNumWheels(); ++i) {
        bool front = i < 2;
        vehicle_->setSteeringValue(front ? angle : 0, i);
        vehicle_->applyEngineForce(front ? 0 : t * maxEngineForce, i);
        vehicle_->setBrake(b * maxBrakeForce, i);
    }
}

float CarDriver::speed() const {
    Rigidbody* rb = body_.get();
    if (!rb) return 0;
    return Vector3::Dot(rb->velocity(), transform().forward());
}

int CarDriver::wheelCount() const { return vehicle_ ? vehicle_->getNumWheels() : 0; }

bool CarDriver::wheelOnGround(int i) const {
    // Bullet only asserts on a bad wheel index, so the range is checked here.
    if (!vehicle_ || i < 0 || i >= vehicle_->getNumWheels()) return false;
    return vehicle_->getWheelInfo(i).m_raycastInfo.m_isInContact;
}

}  // namespace packages::vehicle
