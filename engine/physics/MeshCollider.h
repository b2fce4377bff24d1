#pragma once

#include <memory>
#include <vector>

#include "engine/physics/Collider.h"
#include "engine/scene/Component.h"

class btCollisionShape;
class btTriangleIndexVertexArray;

namespace engine {

// A static triangle mesh in the object's local space. On a non-kinematic body it still stays static (logged).
class MeshCollider : public Collider {
    DV_COMPONENT(MeshCollider)
public:
    MeshCollider() = default;
    MeshCollider(const MeshCollider& o);
    ~MeshCollider() override;
    // Three indices a triangle; indices outside the vertex list drop that triangle (logged).
    void SetTriangles(std::vector<Vector3> vertices, std::vector<int> indices);
    const std::vector<Vector3>& vertices() const { return vertices_; }
    const std::vector<int>& indices() const { return indices_; }
    btCollisionShape* CreateShape(Vector3 scale) const override;
    Vector3 localCenter() const override { return {}; }
    void AppendWorldTriangles(std::vector<float>& verts, std::vector<int>& tris) const override;

protected:
    Key ShapeKey() const override { return {static_cast<float>(revision_), 0, 0}; }

private:
    std::vector<Vector3> vertices_;
    std::vector<int> indices_;
    int revision_ = 0;
    mutable std::vector<float> bulletVerts_;  // kept alive for the shape that reads them
    mutable std::vector<int> bulletIndices_;
    mutable std::shared_ptr<btTriangleIndexVertexArray> meshInterface_;
};

}  // namespace engine
