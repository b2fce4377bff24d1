/*
 * Moves a camera after its target once per LateUpdate. FollowHeading updates yaw_, Wanted turns
 * that heading and the offset into a position, and SmoothDamp eases toward it with velocity_
 * carried between frames. Snap sets the same state in one step.
 */
#include "packages/character/CameraFollow.h"

#include <cmath>

#include "engine/scene/Reflection.h"

namespace packages::character {

using namespace engine;

void CameraFollow::Reflect(Reflector<CameraFollow>& r) {
    r.field("target", &CameraFollow::target)
        .field("offset", &CameraFollow::offset)
        .field("lookOffset", &CameraFollow::lookOffset)
        .field("smoothTime", &CameraFollow::smoothTime)
        .field("followYaw", &CameraFollow::followYaw)
        .field("followCone", &CameraFollow::followCone)
        .field("yawFollowSpeed", &CameraFollow::yawFollowSpeed)
        .method("Snap", &CameraFollow::Snap);
}

Vector3 CameraFollow::Wanted() const {
    // Not checked for null here; callers test the target first.
    Transform* t = target.get();
    Quaternion yaw = followYaw ? Quaternion::Euler(0, yaw_, 0) : Quaternion::identity();
    return t->position() + yaw * offset;
}

void CameraFollow::FollowHeading() {
    Transform* t = target.get();
    const Vector3 at = t->position();
    // The first call has no earlier position to measure a move from, so it only takes over the
    // target's heading.
    if (!placed_) {
        yaw_ = t->eulerAngles().y;
        lastTarget_ = at;
        placed_ = true;
        return;
    }
    Vector3 moved = at - lastTarget_;
    lastTarget_ = at;
    moved.y = 0;
    const float dt = Time::deltaTime();
    if (dt <= 0 || moved.magnitude() < 0.2f * dt) return;  // standing (or barely drifting): keep the view
    const float walkYaw = std::atan2(moved.x, moved.z) * Mathf::Rad2Deg;
    // With yaw_ at 0 and a cone of 35, walking toward 30 degrees turns the view and walking toward
    // 90 does not.
    if (std::fabs(Mathf::DeltaAngle(yaw_, walkYaw)) > followCone) return;
    const float step = Mathf::DeltaAngle(yaw_, t->eulerAngles().y);
    const float most = yawFollowSpeed * dt;
    // At 90 degrees per second and a 0.02 s frame, the turn is at most 1.8 degrees.
    yaw_ = Mathf::Repeat(yaw_ + Mathf::Clamp(step, -most, most), 360.0f);
}

void CameraFollow::Snap() {
    if (!target) return;
    // Leftover speed would make the next SmoothDamp drift away from the new place.
    velocity_ = {};
    yaw_ = target->eulerAngles().y;
    lastTarget_ = target->position();
    placed_ = true;
    transform().SetPosition(Wanted());
    transform().LookAt(target->position() + lookOffset);
}

void CameraFollow::LateUpdate() {
    if (!target) return;
    if (followYaw) FollowHeading();
    Vector3 pos = Vector3::SmoothDamp(transform().position(), Wanted(), velocity_, smoothTime, Time::deltaTime());
    transform().SetPosition(pos);
    transform().LookAt(target->position() + lookOffset);
}

}  // namespace packages::character
