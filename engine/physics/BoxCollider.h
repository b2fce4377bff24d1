/*
 * Declares a box-shaped collider whose fields are turned into a Bullet shape or into triangles on
 * request.
 */
#pragma once

#include <vector>

#include "engine/physics/Collider.h"
#include "engine/scene/Component.h"

class btCollisionShape;

namespace engine {

class BoxCollider : public Collider {
    DV_COMPONENT(BoxCollider)
public:
    Vector3 center{};
    Vector3 size{1, 1, 1};
    static void Reflect(Reflector<BoxCollider>& r);
    btCollisionShape* CreateShape(Vector3 scale) const override;
    Vector3 localCenter() const override { return center; }
    void AppendWorldTriangles(std::vector<float>& verts, std::vector<int>& tris) const override;

protected:
    // Holds the size because CreateShape() reads it; center is left out since it does not alter
    // the shape. A new field that CreateShape() uses belongs in here too.
    Key ShapeKey() const override { return {size.x, size.y, size.z}; }
};

}  // namespace engine
