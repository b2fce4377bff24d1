/*
 * Turns throttle, steer and brake values into wheel forces on a RaycastVehicle built on the
 * object's Rigidbody. OnEnable builds the vehicle and OnDisable drops it. FixedUpdate rebuilds it
 * when it is missing or no longer on the current body, then sends the inputs to the wheels. The
 * front pair steers, the rear pair drives and all four brake.
 */
#include "packages/vehicle/CarDriver.h"

#include <cmath>

#include "engine/input/Input.h"
#include "engine/scene/Reflection.h"

namespace packages::vehicle {

using namespace engine;

// Copies the settings only. The body reference and the vehicle stay empty, so the copy builds its
// own vehicle and never shares one with the original.
CarDriver::CarDriver(const CarDriver& o)
    : Component(o),
      throttle(o.throttle),
      steer(o.steer),
      brake(o.brake),
      useKeyboard(o.useKeyboard),
      maxEngineForce(o.maxEngineForce),
      maxBrakeForce(o.maxBrakeForce),
      maxSteerAngle(o.maxSteerAngle),
      wheelRadius(o.wheelRadius),
      suspensionRest(o.suspensionRest),
      halfTrack(o.halfTrack) {}

CarDriver::~CarDriver() = default;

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

void CarDriver::OnEnable() {
    Create();
}

void CarDriver::OnDisable() {
    Release();
}

void CarDriver::Create() {
    Release();
    auto* rb = GetComponent<Rigidbody>();
    body_ = rb;
    if (!rb) return;
    vehicle_ = RaycastVehicle::Create(*rb);
    if (!vehicle_) return;  // tried again each fixed step
    // Wheels 0 and 1 are front left and right, 2 and 3 rear left and right; FixedUpdate relies on
    // this order. With the default halfTrack, wheel 2 sits at (-0.8, -0.2, -1.3). Size and
    // position are read only here, so later changes wait for the next rebuild.
    for (int i = 0; i < 4; ++i) {
        RaycastVehicle::Wheel w;
        w.front = i < 2;
        float x = (i % 2 == 0) ? -halfTrack.x : halfTrack.x;
        float z = w.front ? halfTrack.z : -halfTrack.z;
        w.connection = {x, halfTrack.y, z};
        w.radius = wheelRadius;
        w.suspensionRest = suspensionRest;
        vehicle_->AddWheel(w);
    }
}

void CarDriver::Release() {
    vehicle_.reset();
}

void CarDriver::FixedUpdate() {
    Rigidbody* rb = body_.get();
    if (!rb || !vehicle_ || !vehicle_->IsOn(*rb)) {
        Create();
        if (!vehicle_) return;
    }
    float t = throttle, s = steer, b = brake;
    // Keys override the fields only while held. Later lines win, so W with S reverses and D with A
    // steers left.
    if (useKeyboard) {
        if (Input::GetKey(KeyCode::W) || Input::GetKey(KeyCode::UpArrow)) t = 1;
        if (Input::GetKey(KeyCode::S) || Input::GetKey(KeyCode::DownArrow)) t = -1;
        if (Input::GetKey(KeyCode::D) || Input::GetKey(KeyCode::RightArrow)) s = 1;
        if (Input::GetKey(KeyCode::A) || Input::GetKey(KeyCode::LeftArrow)) s = -1;
        if (Input::GetKey(KeyCode::Space)) b = 1;
    }
    // Clamping does not remove a NaN, so non-finite inputs become 0 before they can reach the
    // physics body. Steer 0.5 with a 30 degree maximum then gives 15 degrees, about 0.26 radians.
    t = Mathf::Clamp(std::isfinite(t) ? t : 0.0f, -1.0f, 1.0f);
    s = Mathf::Clamp(std::isfinite(s) ? s : 0.0f, -1.0f, 1.0f);
    b = Mathf::Clamp(std::isfinite(b) ? b : 0.0f, 0.0f, 1.0f);
    // a positive steer turns right: in this left-handed frame that is a positive turn about +y
    float angle = s * maxSteerAngle * Mathf::Deg2Rad;
    for (int i = 0; i < vehicle_->wheelCount(); ++i) {
        bool front = i < 2;
        vehicle_->SetSteering(i, front ? angle : 0);
        vehicle_->ApplyEngineForce(i, front ? 0 : t * maxEngineForce);
        vehicle_->SetBrake(i, b * maxBrakeForce);
    }
}

float CarDriver::speed() const {
    Rigidbody* rb = body_.get();
    if (!rb) return 0;
    // Negative when rolling backwards; sideways sliding adds nothing.
    return Vector3::Dot(rb->velocity(), transform().forward());
}

int CarDriver::wheelCount() const {
    return vehicle_ ? vehicle_->wheelCount() : 0;
}

bool CarDriver::wheelOnGround(int i) const {
    return vehicle_ && vehicle_->wheelOnGround(i);
}

}  // namespace packages::vehicle
