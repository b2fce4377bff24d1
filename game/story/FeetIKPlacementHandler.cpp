/*
 * Fits the animated feet and pelvis to the ground. FixedUpdate casts a ray down at each foot and
 * stores a target position and rotation; OnAnimatorIK later reads them, moving the pelvis first
 * and then each foot. The last heights are kept between frames so that both ease instead of
 * jumping. A zero target means that no ground was found.
 */
#include "game/story/FeetIKPlacementHandler.h"

#include "engine/core/Mathf.h"
#include "engine/scene/Engine.h"
#include "engine/scene/Reflection.h"
#include "game/story/Platform.h"

namespace game {

using engine::AvatarIKGoal;

using engine::Vector3;

namespace {

// Compares the squared length, so a vector shorter than 0.00001 counts as zero.
bool IsZero(Vector3 v) {
    return v.x * v.x + v.y * v.y + v.z * v.z < 1e-10f;
}

}  // namespace

void FeetIKPlacementHandler::Start() {
    if (!anim) anim = GetComponent<engine::Animator>();
}

void FeetIKPlacementHandler::FootRay(engine::HumanBodyBones bone, Vector3& origin, Vector3& target,
                                     engine::Quaternion& rotation) {
    auto* a = anim.get();
    auto* foot = a ? a->GetBoneTransform(bone) : nullptr;
    if (!foot) return;
    origin = foot->position();
    // The ray starts above the body's root, not at the foot, so a lifted foot does not change its
    // reach. With the defaults 1.5 and 0.5 it is 2.0 long and ends 0.5 below the root.
    origin.y = transform().position().y + heightFromTheGroundPos;
    platform::RayHit hit;
    if (!platform::Raycast(origin, Vector3::down(), heightFromTheGroundPos + raycastDownDistance, IKTerrain, true,
                           hit)) {
        target = Vector3::zero();
        return;
    }
    target = {origin.x, hit.point.y + pelvisOffset, origin.z};
    // Turns the body's own rotation by the tilt of the ground, so the foot keeps its heading on a
    // slope.
    rotation = engine::Quaternion::FromToRotation(Vector3::up(), hit.normal) * transform().rotation();
}

void FeetIKPlacementHandler::FixedUpdate() {
    FootRay(engine::HumanBodyBones::RightFoot, rightFootPos, rightFootIKPos, rightFootIKRotation);
    FootRay(engine::HumanBodyBones::LeftFoot, leftFootPos, leftFootIKPos, leftFootIKRotation);
}

void FeetIKPlacementHandler::MovePelvis() {
    auto* a = anim.get();
    // Without both targets or an earlier height there is nothing to ease from, so this frame only
    // records the animated height. OnAnimatorIK has already checked the animator.
    if (IsZero(rightFootIKPos) || IsZero(leftFootIKPos) || lastPelvisY == 0.0f) {
        lastPelvisY = a->bodyPosition().y;
        return;
    }
    const float y = transform().position().y;
    // The lower foot decides, as the other can bend its knee: offsets of -0.2 and 0 give -0.2, and
    // three quarters of that aims the pelvis 0.15 down.
    const float total = std::min(leftFootIKPos.y - y, rightFootIKPos.y - y);
    Vector3 body = a->bodyPosition() + Vector3::up() * (total * 0.75f);
    body.y = lastPelvisY +
             (body.y - lastPelvisY) * engine::Mathf::Clamp01(pelvisAdjustmentSpeed * engine::Time::deltaTime());
    a->SetBodyPosition(body);
    lastPelvisY = a->bodyPosition().y;
}

void FeetIKPlacementHandler::PlaceFoot(AvatarIKGoal goal, Vector3 target, engine::Quaternion rotation, float& lastY) {
    auto* a = anim.get();
    a->SetIKPositionWeight(goal, 1);
    a->SetIKRotationWeight(goal, 1);
    Vector3 pos = a->GetIKPosition(goal);
    if (!IsZero(target)) {
        Vector3 local = transform().InverseTransformPoint(pos);
        const Vector3 localTarget = transform().InverseTransformPoint(target);
        // Only the ground offset is eased, in the body's local space. Adding it to the animated
        // height keeps the lift of the stride.
        lastY = lastY + (localTarget.y - lastY) * engine::Mathf::Clamp01(IKSpeed * engine::Time::deltaTime());
        local.y += lastY;
        pos = transform().TransformPoint(local);
        a->SetIKRotation(goal, rotation);
    }
    // With no ground found this writes the animated position back, so full weight leaves the foot
    // where the clip put it.
    a->SetIKPosition(goal, pos);
}

void FeetIKPlacementHandler::OnAnimatorIK(int) {
    if (!anim) return;
    // Lying or sitting, the body rests on the bed or the seat, not on the feet: planting them on whatever is under
    // them (the furniture's whole box, up to a headboard or a sofa's back) would lift the body off it. The pelvis
    // starts afresh on getting up.
    if (const std::string& clip = anim->currentClip();
        clip == engine::Animator::kSleep || clip == engine::Animator::kSit) {
        lastPelvisY = 0;
        lastLeftFootY = lastRightFootY = 0;
        return;
    }
    MovePelvis();
    PlaceFoot(AvatarIKGoal::RightFoot, rightFootIKPos, rightFootIKRotation, lastRightFootY);
    PlaceFoot(AvatarIKGoal::LeftFoot, leftFootIKPos, leftFootIKRotation, lastLeftFootY);
}

void FeetIKPlacementHandler::Reflect(engine::Reflector<FeetIKPlacementHandler>& r) {
    r.field("anim", &FeetIKPlacementHandler::anim)
        .field("IKTerrain", &FeetIKPlacementHandler::IKTerrain)
        .field("IKSpeed", &FeetIKPlacementHandler::IKSpeed)
        .field("pelvisAdjustmentSpeed", &FeetIKPlacementHandler::pelvisAdjustmentSpeed)
        .field("heightFromTheGroundPos", &FeetIKPlacementHandler::heightFromTheGroundPos)
        .field("raycastDownDistance", &FeetIKPlacementHandler::raycastDownDistance)
        .field("pelvisOffset", &FeetIKPlacementHandler::pelvisOffset)
        .field("leftFootIKPos", &FeetIKPlacementHandler::leftFootIKPos)
        .field("rightFootIKPos", &FeetIKPlacementHandler::rightFootIKPos)
        .field("lastPelvisY", &FeetIKPlacementHandler::lastPelvisY);
}

}  // namespace game
