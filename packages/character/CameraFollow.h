#pragma once

#include "engine/physics/Physics.h"
#include "engine/scene/Engine.h"

namespace packages::character {

// Follows a target from behind and above, smoothing its moves. With `followYaw` the camera keeps a heading of its
// own that swings round behind the target only while the target walks away from it (within `followCone` degrees
// of the camera's view): walking sideways or toward the camera leaves the view still. Were it to follow every
// turn, a sideways push (relative to the camera) would turn the player, then the camera, then the sideways
// direction, and the player would walk in circles.
class CameraFollow : public engine::Component {
    DV_COMPONENT(CameraFollow)
public:
    engine::Ref<engine::Transform> target;
    engine::Vector3 offset{0, 2.2f, -3.5f};  // in the target's yaw frame
    engine::Vector3 lookOffset{0, 1.4f, 0};
    float smoothTime = 0.15f;
    bool followYaw = true;
    float followCone = 35.0f;      // degrees either side of the view
    float yawFollowSpeed = 90.0f;  // degrees per second at most

    // Places the camera at once behind the target (after a teleport).
    void Snap();
    float heading() const { return yaw_; }
    static void Reflect(engine::Reflector<CameraFollow>& r);
    void LateUpdate() override;

private:
    engine::Vector3 Wanted() const;
    void FollowHeading();
    engine::Vector3 velocity_{};
    engine::Vector3 lastTarget_{};
    float yaw_ = 0;
    bool placed_ = false;
};

}  // namespace packages::character
