
/*
 * Joins a collider to the physics world while it is enabled and answers questions about its shape
 * in world space. Leaving goes through world_, which the world sets in Register and clears in
 * Unregister, so whichever of OnDisable, OnDestroy and the destructor comes first does the work
 * and the later ones do nothing. ClosestPoint works exactly on boxes and spheres and uses the box
 * from bounds for other shapes.
 */
#include <algorithm>

#include "engine/physics/BoxCollider.h"
#include "engine/physics/BulletConvert.h"
#include "engine/physics/Physics.h"
#include "engine/physics/ShapeTriangles.h"
#include "engine/physics/SphereCollider.h"
#include "engine/scene/Reflection.h"

namespace engine {

using namespace physics_detail;

Collider::~Collider() {
    if (world_) world_->Unregister(*this);
}

Rigidbody* Collider::attachedRigidbody() const {
    return gameObject().GetComponentInParent<Rigidbody>();
}

void Collider::OnEnable() {
    Physics::world().Register(*this);
}

void Collider::OnDisable() {
    if (world_) world_->Unregister(*this);
}

void Collider::OnDestroy() {
    if (world_) world_->Unregister(*this);
}

Bounds Collider::bounds() const {
    btVector3 lo, hi;
    if (object_) {
        object_->getCollisionShape()->getAabb(object_->getWorldTransform(), lo, hi);
    } else if (inCompound_ && body_ && body_->compound_ && compoundIndex_ >= 0) {
        // A compound child keeps its pose relative to the body, so the body's world transform goes
        // on the left.
        btTransform t = body_->body_->getWorldTransform() * body_->compound_->getChildTransform(compoundIndex_);
        body_->compound_->getChildShape(compoundIndex_)->getAabb(t, lo, hi);
    } else {
        const Transform& t = transform();
        btCollisionShape* s = CreateShape(t.lossyScale());
        Vector3 c = t.TransformPoint(localCenter());
        s->getAabb(ToBt(c, t.rotation()), lo, hi);
        delete s;
    }
    Bounds b;
    b.SetMinMax(FromBt(lo), FromBt(hi));
    return b;
}

Vector3 Collider::ClosestPoint(Vector3 p) const {
    if (auto* box = dynamic_cast<const BoxCollider*>(this)) {
        Vector3 local = transform().InverseTransformPoint(p) - box->center;
        Vector3 h = box->size * 0.5f;
        // Clamping in local space also covers rotated boxes: with half size 0.5, a local x of 0.8
        // becomes 0.5 and 0.3 stays.
        local = {Mathf::Clamp(local.x, -h.x, h.x), Mathf::Clamp(local.y, -h.y, h.y), Mathf::Clamp(local.z, -h.z, h.z)};
        return transform().TransformPoint(local + box->center);
    }
    if (auto* sphere = dynamic_cast<const SphereCollider*>(this)) {
        Vector3 s = Abs(transform().lossyScale());
        float r = sphere->radius * std::max({s.x, s.y, s.z});
        Vector3 c = transform().TransformPoint(sphere->center);
        Vector3 d = p - c;
        return d.magnitude() <= r ? p : c + d.normalized() * r;
    }
    Bounds b = bounds();
    return Vector3::Max(b.min(), Vector3::Min(b.max(), p));
}

}  // namespace engine
