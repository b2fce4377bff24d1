/*
 * Builds a Bullet sphere from the radius and scale, while the triangle output uses the enclosing
 * box instead of a round surface.
 */
#include "engine/physics/SphereCollider.h"

#include <algorithm>
#include <cmath>

#include "engine/physics/BulletConvert.h"
#include "engine/physics/Physics.h"
#include "engine/physics/ShapeTriangles.h"
#include "engine/scene/Reflection.h"

namespace engine {

using namespace physics_detail;

void SphereCollider::Reflect(Reflector<SphereCollider>& r) {
    r.field("isTrigger", &SphereCollider::isTrigger)
        .field("center", &SphereCollider::center)
        .field("radius", &SphereCollider::radius);
}

btCollisionShape* SphereCollider::CreateShape(Vector3 scale) const {
    Vector3 s = Abs(scale);
    // A Bullet sphere has one radius, so the largest axis wins: radius 0.5 at scale (1, -3, 2)
    // gives 1.5. The floor keeps a zero radius or scale from yielding a zero-sized shape.
    return new btSphereShape(std::max(1e-4f, std::fabs(radius) * std::max({s.x, s.y, s.z})));
}

void SphereCollider::AppendWorldTriangles(std::vector<float>& verts, std::vector<int>& tris) const {
    float r = std::fabs(radius);
    // The radius goes in unscaled because AppendBox puts the corners through the Transform.
    AppendBox(transform(), center, {r, r, r}, verts, tris);
}

}  // namespace engine
