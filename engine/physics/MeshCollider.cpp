/*
 * Holds a triangle mesh, drops triangles with bad indices when it is set, and turns the rest into
 * a Bullet shape or into world-space triangles. SetTriangles raises revision_, which ShapeKey
 * returns, so the physics world sees the shape as dirty and makes a new one at its next sync. The
 * arrays that Bullet reads are members because they must outlive the shape.
 */
#include "engine/physics/MeshCollider.h"

#include "engine/core/Debug.h"
#include "engine/physics/BulletConvert.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/scene/Reflection.h"

namespace engine {

using namespace physics_detail;

MeshCollider::MeshCollider(const MeshCollider& o)
    : Collider(o), vertices_(o.vertices_), indices_(o.indices_), revision_(o.revision_) {}

MeshCollider::~MeshCollider() = default;

void MeshCollider::SetTriangles(std::vector<Vector3> vertices, std::vector<int> indices) {
    std::vector<int> kept;
    kept.reserve(indices.size());
    size_t dropped = 0;
    int n = static_cast<int>(vertices.size());
    // The bound i + 2 skips one or two leftover indices at the end.
    for (size_t i = 0; i + 2 < indices.size(); i += 3) {
        int a = indices[i], b = indices[i + 1], c = indices[i + 2];
        if (a < 0 || b < 0 || c < 0 || a >= n || b >= n || c >= n) {
            ++dropped;
            continue;
        }
        kept.insert(kept.end(), {a, b, c});
    }
    if (dropped || indices.size() % 3)
        Debug::LogWarning("MeshCollider '" + name() + "': dropped " +
                          std::to_string(dropped + (indices.size() % 3 ? 1 : 0)) +
                          " triangle(s) with indices outside the vertex list");
    vertices_ = std::move(vertices);
    indices_ = std::move(kept);
    ++revision_;
}

btCollisionShape* MeshCollider::CreateShape(Vector3 scale) const {
    // With no triangles there is nothing to build a tree from, so the collider gets a shape that
    // meets nothing.
    if (indices_.empty()) return new btEmptyShape();
    bulletVerts_.clear();
    bulletVerts_.reserve(vertices_.size() * 3);
    for (auto& v : vertices_) bulletVerts_.insert(bulletVerts_.end(), {v.x, v.y, v.z});
    bulletIndices_ = indices_;
    // The array object stores raw pointers into bulletVerts_ and bulletIndices_, so neither vector
    // may be resized while the shape is in use.
    meshInterface_ = std::make_shared<btTriangleIndexVertexArray>(
        static_cast<int>(bulletIndices_.size() / 3), bulletIndices_.data(), static_cast<int>(3 * sizeof(int)),
        static_cast<int>(vertices_.size()), reinterpret_cast<btScalar*>(bulletVerts_.data()),
        static_cast<int>(3 * sizeof(float)));
    static_assert(sizeof(btScalar) == sizeof(float), "the float build of the physics library is expected");
    auto* s = new btBvhTriangleMeshShape(meshInterface_.get(), true);
    s->setLocalScaling(ToBt(scale));
    return s;
}

void MeshCollider::AppendWorldTriangles(std::vector<float>& verts, std::vector<int>& tris) const {
    int base = static_cast<int>(verts.size() / 3);
    const Transform& t = transform();
    for (auto& v : vertices_) {
        Vector3 w = t.TransformPoint(v);
        verts.insert(verts.end(), {w.x, w.y, w.z});
    }
    for (int i : indices_) tris.push_back(base + i);
}

}  // namespace engine
