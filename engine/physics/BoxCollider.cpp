/*
 * Makes a box collider's Bullet shape and its triangles from the same center and size fields. The
 * shape is built around its own origin, with the offset left to localCenter(), while the triangles
 * include the center.
 */
#include "engine/physics/BoxCollider.h"

#include <algorithm>

#include "engine/physics/BulletConvert.h"
#include "engine/physics/Physics.h"
#include "engine/physics/ShapeTriangles.h"
#include "engine/scene/Reflection.h"

namespace engine {

using namespace physics_detail;

void BoxCollider::Reflect(Reflector<BoxCollider>& r) {
    r.field("isTrigger", &BoxCollider::isTrigger)
        .field("center", &BoxCollider::center)
        .field("size", &BoxCollider::size);
}

btCollisionShape* BoxCollider::CreateShape(Vector3 scale) const {
    // Bullet takes half extents. Mirrored scales count by magnitude and flat sides get a tiny
    // thickness: size (2, 1, 0) with scale (1, -3, 1) gives (1, 1.5, 0.0001).
    Vector3 h = Vector3::Scale(Abs(size), Abs(scale)) * 0.5f;
    auto* s = new btBoxShape(ToBt(Vector3::Max(h, {1e-4f, 1e-4f, 1e-4f})));
    // Only ever lowers the margin, so a thin box keeps a smaller one.
    s->setMargin(std::min<btScalar>(0.01, s->getMargin()));
    return s;
}

void BoxCollider::AppendWorldTriangles(std::vector<float>& verts, std::vector<int>& tris) const {
    AppendBox(transform(), center, Abs(size) * 0.5f, verts, tris);
}

}  // namespace engine
