#pragma once

#include <string>

#include "engine/animation/Animator.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Physics.h"
#include "engine/scene/Engine.h"

namespace packages::character {

class OnScreenStick;

// Walks the player on the physics world. Needs a Rigidbody and a CapsuleCollider on its object (added in Awake
// when missing). Input: `stick` (x right, y forward, written by the on-screen stick or set directly) plus WASD and
// arrow keys, which push the same way the stick does (A and D step sideways, they do not turn); moves relative
// to `cameraTransform` when set, else to the world axes. The body is dynamic with rotation frozen, so gravity keeps
// it on the floor and walls stop it; while it is kinematic (a cutscene froze it) the controller does not move it. Sets
// the Animator's walk flag while moving.
class ThirdPersonController : public engine::Component {
    DV_COMPONENT(ThirdPersonController)
public:
    engine::Vector2 stick{};
    float moveSpeed = 2.5f;    // metres per second at full stick
    float turnSpeed = 720.0f;  // degrees per second towards the walking direction
    float deadZone = 0.1f;
    bool useKeyboard = true;
    std::string walkFlag = engine::Animator::kWalk;
    engine::Ref<engine::Transform> cameraTransform;
    // The on-screen controls the game shows and hides; input is read only while it is active (or unset).
    engine::Ref<engine::GameObject> playerControls;
    // Read before `stick` each frame, so that the stick's touch of this frame moves the player in this frame.
    engine::Ref<OnScreenStick> onScreenStick;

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

}  // namespace packages::character
