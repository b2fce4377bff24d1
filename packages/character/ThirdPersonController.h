#pragma once
#include <string>

#include "engine/animation/Animator.h"
#include "engine/physics/Physics.h"
#include "engine/scene/Engine.h"

namespace packages::character {

// Walks the player on the physics world. Needs a Rigidbody and a CapsuleCollider on its object (added in Awake
// when missing). Input: `stick` (the on-screen stick, x right, y forward, set by a UI stick or a bot) plus WASD and
// arrow keys; moves relative to `cameraTransform` when set, else to the world axes. The body is dynamic with
// rotation frozen, so gravity keeps it on the floor and walls stop it; while it is kinematic (a cutscene froze it)
// the controller does not move it. Sets the Animator's walk flag while moving.
class ThirdPersonController : public engine::Component {
    DV_COMPONENT(ThirdPersonController)
public:
    engine::Vector2 stick{};
    float moveSpeed = 2.5f;     // metres per second at full stick
    float turnSpeed = 720.0f;   // degrees per second towards the walking direction
    float deadZone = 0.1f;
    bool useKeyboard = true;
    std::string walkFlag = engine::Animator::kWalk;
    engine::Ref<engine::Transform> cameraTransform;
    // The on-screen controls the game shows and hides; input is read only while it is active (or unset).
    engine::Ref<engine::GameObject> playerControls;

    // The input of this frame after keys, stick and dead zone (length at most 1).
    engine::Vector2 moveInput() const;
    bool isMoving() const { return moving_; }
    bool grounded() const { return grounded_; }

    void SetStick(engine::Vector2 v) { stick = v; }
    static void Reflect(engine::Reflector<ThirdPersonController>& r);

    void Awake() override;
    void Update() override;
    void FixedUpdate() override;
    void OnDisable() override;

private:
    engine::Vector3 WorldDirection(engine::Vector2 in) const;
    engine::Ref<engine::Rigidbody> body_;
    engine::Ref<engine::CapsuleCollider> capsule_;
    engine::Ref<engine::Animator> animator_;
    engine::Vector2 input_{};
    bool moving_ = false, grounded_ = false;
};

// Follows a target from behind and above, smoothing its moves; yaw follows the target's facing when `followYaw`.
class CameraFollow : public engine::Component {
    DV_COMPONENT(CameraFollow)
public:
    engine::Ref<engine::Transform> target;
    engine::Vector3 offset{0, 2.2f, -3.5f};  // in the target's yaw frame
    engine::Vector3 lookOffset{0, 1.4f, 0};
    float smoothTime = 0.15f;
    bool followYaw = true;

    // Places the camera at once (after a teleport).
    void Snap();
    static void Reflect(engine::Reflector<CameraFollow>& r);
    void LateUpdate() override;

private:
    engine::Vector3 Wanted() const;
    engine::Vector3 velocity_{};
};

}  // namespace packages::character
