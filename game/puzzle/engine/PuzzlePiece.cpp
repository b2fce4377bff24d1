/*
 * Keeps the home pose, display and current target of a piece, and moves the piece to that target
 * frame by frame. The constructor reads the home pose from the object, so the piece must stand in
 * its finished place at that moment. Move stores the target in the record and hands back a glide,
 * which reads it anew each frame and hides the shadow on arriving home.
 */
#include "game/puzzle/engine/PuzzlePiece.h"

#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"

namespace game {

using engine::Vector3;

PuzzlePiece::PuzzlePiece(engine::Transform* _transform, std::shared_ptr<engine::Material> _materialAssembled)
    : transform(_transform), materialAssembled(std::move(_materialAssembled)) {
    if (!_transform) return;
    startPosition = _transform->localPosition();
    startRotation = _transform->localRotation();
    targetPosition = startPosition;
    renderer = _transform->gameObject().GetComponent<engine::SpriteRenderer>();
    if (auto* r = renderer.get()) {
        materialDefault = r->material;
        // Measured once in world units, so later turns of the piece do not alter it.
        size = r->bounds().extents * 2.0f;
    }
}

engine::GameObject* PuzzlePiece::gameObject() const {
    auto* t = transform.get();
    return t ? &t->gameObject() : nullptr;
}

engine::Bounds PuzzlePiece::bounds() const {
    if (auto* r = renderer.get()) return r->bounds();
    engine::Bounds b;
    if (auto* t = transform.get()) b.center = t->position();
    return b;
}

engine::Vector2 PuzzlePiece::GetPieceCenterOffset() const {
    auto* t = transform.get();
    if (!t) return {};
    Vector3 c = bounds().center, p = t->position();
    return {c.x - p.x, c.y - p.y};
}

engine::Sequence PuzzlePiece::Move(Vector3 _targetPosition, bool _inLocalSpace, float _movementTime) {
    targetPosition = _targetPosition;
    // shared_from_this needs a record already owned by a shared pointer, as Prepare creates them.
    return Glide(shared_from_this(), _inLocalSpace, _movementTime);
}

// Critically damped smoothing towards the record's current target; a later glide of the same piece moves the target
// and both glides then head for it.
engine::Sequence PuzzlePiece::Glide(std::shared_ptr<PuzzlePiece> self, bool inLocalSpace, float movementTime) {
    Vector3 velocity{};
    for (;;) {
        // Fetched again every frame, because the object may vanish while the glide waits.
        engine::Transform* t = self->transform.get();
        if (!t) co_return;
        Vector3 current = inLocalSpace ? t->localPosition() : t->position();
        Vector3 target = self->targetPosition;
        // The limit is a squared distance: closer than 0.1 units, the piece snaps to the target.
        if ((current - target).sqrMagnitude() > 0.01f) {
            float dt = engine::Time::deltaTime();
            // The floor avoids dividing by zero, and a time of 0 practically arrives in one step.
            float smooth = movementTime > 0.0001f ? movementTime : 0.0001f;
            float omega = 2.0f / smooth;
            float x = omega * dt;
            // Approximates exp(-x): for x = 1 it gives about 0.368.
            float k = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
            Vector3 change = current - target;
            Vector3 temp = (velocity + change * omega) * dt;
            velocity = (velocity - temp * omega) * k;
            Vector3 next = target + (change + temp) * k;
            // A positive product means the step went past the target, so the piece stops there
            // instead of swinging back.
            if (Vector3::Dot(target - current, next - target) > 0) {
                next = target;
                velocity = Vector3::zero();
            }
            if (inLocalSpace)
                t->SetLocalPosition(next);
            else
                t->SetPosition(next);
            co_await engine::nextFrame();
            continue;
        }
        if (inLocalSpace)
            t->SetLocalPosition(target);
        else
            t->SetPosition(target);
        if ((target - self->startPosition).sqrMagnitude() < 1e-10f) self->Assemble();
        co_return;
    }
}

void PuzzlePiece::Assemble() {
    auto* t = transform.get();
    if (t && t->childCount() > 0) t->GetChild(0)->gameObject().SetActive(false);
}

void PuzzlePiece::Disassemble() {
    auto* t = transform.get();
    if (t && t->childCount() > 0) t->GetChild(0)->gameObject().SetActive(true);
    if (materialDefault)
        if (auto* r = renderer.get()) r->material = materialDefault;
}

}  // namespace game
