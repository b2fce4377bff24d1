#include "packages/character/ThirdPersonCamera.h"

#include <algorithm>
#include <cmath>

#include "engine/input/Input.h"
#include "engine/scene/Reflection.h"
#include "engine/ui/EventSystem.h"

namespace packages::character {

using namespace engine;

void ThirdPersonCamera::Reflect(Reflector<ThirdPersonCamera>& r) {
    r.field("target", &ThirdPersonCamera::target)
        .field("distance", &ThirdPersonCamera::distance)
        .field("pivotHeight", &ThirdPersonCamera::pivotHeight)
        .field("yaw", &ThirdPersonCamera::yaw)
        .field("pitch", &ThirdPersonCamera::pitch)
        .field("dragSpeed", &ThirdPersonCamera::dragSpeed)
        .field("clearance", &ThirdPersonCamera::clearance)
        .field("obstacleMask", &ThirdPersonCamera::obstacleMask)
        .method("Snap", &ThirdPersonCamera::Snap);
}

void ThirdPersonCamera::SetLook(float yawDegrees, float pitchDegrees) {
    if (std::isfinite(yawDegrees)) yaw = Mathf::Repeat(yawDegrees, 360.0f);
    if (std::isfinite(pitchDegrees)) pitch = Mathf::Clamp(pitchDegrees, minPitch, maxPitch);
}

void ThirdPersonCamera::Start() {
    if (!placed_) Snap();
}

void ThirdPersonCamera::Snap() {
    if (Transform* t = target.get()) yaw = t->eulerAngles().y;
    Place(0, true);
}

void ThirdPersonCamera::Update() {
    // Touches first: a phone's first touch also moves the pointer, which must not turn the camera twice.
    if (Input::touchCount() > 0) {
        mouseLook_ = false;
        Vector2 turn{};
        bool fingerStillDown = false;
        for (int i = 0; i < Input::touchCount(); ++i) {
            const Touch t = Input::GetTouch(i);
            if (t.phase == TouchPhase::Began && lookFinger_ < 0 && !EventSystem::IsPointerOverGameObject(t.fingerId))
                lookFinger_ = t.fingerId;
            if (t.fingerId != lookFinger_) continue;
            if (t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled) continue;
            fingerStillDown = true;
            if (t.phase == TouchPhase::Moved) turn = t.deltaPosition;
        }
        if (!fingerStillDown) lookFinger_ = -1;
        SetLook(yaw + turn.x * dragSpeed, pitch - turn.y * dragSpeed);
        return;
    }
    lookFinger_ = -1;
    const Vector3 m = Input::mousePosition();
    const Vector2 mouse{m.x, m.y};
    if (Input::GetMouseButtonDown(0)) {
        mouseLook_ = !EventSystem::IsPointerOverGameObject();
        lastMouse_ = mouse;
    }
    if (!Input::GetMouseButton(0)) mouseLook_ = false;
    if (mouseLook_) {
        const Vector2 d = mouse - lastMouse_;
        SetLook(yaw + d.x * dragSpeed, pitch - d.y * dragSpeed);
    }
    lastMouse_ = mouse;
}

void ThirdPersonCamera::LateUpdate() {
    Place(Time::deltaTime(), false);
}

Vector3 ThirdPersonCamera::Direction(float pitchDegrees) const {
    // behind the look direction: the camera looks along +z of its yaw, tilted down by the pitch
    return Quaternion::Euler(pitchDegrees, yaw, 0) * Vector3::back();
}

void ThirdPersonCamera::FadeTarget(float alpha) {
    Transform* t = target.get();
    // Given another target while the old one is faded: the old one is left whole, the new one fades from whole.
    if (targetAlpha_ < 1 && fadedTarget_.get() != t) Unfade();
    if (alpha == targetAlpha_) return;
    // Only what the target held when the fade began: an item picked up or put down meanwhile keeps its own look,
    // and everything faded is whole again once the camera is back out.
    if (targetAlpha_ >= 1 && t) {
        for (auto* r : t->gameObject().GetComponentsInChildren<MeshRenderer>(true)) faded_.emplace_back(r);
        fadedTarget_ = t;
    }
    targetAlpha_ = alpha;
    for (auto& r : faded_)
        if (auto* mr = r.get()) mr->alpha = alpha;
    if (alpha >= 1) Unfade();
}

void ThirdPersonCamera::Unfade() {
    for (auto& r : faded_)
        if (auto* mr = r.get()) mr->alpha = 1;
    faded_.clear();
    fadedTarget_ = nullptr;
    targetAlpha_ = 1;
}

void ThirdPersonCamera::OnDisable() {
    // Nothing would fade the player back in once this camera stops placing itself (the engine disables a
    // component before destroying it, so this covers a scene change as well).
    Unfade();
}

float ThirdPersonCamera::ClearDistance(Vector3 from, Vector3 dir, float wanted) const {
    // A centre ray and four toward the edges of a disc of `clearance` around where the camera would stand: what
    // any of them meets first bounds the distance.
    const Vector3 side = Vector3::Cross(Vector3::up(), dir).normalized();
    const Vector3 up = Vector3::Cross(dir, side).normalized();
    const Vector3 end = from + dir * wanted;
    const Vector3 offsets[] = {Vector3::zero(), side, side * -1.0f, up, up * -1.0f};
    float best = wanted;
    for (const Vector3& o : offsets) {
        const Vector3 to = end + o * clearance;
        const Vector3 ray = to - from;
        const float len = ray.magnitude();
        if (len <= 1e-4f) continue;
        RaycastHit hit;
        if (!Physics::Raycast(from, ray / len, len + clearance, obstacleMask, false, hit)) continue;
        // along the centre line, as far as that ray got, less the clearance
        const float along = hit.distance * Vector3::Dot(ray / len, dir) - clearance;
        best = std::min(best, along);
    }
    return std::max(best, 0.0f);
}

float ThirdPersonCamera::WantedPitch(float& clearAtPitch) const {
    // Too close behind the player: look down more steeply, from over the head, where the room has space. Coarse
    // steps up to the first pitch that stands far enough back, then halving between it and the step below, so
    // that the pitch wanted moves little as the player moves a little.
    const float enough = std::min(minDistance, distance);
    const float top = std::max(pitch, maxPitch);
    float best = pitch;
    float clear = clearAtPitch = ClearDistance(pivot_, Direction(pitch), distance);
    constexpr float kPitchStep = 10.0f;
    for (float below = pitch; clear < enough && below < top;) {
        const float p = std::min(below + kPitchStep, top);
        const float c = ClearDistance(pivot_, Direction(p), distance);
        if (c >= enough) {
            float lo = below, hi = p;
            for (int i = 0; i < 4; ++i) {
                const float mid = (lo + hi) / 2;
                if (ClearDistance(pivot_, Direction(mid), distance) >= enough)
                    hi = mid;
                else
                    lo = mid;
            }
            return hi;
        }
        if (c > clear + 0.05f) {
            clear = c;
            best = p;
        }
        below = p;
    }
    return best;
}

void ThirdPersonCamera::Place(float dt, bool snap) {
    Transform* t = target.get();
    if (!t) return;
    const Vector3 want = t->position() + Vector3::up() * pivotHeight;
    // far jumps (a cutscene's mark, a level start) are followed at once, walking is smoothed
    const bool cut = snap || !placed_ || (want - pivot_).magnitude() > 2.0f || dt <= 0;
    if (cut) {
        pivot_ = want;
        pivotVelocity_ = {};
    } else {
        pivot_ = Vector3::SmoothDamp(pivot_, want, pivotVelocity_, followTime, dt);
    }
    // The rise eases toward what this frame wants; the drag's own pitch is not smoothed, it follows the finger.
    float clearAtPitch = 0;
    const float wantedRise = WantedPitch(clearAtPitch) - pitch;
    if (cut || riseTime <= 0)
        rise_ = wantedRise;
    else
        rise_ += (wantedRise - rise_) * (1 - std::exp(-dt / riseTime));
    const float usePitch = std::min(pitch + std::max(rise_, 0.0f), std::max(pitch, maxPitch));
    currentPitch_ = usePitch;
    const Vector3 dir = Direction(usePitch);
    // the way clear at the pitch it looks with now, which lags the one wanted while it eases
    const float clear = usePitch == pitch ? clearAtPitch : ClearDistance(pivot_, dir, distance);
    // in at once, so a wall never shows in front of the player; out gently
    if (cut || clear <= current_ || easeOutTime <= 0)
        current_ = clear;
    else
        current_ = std::min(clear, current_ + (distance / easeOutTime) * dt);
    // The rays meet at the pivot, so near it they are close together and an edge (a door frame, a shelf's corner)
    // can slip between them: step in until the camera's own sphere is clear. Backed against a wall the camera
    // comes right up to the pivot rather than into the wall.
    constexpr float kStep = 0.05f;
    while (current_ > 0 &&
           !Physics::OverlapSphere(pivot_ + dir * current_, clearance * 0.6f, obstacleMask, false).empty())
        current_ = std::max(0.0f, current_ - kStep);
    placed_ = true;
    const float fade = fadeDistance > 0 ? Mathf::Clamp01((current_ - fadeDistance * 0.5f) / (fadeDistance * 0.5f)) : 1;
    FadeTarget(fade);
    transform().SetPosition(pivot_ + dir * current_);
    transform().SetRotation(Quaternion::LookRotation(dir * -1.0f));
}

}  // namespace packages::character
