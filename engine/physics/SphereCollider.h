/*
 * Declares a sphere collider whose center and radius are reflected fields, read afresh whenever a
 * shape, key or triangle list is asked for.
 */
#pragma once

#include <vector>

#include "engine/physics/Collider.h"
#include "engine/scene/Component.h"

class btCollisionShape;

namespace engine {

class SphereCollider : public Collider {
    DV_COMPONENT(SphereCollider)
public:
    Vector3 center{};
    float radius = 0.5f;
    static void Reflect(Reflector<SphereCollider>& r);
    btCollisionShape* CreateShape(Vector3 scale) const override;
    Vector3 localCenter() const override { return center; }
    void AppendWorldTriangles(std::vector<float>& verts, std::vector<int>& tris) const override;

protected:
    // The center is left out, just as CreateShape does not use it; the radius keeps its sign here.
    Key ShapeKey() const override { return {radius, 0, 0}; }
};

}  // namespace engine
