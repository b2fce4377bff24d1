/*
 * Fits a character's pose and position to its surroundings, and spins objects. Foot placement is
 * split over two callbacks: FixedUpdate casts a ray down at each foot and stores the ground
 * targets, and OnAnimatorIK reads them to shift the pelvis and set the foot goals. A zero vector
 * as a foot target stands for no ground found. Hand binding works within the IK pass alone, while
 * ClimbStairs moves a rigidbody in FixedUpdate.
 */
#include "game/story/Motion.h"

#include "engine/core/Debug.h"
#include "engine/core/Mathf.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/Engine.h"
#include "game/story/Platform.h"
#include "engine/scene/Reflection.h"

namespace game {

using engine::AvatarIKGoal;
using engine::Vector3;

namespace {
// Compares the squared length, so a vector shorter than about 1e-5 counts as zero.
bool IsZero(Vector3 v) {
    return v.x * v.x + v.y * v.y + v.z * v.z < 1e-10f;
}
}  // namespace

// --- hands ---

void InverseKinematics::Start() {
    if (!animator) animator = GetComponent<engine::Animator>();
}

void InverseKinematics::OnAnimatorIK(int) {
    auto* a = animator.get();
    if (!a) return;
    // This branch returns early, so the hand flags and targets have no effect while ikActive is
    // off.
    if (!ikActive) {
        for (AvatarIKGoal g : {AvatarIKGoal::RightHand, AvatarIKGoal::LeftHand}) {
            a->SetIKPositionWeight(g, 0);
            a->SetIKRotationWeight(g, 0);
        }
        a->SetLookAtWeight(0);
        return;
    }
    if (auto* look = lookObj.get()) {
        a->SetLookAtWeight(1);
        a->SetLookAtPosition(look->position());
    }
    auto bind = [a](AvatarIKGoal g, engine::Transform* target) {
        a->SetIKPositionWeight(g, 1);
        a->SetIKRotationWeight(g, 1);
        a->SetIKPosition(g, target->position());
        a->SetIKRotation(g, target->rotation());
    };
    if (rightHandBool)
        if (auto* t = rightHandObj.get()) bind(AvatarIKGoal::RightHand, t);
    if (leftHandBool)
        if (auto* t = leftHandObj.get()) bind(AvatarIKGoal::LeftHand, t);
}

// --- feet ---

void FeetIKPlacementHandler::Start() {
    if (!anim) anim = GetComponent<engine::Animator>();
}

void FeetIKPlacementHandler::FootRay(engine::HumanBodyBones bone, Vector3& origin, Vector3& target,
                                     engine::Quaternion& rotation) {
    auto* a = anim.get();
    auto* foot = a ? a->GetBoneTransform(bone) : nullptr;
    // With no animator or no such bone, the outputs keep their previous values.
    if (!foot) return;
    origin = foot->position();
    // The ray starts above the character's root, not above the foot. With the defaults it begins
    // 1.5 above the root and is 1.5 + 0.5 = 2 long, so it finds ground down to 0.5 below the root.
    origin.y = transform().position().y + heightFromTheGroundPos;
    platform::RayHit hit;
    if (!platform::Raycast(origin, Vector3::down(), heightFromTheGroundPos + raycastDownDistance, IKTerrain, true,
                           hit)) {
        // Marks the miss for MovePelvis and PlaceFoot. The rotation stays stale, but PlaceFoot
        // doesn't read it when the target is zero.
        target = Vector3::zero();
        return;
    }
    // Only the height comes from the hit; x and z stay those of the foot bone.
    target = {origin.x, hit.point.y + pelvisOffset, origin.z};
    // The tilt from straight up to the ground normal goes on top of the character's own rotation,
    // so the foot keeps its heading on a slope.
    rotation = engine::Quaternion::FromToRotation(Vector3::up(), hit.normal) * transform().rotation();
}

void FeetIKPlacementHandler::FixedUpdate() {
    FootRay(engine::HumanBodyBones::RightFoot, rightFootPos, rightFootIKPos, rightFootIKRotation);
    FootRay(engine::HumanBodyBones::LeftFoot, leftFootPos, leftFootIKPos, leftFootIKRotation);
}

void FeetIKPlacementHandler::MovePelvis() {
    auto* a = anim.get();
    // Smoothing needs ground under both feet and an earlier height to start from. Until then this
    // only records the animated pelvis height, and a lastPelvisY of 0 means none is recorded yet.
    if (IsZero(rightFootIKPos) || IsZero(leftFootIKPos) || lastPelvisY == 0.0f) {
        lastPelvisY = a->bodyPosition().y;
        return;
    }
    const float y = transform().position().y;
    // The lower foot decides: with ground at -0.2 under the left foot and 0 under the right, total
    // is -0.2 and the pelvis aims 0.15 below its animated height.
    const float total = std::min(leftFootIKPos.y - y, rightFootIKPos.y - y);
    Vector3 body = a->bodyPosition() + Vector3::up() * (total * 0.75f);
    // Moves part of the way from the last height to the new one. The clamp stops a long frame from
    // overshooting, and a speed of 0, the default, holds the old height.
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
    // Without ground the animated foot position is written back unchanged, and lastY keeps its
    // value for the next hit.
    if (!IsZero(target)) {
        Vector3 local = transform().InverseTransformPoint(pos);
        const Vector3 localTarget = transform().InverseTransformPoint(target);
        // The height offset is eased in the character's local space: with IKSpeed 5 and a 0.02 s
        // frame the factor is 0.1, so an offset going from 0 towards 0.3 first reaches 0.03.
        lastY = lastY + (localTarget.y - lastY) * engine::Mathf::Clamp01(IKSpeed * engine::Time::deltaTime());
        local.y += lastY;
        pos = transform().TransformPoint(local);
        a->SetIKRotation(goal, rotation);
    }
    a->SetIKPosition(goal, pos);
}

void FeetIKPlacementHandler::OnAnimatorIK(int) {
    // MovePelvis and PlaceFoot use the animator unchecked and rely on this test.
    if (!anim) return;
    MovePelvis();
    PlaceFoot(AvatarIKGoal::RightFoot, rightFootIKPos, rightFootIKRotation, lastRightFootY);
    PlaceFoot(AvatarIKGoal::LeftFoot, leftFootIKPos, leftFootIKRotation, lastLeftFootY);
}

// --- steps ---

void ClimbStairs::Reflect(engine::Reflector<ClimbStairs>& r) {
    r.field("rigidBody", &ClimbStairs::rigidBody)
        .field("stepRayUpper", &ClimbStairs::stepRayUpper)
        .field("stepRayLower", &ClimbStairs::stepRayLower)
        .field("stepHeight", &ClimbStairs::stepHeight)
        .field("stepSmooth", &ClimbStairs::stepSmooth)
        .field("rayRange", &ClimbStairs::rayRange);
}

void ClimbStairs::Awake() {
    // Replaces whatever was assigned to the reflected field with the body on this object.
    rigidBody = GetComponent<engine::Rigidbody>();
    if (auto* upper = stepRayUpper.get()) {
        Vector3 p = upper->transform().position();
        p.y = stepHeight;
        upper->transform().SetPosition(p);
    }
}

void ClimbStairs::FixedUpdate() {
    auto* lower = stepRayLower.get();
    auto* body = rigidBody.get();
    if (!lower || !body) return;
    platform::RayHit hit;
    const auto& t = lower->transform();
    // Nothing within rayRange ahead of the lower mark means no step to climb. The range starts at
    // 0 and has to be set for the ray to have any length.
    if (!platform::Raycast(t.position(), t.forward(), rayRange, platform::DefaultRaycastLayers(), true, hit)) return;
    // Something as high as the upper mark is a wall, not a step: lifting there would walk the body up the wall.
    if (auto* upper = stepRayUpper.get()) {
        const auto& u = upper->transform();
        platform::RayHit above;
        if (platform::Raycast(u.position(), u.forward(), rayRange, platform::DefaultRaycastLayers(), true, above))
            return;
    }
    // The lift is spread over physics steps while the lower ray keeps hitting: a stepHeight of 0.3
    // with a 0.02 s step raises the body 0.006 each time.
    body->MovePosition(body->position() + Vector3{0, stepHeight * engine::Time::fixedDeltaTime(), 0});
    engine::Debug::Log("Ray touching");
}

void AutoRotateScript::Update() {
    // Scaling by the frame time keeps the speed independent of frame rate; a 0.02 s frame turns
    // 1.8 degrees.
    transform().Rotate(Vector3{0, 90.0f * engine::Time::deltaTime(), 0});
}

}  // namespace game

namespace game {

void InverseKinematics::Reflect(engine::Reflector<InverseKinematics>& r) {
    r.field("animator", &InverseKinematics::animator)
        .field("ikActive", &InverseKinematics::ikActive)
        .field("rightHandObj", &InverseKinematics::rightHandObj)
        .field("leftHandObj", &InverseKinematics::leftHandObj)
        .field("lookObj", &InverseKinematics::lookObj)
        .field("rightHandBool", &InverseKinematics::rightHandBool)
        .field("leftHandBool", &InverseKinematics::leftHandBool);
}

void FeetIKPlacementHandler::Reflect(engine::Reflector<FeetIKPlacementHandler>& r) {
    // Besides the tuning values this registers state that the callbacks overwrite: both foot
    // targets and lastPelvisY.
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
