#pragma once

#include "engine/animation/Animator.h"
#include "engine/scene/Component.h"

namespace game {

// Plants the feet on uneven floor and lowers the pelvis so the lower foot reaches the ground; not while
// lying or sitting.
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

}  // namespace game
