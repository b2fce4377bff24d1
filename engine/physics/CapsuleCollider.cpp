/*
 * Builds a capsule's Bullet shape along a chosen axis, and stands in a box for it where triangles
 * are wanted. Both methods treat a direction outside 0 to 2 as 1, the Y axis, and must keep doing
 * so alike.
 */
#include "engine/physics/CapsuleCollider.h"

#include <algorithm>
#include <cmath>

#include "engine/physics/BulletConvert.h"
#include "engine/physics/Physics.h"
#include "engine/physics/ShapeTriangles.h"
#include "engine/scene/Reflection.h"

namespace engine {

using namespace physics_detail;

void CapsuleCollider::Reflect(Reflector<CapsuleCollider>& r) {
    r.field("isTrigger", &CapsuleCollider::isTrigger)
        .field("center", &CapsuleCollider::center)
        .field("radius", &CapsuleCollider::radius)
        .field("height", &CapsuleCollider::height)
        .field("direction", &CapsuleCollider::direction);
}

btCollisionShape* CapsuleCollider::CreateShape(Vector3 scale) const {
    Vector3 s = Abs(scale);
    int axis = direction >= 0 && direction <= 2 ? direction : 1;
    float along = s[axis];
    // A capsule stays round, so the larger of the two cross scales sets its radius.
    float across = axis == 0 ? std::max(s.y, s.z) : (axis == 1 ? std::max(s.x, s.z) : std::max(s.x, s.y));
    float r = std::max(1e-4f, std::fabs(radius) * across);
    // Bullet's height excludes the caps. Radius 0.5 and height 2 on Y with scale (1, 2, 3) give r
    // = 1.5 and 4 - 3 = 1; a height below 2r leaves a sphere.
    float cyl = std::max(0.0f, std::fabs(height) * along - 2 * r);
    if (axis == 0) return new btCapsuleShapeX(r, cyl);
    if (axis == 2) return new btCapsuleShapeZ(r, cyl);
    return new btCapsuleShape(r, cyl);
}

void CapsuleCollider::AppendWorldTriangles(std::vector<float>& verts, std::vector<int>& tris) const {
    float r = std::fabs(radius);
    Vector3 h{r, r, r};
    int axis = direction >= 0 && direction <= 2 ? direction : 1;
    // Never shorter than the radius, matching the sphere case above.
    h[axis] = std::max(r, std::fabs(height) * 0.5f);
    AppendBox(transform(), center, h, verts, tris);
}

}  // namespace engine
