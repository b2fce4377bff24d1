#pragma once
#include "engine/animation/Animator.h"
#include "engine/scene/Component.h"
#include "engine/scene/Transform.h"

namespace engine {
class Rigidbody;
}

namespace game {

// Binds the hands (and the gaze) to scene targets during the animation's IK pass.
class InverseKinematics : public engine::Component {
    DV_COMPONENT(InverseKinematics)
public:
    engine::Ref<engine::Animator> animator;
    bool ikActive = false;
    engine::Ref<engine::Transform> rightHandObj, leftHandObj, lookObj;
    bool rightHandBool = false, leftHandBool = false;

    void Start() override;
    void OnAnimatorIK(int layerIndex) override;

    static void Reflect(engine::Reflector<InverseKinematics>& r);
};

// Plants the feet on uneven floor and lowers the pelvis so the lower foot reaches the ground.
class FeetIKPlacementHandler : public engine::Component {
    DV_COMPONENT(FeetIKPlacementHandler)
public:
    engine::Ref<engine::Animator> anim;
    int IKTerrain = ~0;
    float IKSpeed = 0;
    float pelvisAdjustmentSpeed = 0;
    float heightFromTheGroundPos = 1.5f;
    float raycastDownDistance = 0.5f;
    float pelvisOffset = 0;
    engine::Vector3 leftFootPos{}, rightFootPos{};
    engine::Vector3 leftFootIKPos{}, rightFootIKPos{};
    engine::Quaternion leftFootIKRotation{0, 0, 0, 0}, rightFootIKRotation{0, 0, 0, 0};
    float lastLeftFootY = 0, lastRightFootY = 0;
    float lastPelvisY = 0;

    void Start() override;
    void FixedUpdate() override;
    void OnAnimatorIK(int layerIndex) override;

    static void Reflect(engine::Reflector<FeetIKPlacementHandler>& r);

private:
    void FootRay(engine::HumanBodyBones bone, engine::Vector3& origin, engine::Vector3& target,
                 engine::Quaternion& rotation);
    void PlaceFoot(engine::AvatarIKGoal goal, engine::Vector3 target, engine::Quaternion rotation, float& lastY);
    void MovePelvis();
};

// Lifts the body while a step is right in front of the feet, so the character walks up stairs. A step is what the
// lower ray meets and the upper ray, at the step height, does not: a wall meets both and lifts nothing.
class ClimbStairs : public engine::Component {
    DV_COMPONENT(ClimbStairs)
public:
    engine::Ref<engine::Rigidbody> rigidBody;
    engine::Ref<engine::GameObject> stepRayUpper, stepRayLower;
    float stepHeight = 0.3f;
    float stepSmooth = 2.0f;  // no behaviour
    float rayRange = 0;

    void Awake() override;
    void FixedUpdate() override;

    static void Reflect(engine::Reflector<ClimbStairs>& r);
};

// Spins its object about its own vertical axis, 90 degrees a second.
class AutoRotateScript : public engine::Component {
    DV_COMPONENT(AutoRotateScript)
public:
    void Update() override;
};

}  // namespace game
