#pragma once
#include <vector>

#include "engine/core/Matrix4x4.h"
#include "engine/core/Quaternion.h"
#include "engine/scene/Component.h"

namespace engine {

enum class Space { Self, World };

// Placement of a GameObject, with an ordered list of children (the sibling index is meaningful).
class Transform : public Component {
    DV_COMPONENT(Transform)
public:
    Transform() = default;
    static void Reflect(Reflector<Transform>& r);

    Vector3 localPosition() const { return localPosition_; }
    Quaternion localRotation() const { return localRotation_; }
    Vector3 localScale() const { return localScale_; }
    Vector3 localEulerAngles() const { return localRotation_.eulerAngles(); }
    void SetLocalPosition(Vector3 p) {
        localPosition_ = p;
        Changed();
    }
    void SetLocalRotation(Quaternion q) {
        localRotation_ = q.normalized();
        Changed();
    }
    void SetLocalScale(Vector3 s) {
        localScale_ = s;
        Changed();
    }
    void SetLocalEulerAngles(Vector3 e) { SetLocalRotation(Quaternion::Euler(e)); }

    Vector3 position() const;
    Quaternion rotation() const;
    Vector3 lossyScale() const;
    Vector3 eulerAngles() const { return rotation().eulerAngles(); }
    void SetPosition(Vector3 p);
    void SetRotation(Quaternion q);
    void SetEulerAngles(Vector3 e) { SetRotation(Quaternion::Euler(e)); }
    void SetPositionAndRotation(Vector3 p, Quaternion q) {
        SetPosition(p);
        SetRotation(q);
    }

    Vector3 forward() const { return rotation() * Vector3::forward(); }
    Vector3 up() const { return rotation() * Vector3::up(); }
    Vector3 right() const { return rotation() * Vector3::right(); }
    void SetForward(Vector3 f) { SetRotation(Quaternion::LookRotation(f)); }

    Matrix4x4 localToWorldMatrix() const { return worldMatrix(); }
    // The cached world matrix: computed again only after this transform or one of its parents moved.
    const Matrix4x4& worldMatrix() const;
    // Moves on whenever the world placement may have changed (this transform's or a parent's), so that a cache
    // elsewhere (the render layer's) can tell what moved since it last looked.
    uint64_t changeStamp() const { return changeStamp_; }
    // A number that changes whenever the world matrix is worked out anew, unique over all transforms, so that a
    // value derived from the matrix can be kept until it changes.
    uint64_t worldVersion() const {
        (void)worldMatrix();
        return worldVersion_;
    }
    Matrix4x4 worldToLocalMatrix() const { return localToWorldMatrix().inverse(); }
    Vector3 TransformPoint(Vector3 p) const { return localToWorldMatrix().MultiplyPoint3x4(p); }
    Vector3 InverseTransformPoint(Vector3 p) const { return worldToLocalMatrix().MultiplyPoint3x4(p); }
    Vector3 TransformDirection(Vector3 d) const { return rotation() * d; }
    Vector3 InverseTransformDirection(Vector3 d) const { return Quaternion::Inverse(rotation()) * d; }
    Vector3 TransformVector(Vector3 v) const { return localToWorldMatrix().MultiplyVector(v); }

    void Translate(Vector3 d, Space space = Space::Self);
    void Rotate(Vector3 eulerDeg, Space space = Space::Self);
    void Rotate(Vector3 axis, float angleDeg, Space space = Space::Self);
    void RotateAround(Vector3 point, Vector3 axis, float angleDeg);
    void LookAt(Vector3 target, Vector3 worldUp = Vector3::up());
    void LookAt(const Transform& target, Vector3 worldUp = Vector3::up()) { LookAt(target.position(), worldUp); }

    Transform* parent() const { return parent_; }
    // keepWorld: the world placement stays and the local one is recomputed.
    void SetParent(Transform* parent, bool keepWorld = true);
    Transform* root();
    int childCount() const { return static_cast<int>(children_.size()); }
    Transform* GetChild(int i) const;
    const std::vector<Transform*>& children() const { return children_; }
    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsFirstSibling() { SetSiblingIndex(0); }
    void SetAsLastSibling();
    // Direct or nested child by name or "a/b" path.
    Transform* Find(const std::string& path) const;
    bool IsChildOf(const Transform* other) const;
    void DetachChildren();

    // Marks the cached world matrices of this transform and everything under it as stale.
    void Changed();

private:
    friend class Engine;
    friend class GameObject;
    // A stale transform's children are stale too, so the walk stops at the first one already marked.
    mutable Matrix4x4 world_;
    mutable bool worldDirty_ = true;
    mutable uint64_t worldVersion_ = 0;
    uint64_t changeStamp_ = 0;
    Vector3 localPosition_{};
    Quaternion localRotation_{};
    Vector3 localScale_{1, 1, 1};
    Transform* parent_ = nullptr;
    std::vector<Transform*> children_;
};

}  // namespace engine
