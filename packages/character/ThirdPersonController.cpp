/*
 * Turns stick and keyboard input into movement of a Rigidbody. Update samples the input once a
 * frame into input_ and sets the walk flag on the animator; FixedUpdate reads input_ in the
 * physics step, makes it relative to the camera, then sets velocity, facing and the grounded
 * state. Awake finds or adds the capsule and body these steps rely on.
 */
#include "packages/character/ThirdPersonController.h"

#include <cmath>

#include "engine/input/Input.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/scene/Reflection.h"
#include "packages/character/OnScreenStick.h"

namespace packages::character {

using namespace engine;

void ThirdPersonController::Reflect(Reflector<ThirdPersonController>& r) {
    r.field("stick", &ThirdPersonController::stick)
        .field("moveSpeed", &ThirdPersonController::moveSpeed)
        .field("turnSpeed", &ThirdPersonController::turnSpeed)
        .field("deadZone", &ThirdPersonController::deadZone)
        .field("useKeyboard", &ThirdPersonController::useKeyboard)
        .field("walkFlag", &ThirdPersonController::walkFlag)
        .field("cameraTransform", &ThirdPersonController::cameraTransform)
        .field("playerControls", &ThirdPersonController::playerControls)
        .field("onScreenStick", &ThirdPersonController::onScreenStick)
        .method("SetStick", &ThirdPersonController::SetStick);
}

void ThirdPersonController::Awake() {
    auto* cap = GetComponent<CapsuleCollider>();
    if (!cap) {
        cap = gameObject().AddComponent<CapsuleCollider>();
        cap->radius = 0.3f;
        cap->height = 1.8f;
        // Centre 0.9 less half the height of 1.8 puts the capsule's bottom at the transform's
        // origin, the level the ground ray in FixedUpdate measures from.
        cap->center = {0, 0.9f, 0};
    }
    // the controller sets the speed itself; friction would only fight it along walls
    cap->friction = 0;
    capsule_ = cap;
    auto* rb = GetComponent<Rigidbody>();
    if (!rb) rb = gameObject().AddComponent<Rigidbody>();
    // Added to whatever constraints are already set. Contacts must not tip the body, as
    // FixedUpdate turns it itself.
    rb->constraints |= RigidbodyConstraints::FreezeRotation;
    body_ = rb;
    animator_ = GetComponent<Animator>();
    if (!animator_) animator_ = gameObject().GetComponentInChildren<Animator>();
}

Vector2 ThirdPersonController::moveInput() const {
    return input_;
}

void ThirdPersonController::Update() {
    Vector2 in{};
    // With no playerControls set, input is always read; when they are hidden, `in` stays zero and
    // the player stops.
    bool controlsShown = !playerControls || playerControls->activeInHierarchy();
    if (controlsShown) {
        // Has to come before `stick` is read, since polling can write this frame's value into it.
        if (auto* s = onScreenStick.get()) s->Poll();
        in = stick;
        if (useKeyboard) {
            if (Input::GetKey(KeyCode::W) || Input::GetKey(KeyCode::UpArrow)) in.y += 1;
            if (Input::GetKey(KeyCode::S) || Input::GetKey(KeyCode::DownArrow)) in.y -= 1;
            if (Input::GetKey(KeyCode::D) || Input::GetKey(KeyCode::RightArrow)) in.x += 1;
            if (Input::GetKey(KeyCode::A) || Input::GetKey(KeyCode::LeftArrow)) in.x -= 1;
        }
    }
    // Keys add to the stick, so W and D give (1, 1), length 1.41, scaled back to (0.71, 0.71):
    // diagonals are no faster.
    float len = std::sqrt(in.x * in.x + in.y * in.y);
    if (!std::isfinite(len) || len < deadZone)
        in = {};
    else if (len > 1)
        in = Vector2{in.x / len, in.y / len};
    input_ = in;
    bool frozen = body_ && body_->isKinematic;
    moving_ = !frozen && (in.x != 0 || in.y != 0);
    if (animator_) animator_->SetBool(walkFlag, moving_);
}

Vector3 ThirdPersonController::WorldDirection(Vector2 in) const {
    Vector3 fwd = Vector3::forward(), right = Vector3::right();
    if (cameraTransform) {
        fwd = Vector3::ProjectOnPlane(cameraTransform->forward(), Vector3::up()).normalized();
        // Looking straight down or up, the camera's forward has no horizontal part left, so its up
        // vector gives the heading.
        if (fwd.sqrMagnitude() < 0.5f) fwd = Vector3::ProjectOnPlane(cameraTransform->up(), Vector3::up()).normalized();
        right = Vector3::Cross(Vector3::up(), fwd);  // left-handed: up x forward = right
    }
    return fwd * in.y + right * in.x;
}

void ThirdPersonController::FixedUpdate() {
    Rigidbody* rb = body_.get();
    if (!rb || rb->isKinematic) return;
    Vector3 dir = WorldDirection(input_);
    Vector3 v = rb->velocity();
    Vector3 horizontal = dir * moveSpeed;
    // Keeps the vertical speed, so falling carries on while the horizontal part is replaced.
    rb->SetVelocity({horizontal.x, v.y, horizontal.z});
    if (dir.sqrMagnitude() > 1e-6f) {
        Quaternion want = Quaternion::LookRotation({dir.x, 0, dir.z});
        float maxTurn = turnSpeed * Time::fixedDeltaTime();
        transform().SetRotation(Quaternion::RotateTowards(transform().rotation(), want, maxTurn));
    }
    // on the floor when something solid other than the player is just below the feet
    grounded_ = false;
    // Starting 0.1 up with length 0.25, the ray reaches 0.15 below the origin.
    Vector3 origin = transform().position() + Vector3::up() * 0.1f;
    for (auto& h : Physics::RaycastAll(origin, Vector3::down(), 0.25f, Physics::DefaultRaycastLayers, false)) {
        if (h.rigidbody() == rb) continue;
        grounded_ = true;
        break;
    }
}

void ThirdPersonController::OnDisable() {
    moving_ = false;
    if (animator_) animator_->SetBool(walkFlag, false);
    // Without this the frictionless body would keep sliding once FixedUpdate no longer runs.
    if (auto* rb = body_.get(); rb && !rb->isKinematic) {
        Vector3 v = rb->velocity();
        rb->SetVelocity({0, v.y, 0});
    }
}

}  // namespace packages::character
