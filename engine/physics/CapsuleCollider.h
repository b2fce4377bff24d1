#pragma once

#include <vector>

#include "engine/physics/Collider.h"
#include "engine/scene/Component.h"

class btCollisionShape;

namespace engine {

// Capsule along one local axis: direction 0 = x, 1 = y (default), 2 = z; height includes both caps.
class CapsuleCollider : public Collider {
    DV_COMPONENT(CapsuleCollider)
public:
    Vector3 center{};
    float radius = 0.5f;
    float height = 2.0f;
    int direction = 1;
    static void Reflect(Reflector<CapsuleCollider>& r);
    btCollisionShape* CreateShape(Vector3 scale) const override;
    Vector3 localCenter() const override { return center; }
    void AppendWorldTriangles(std::vector<float>& verts, std::vector<int>& tris) const override;

protected:
    Key ShapeKey() const override { return {radius, height, static_cast<float>(direction)}; }
};

}  // namespace engine
