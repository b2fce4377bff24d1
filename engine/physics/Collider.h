#pragma once

#include <array>
#include <vector>

#include "engine/core/Bounds.h"
#include "engine/core/Quaternion.h"
#include "engine/scene/Component.h"

class btCollisionShape;
class btCollisionObject;

namespace engine {

class Rigidbody;
class PhysicsWorld;

// A shape in the physics world. Colliders join the world while their component is active and enabled.
// A collider belongs to the nearest Rigidbody on its object or an ancestor (attachedRigidbody); without one it is
// static and follows its Transform when that moves. Trigger colliders never push anything; they report
// OnTriggerEnter/OnTriggerExit after each fixed step to the components of both objects, for pairs in which at
// least one side belongs to a Rigidbody (kinematic or not).
class Collider : public Component {
public:
    Collider() = default;
    Collider(const Collider& o)
        : Component(o), isTrigger(o.isTrigger), friction(o.friction), bounciness(o.bounciness) {}
    ~Collider() override;

    bool isTrigger = false;
    float friction = 0.6f;
    float bounciness = 0.0f;

    Rigidbody* attachedRigidbody() const;
    // World-space box around the shape (from the physics world when the collider is in it).
    Bounds bounds() const;
    // Nearest point of the shape to `p` (p itself when inside); uses the world when the collider is in it.
    Vector3 ClosestPoint(Vector3 p) const;
    // Triangles of the shape in world space (curved shapes as coarse solids); used to build the navigation mesh.
    virtual void AppendWorldTriangles(std::vector<float>& verts, std::vector<int>& tris) const = 0;
    bool inWorld() const { return object_ != nullptr || inCompound_; }

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    // --- used by the physics world ---
    // A new shape in local space scaled by `scale` (the Transform's lossy scale). Caller owns it.
    virtual btCollisionShape* CreateShape(Vector3 scale) const = 0;
    // Offset of the shape's centre from the object's origin, in the object's local space.
    virtual Vector3 localCenter() const = 0;
    // Shape settings changed since the shape was made (compares against the last made shape).
    bool ShapeDirty(Vector3 scale) const { return scale != madeScale_ || ShapeKey() != madeKey_; }

protected:
    using Key = std::array<float, 3>;
    virtual Key ShapeKey() const = 0;

private:
    friend class PhysicsWorld;
    PhysicsWorld* world_ = nullptr;
    btCollisionShape* shape_ = nullptr;    // owned by the world
    btCollisionObject* object_ = nullptr;  // own object (static, trigger); null when part of a body's compound
    Rigidbody* body_ = nullptr;            // the body whose compound holds this shape
    bool inCompound_ = false;
    int compoundIndex_ = -1;
    Vector3 madeScale_{1, 1, 1};
    Key madeKey_{};
    Vector3 lastPos_{};
    Quaternion lastRot_{};
    bool placed_ = false;
    bool madeTrigger_ = false;
};

}  // namespace engine
