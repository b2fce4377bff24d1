/*
 * Stores local position, rotation and scale, and derives world placement from them through the
 * parent chain. World setters convert their argument into the parent's space, store it and call
 * Changed(), which marks cached matrices as stale; worldMatrix() rebuilds them on the next read,
 * parents first. SetParent() edits both ends of the parent link and tells the engine when the move
 * switches the object on or off.
 */
#include "engine/scene/Transform.h"

#include <algorithm>

#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Reflection.h"

namespace engine {

void Transform::Reflect(Reflector<Transform>& r) {
    // Reflection writes straight to the members, past the setters, so the hook has to mark the
    // cache stale. It wraps only the fields listed before it and therefore comes last.
    r.field("localPosition", &Transform::localPosition_)
        .field("localRotation", &Transform::localRotation_)
        .field("localScale", &Transform::localScale_)
        .afterSet([](Transform& t) { t.Changed(); });
}

namespace {
uint64_t gStamps = 0;
uint64_t gWorldVersions = 0;
}  // namespace

void Transform::Changed() {
    changeStamp_ = ++gStamps;
    if (worldDirty_) return;
    worldDirty_ = true;
    for (auto* c : children_) c->Changed();
}

const Matrix4x4& Transform::worldMatrix() const {
    if (worldDirty_) {
        Matrix4x4 local = Matrix4x4::TRS(localPosition_, localRotation_, localScale_);
        // Asking the parent first cleans it before this one, so a clean transform never has a
        // stale parent; the early return in Changed() depends on that.
        world_ = parent_ ? parent_->worldMatrix() * local : local;
        worldDirty_ = false;
        worldVersion_ = ++gWorldVersions;
    }
    return world_;
}

Vector3 Transform::position() const {
    return parent_ ? parent_->TransformPoint(localPosition_) : localPosition_;
}

Quaternion Transform::rotation() const {
    return parent_ ? (parent_->rotation() * localRotation_).normalized() : localRotation_;
}

// Multiplies axis by axis and leaves rotation out, so a rotated child of an unevenly scaled parent
// gets an approximation.
Vector3 Transform::lossyScale() const {
    return parent_ ? Vector3::Scale(parent_->lossyScale(), localScale_) : localScale_;
}

void Transform::SetPosition(Vector3 p) {
    localPosition_ = parent_ ? parent_->InverseTransformPoint(p) : p;
    Changed();
}

void Transform::SetRotation(Quaternion q) {
    localRotation_ = parent_ ? (Quaternion::Inverse(parent_->rotation()) * q).normalized() : q.normalized();
    Changed();
}

void Transform::Translate(Vector3 d, Space space) {
    if (space == Space::Self) d = TransformDirection(d);
    SetPosition(position() + d);
}

void Transform::Rotate(Vector3 e, Space space) {
    Quaternion q = Quaternion::Euler(e);
    if (space == Space::Self) {
        localRotation_ = (localRotation_ * q).normalized();
        Changed();
    } else
        SetRotation(q * rotation());
}

void Transform::Rotate(Vector3 axis, float angle, Space space) {
    if (space == Space::Self) {
        localRotation_ = (localRotation_ * Quaternion::AngleAxis(angle, axis)).normalized();
        Changed();
    } else
        SetRotation(Quaternion::AngleAxis(angle, axis) * rotation());
}

void Transform::RotateAround(Vector3 point, Vector3 axis, float angle) {
    Quaternion q = Quaternion::AngleAxis(angle, axis);
    SetPosition(point + q * (position() - point));
    SetRotation(q * rotation());
}

void Transform::LookAt(Vector3 target, Vector3 worldUp) {
    Vector3 d = target - position();
    if (d.sqrMagnitude() < 1e-12f) return;
    SetRotation(Quaternion::LookRotation(d, worldUp));
}

void Transform::SetParent(Transform* p, bool keepWorld) {
    // A parent taken from this transform's own subtree would close a loop, and the walks up
    // parent_ would never end.
    if (p == parent_ || p == this || (p && p->IsChildOf(this))) return;
    Vector3 wp = position();
    Quaternion wr = rotation();
    Vector3 ws = lossyScale();
    if (parent_) {
        // A child is listed once; looking from the end makes taking the last children off a long list cheap.
        auto& sib = parent_->children_;
        auto it = std::find(sib.rbegin(), sib.rend(), this);
        // base() lies one past the element a reverse iterator refers to, so the iterator is
        // advanced first: with A, B, C and C found, this erases C.
        if (it != sib.rend()) sib.erase(std::next(it).base());
    }
    parent_ = p;
    if (p) p->children_.push_back(this);
    Changed();
    if (keepWorld) {
        SetPosition(wp);
        SetRotation(wr);
        Vector3 ps = p ? p->lossyScale() : Vector3::one();
        // World scale 6 under a parent scale of 2 gives local 3; under a parent scale of 0 the
        // world value is kept undivided.
        auto div = [](float a, float b) { return b != 0 ? a / b : a; };
        localScale_ = {div(ws.x, ps.x), div(ws.y, ps.y), div(ws.z, ps.z)};
        Changed();
    }
    GameObject& go = gameObject();
    // Compared below with the state held from before the move, so the engine is told only when it
    // differs.
    bool now = go.activeSelf() && (!p || p->gameObject().activeInHierarchy());
    if (now != go.activeInHierarchy()) Engine::current().ActivationChanged(go, now);
}

Transform* Transform::root() {
    Transform* t = this;
    while (t->parent_) t = t->parent_;
    return t;
}

Transform* Transform::GetChild(int i) const {
    return i >= 0 && i < childCount() ? children_[static_cast<size_t>(i)] : nullptr;
}

int Transform::GetSiblingIndex() const {
    if (!parent_) {
        auto roots = Engine::current().rootObjects();
        for (size_t i = 0; i < roots.size(); ++i)
            if (&roots[i]->transform() == this) return static_cast<int>(i);
        return 0;
    }
    auto& s = parent_->children_;
    return static_cast<int>(std::find(s.begin(), s.end(), this) - s.begin());
}

void Transform::SetSiblingIndex(int index) {
    if (!parent_) return;
    auto& s = parent_->children_;
    s.erase(std::remove(s.begin(), s.end(), this), s.end());
    // Clamped after the removal: of 3 children 2 remain, so the 3 passed by SetAsLastSibling()
    // becomes 2, the end.
    index = std::clamp(index, 0, static_cast<int>(s.size()));
    s.insert(s.begin() + index, this);
}

void Transform::SetAsLastSibling() {
    if (parent_) SetSiblingIndex(static_cast<int>(parent_->children_.size()));
}

Transform* Transform::Find(const std::string& path) const {
    const Transform* cur = this;
    size_t start = 0;
    while (cur && start <= path.size()) {
        size_t slash = path.find('/', start);
        std::string part = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        const Transform* next = nullptr;
        // The first child of that name is followed with no way back: a later sibling of the same
        // name is not tried when the rest of the path fails.
        for (auto* c : cur->children_)
            if (c->gameObject().name == part) {
                next = c;
                break;
            }
        cur = next;
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
    return const_cast<Transform*>(cur == this ? nullptr : cur);
}

bool Transform::IsChildOf(const Transform* other) const {
    for (const Transform* t = this; t; t = t->parent_)
        if (t == other) return true;
    return false;
}

void Transform::DetachChildren() {
    // SetParent() erases from children_, so the loop runs over a copy.
    auto copy = children_;
    for (auto* c : copy) c->SetParent(nullptr, true);
}

}  // namespace engine
