/*
 * Holds the shared collider behaviour and the shape code of the box, sphere, capsule and mesh
 * colliders. Each kind turns its settings into geometry twice: CreateShape makes a Bullet shape
 * with the scale built in, which the caller then owns, and AppendWorldTriangles adds plain
 * triangles in world space to lists that several colliders can share. The base class enters and
 * leaves the physics world and reads bounds from the live Bullet object when there is one.
 */
#include <algorithm>
#include <cmath>

#include "engine/core/Debug.h"
#include "engine/physics/BulletConvert.h"
#include "engine/physics/Physics.h"
#include "engine/scene/Reflection.h"

namespace engine {

using namespace physics_detail;

namespace {
Vector3 Abs(Vector3 v) { return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)}; }

void AppendBox(const Transform& t, Vector3 center, Vector3 half, std::vector<float>& verts, std::vector<int>& tris) {
    // verts holds three floats a vertex, so with 24 floats already in it the new corners start at
    // index 8.
    int base = static_cast<int>(verts.size() / 3);
    for (int i = 0; i < 8; ++i) {
        // Bits 0, 1 and 2 of i choose the sign on x, y and z: i = 5 (binary 101) is the corner +x,
        // -y, +z. The face table below depends on this numbering.
        Vector3 local{center.x + ((i & 1) ? half.x : -half.x), center.y + ((i & 2) ? half.y : -half.y),
                      center.z + ((i & 4) ? half.z : -half.z)};
        Vector3 w = t.TransformPoint(local);
        verts.insert(verts.end(), {w.x, w.y, w.z});
    }
    // two triangles a face; winding does not matter to the users (rays and the walkable-surface builder)
    static const int faces[12][3] = {{0, 2, 1}, {1, 2, 3}, {4, 5, 6}, {5, 7, 6}, {0, 1, 4}, {1, 5, 4},
                                     {2, 6, 3}, {3, 6, 7}, {0, 4, 2}, {2, 4, 6}, {1, 3, 5}, {3, 7, 5}};
    for (auto& f : faces) tris.insert(tris.end(), {base + f[0], base + f[1], base + f[2]});
}
}  // namespace

// ------------------------------------------------------------------------------------------------ Collider

Collider::~Collider() {
    if (world_) world_->Unregister(*this);
}

Rigidbody* Collider::attachedRigidbody() const { return gameObject().GetComponentInParent<Rigidbody>(); }

void Collider::OnEnable() { Physics::world().Register(*this); }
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
        btTransform t = body_->body_->getWorldTransform() * body_->compound_->getChildTransform(compoundIndex_);
        body_->compound_->getChildShape(compoundIndex_)->getAabb(t, lo, hi);
    } else {
        const Transform& t = transform();
        // Outside the world there is no live shape to ask, so a temporary one is made; CreateShape
        // hands over ownership, hence the delete below.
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
        local = {Mathf::Clamp(local.x, -h.x, h.x), Mathf::Clamp(local.y, -h.y, h.y), Mathf::Clamp(local.z, -h.z, h.z)};
        return transform().TransformPoint(local + box->center);
    }
    if (auto* sphere = dynamic_cast<const SphereCollider*>(this)) {
        Vector3 s = Abs(transform().lossyScale());
        // A sphere cannot be stretched, so the largest axis scale counts, as in CreateShape:
        // radius 0.5 with scale (1, 3, 2) gives 1.5.
        float r = sphere->radius * std::max({s.x, s.y, s.z});
        Vector3 c = transform().TransformPoint(sphere->center);
        Vector3 d = p - c;
        return d.magnitude() <= r ? p : c + d.normalized() * r;
    }
    Bounds b = bounds();
    return Vector3::Max(b.min(), Vector3::Min(b.max(), p));
}

// ------------------------------------------------------------------------------------------------ shapes

void BoxCollider::Reflect(Reflector<BoxCollider>& r) {
    r.field("isTrigger", &BoxCollider::isTrigger).field("center", &BoxCollider::center).field("size", &BoxCollider::size);
}

btCollisionShape* BoxCollider::CreateShape(Vector3 scale) const {
    // Negative sizes and mirrored scales count by their absolute value, and the floor below keeps
    // a flat box from having zero thickness on an axis.
    Vector3 h = Vector3::Scale(Abs(size), Abs(scale)) * 0.5f;
    auto* s = new btBoxShape(ToBt(Vector3::Max(h, {1e-4f, 1e-4f, 1e-4f})));
    s->setMargin(std::min<btScalar>(0.01, s->getMargin()));
    return s;
}

void BoxCollider::AppendWorldTriangles(std::vector<float>& verts, std::vector<int>& tris) const {
    AppendBox(transform(), center, Abs(size) * 0.5f, verts, tris);
}

void SphereCollider::Reflect(Reflector<SphereCollider>& r) {
    r.field("isTrigger", &SphereCollider::isTrigger)
        .field("center", &SphereCollider::center)
        .field("radius", &SphereCollider::radius);
}

btCollisionShape* SphereCollider::CreateShape(Vector3 scale) const {
    Vector3 s = Abs(scale);
    return new btSphereShape(std::max(1e-4f, std::fabs(radius) * std::max({s.x, s.y, s.z})));
}

void SphereCollider::AppendWorldTriangles(std::vector<float>& verts, std::vector<int>& tris) const {
    // The sphere is handed over as its enclosing cube of 8 corners and 12 triangles, which is
    // coarser than the shape used for collisions.
    float r = std::fabs(radius);
    AppendBox(transform(), center, {r, r, r}, verts, tris);
}

void CapsuleCollider::Reflect(Reflector<CapsuleCollider>& r) {
    r.field("isTrigger", &CapsuleCollider::isTrigger)
        .field("center", &CapsuleCollider::center)
        .field("radius", &CapsuleCollider::radius)
        .field("height", &CapsuleCollider::height)
        .field("direction", &CapsuleCollider::direction);
}

btCollisionShape* CapsuleCollider::CreateShape(Vector3 scale) const {
    Vector3 s = Abs(scale);
    // A direction outside 0..2 is treated as 1, the y axis, here and in AppendWorldTriangles, so
    // both agree on the axis.
    int axis = direction >= 0 && direction <= 2 ? direction : 1;
    float along = s[axis];
    float across = axis == 0 ? std::max(s.y, s.z) : (axis == 1 ? std::max(s.x, s.z) : std::max(s.x, s.y));
    float r = std::max(1e-4f, std::fabs(radius) * across);
    // Bullet wants the length of the middle cylinder without the caps. Radius 0.5 and height 2 at
    // scale 1 give 2 - 1 = 1; height 0.5 would give -0.5, so it becomes 0 and the capsule is a
    // sphere.
    float cyl = std::max(0.0f, std::fabs(height) * along - 2 * r);
    if (axis == 0) return new btCapsuleShapeX(r, cyl);
    if (axis == 2) return new btCapsuleShapeZ(r, cyl);
    return new btCapsuleShape(r, cyl);
}

void CapsuleCollider::AppendWorldTriangles(std::vector<float>& verts, std::vector<int>& tris) const {
    float r = std::fabs(radius);
    Vector3 h{r, r, r};
    int axis = direction >= 0 && direction <= 2 ? direction : 1;
    // The half height never drops below the radius, matching the sphere that CreateShape makes of
    // a short capsule. Radius 0.5, height 2 along y gives half extents (0.5, 1, 0.5).
    h[axis] = std::max(r, std::fabs(height) * 0.5f);
    AppendBox(transform(), center, h, verts, tris);
}

// The Bullet buffers and mesh interface are not copied: the interface points into the source's own
// vectors, and CreateShape fills fresh ones for the copy.
MeshCollider::MeshCollider(const MeshCollider& o)
    : Collider(o), vertices_(o.vertices_), indices_(o.indices_), revision_(o.revision_) {}
MeshCollider::~MeshCollider() = default;

void MeshCollider::SetTriangles(std::vector<Vector3> vertices, std::vector<int> indices) {
    std::vector<int> kept;
    kept.reserve(indices.size());
    size_t dropped = 0;
    int n = static_cast<int>(vertices.size());
    for (size_t i = 0; i + 2 < indices.size(); i += 3) {
        int a = indices[i], b = indices[i + 1], c = indices[i + 2];
        if (a < 0 || b < 0 || c < 0 || a >= n || b >= n || c >= n) {
            ++dropped;
            continue;
        }
        kept.insert(kept.end(), {a, b, c});
    }
    // Leftover indices count as one more dropped triangle: 7 indices with one bad triple report 2.
    if (dropped || indices.size() % 3)
        Debug::LogWarning("MeshCollider '" + name() + "': dropped " + std::to_string(dropped + (indices.size() % 3 ? 1 : 0)) +
                          " triangle(s) with indices outside the vertex list");
    vertices_ = std::move(vertices);
    indices_ = std::move(kept);
    ++revision_;
}

btCollisionShape* MeshCollider::CreateShape(Vector3 scale) const {
    if (indices_.empty()) return new btEmptyShape();
    // Refilling these buffers pulls the data from under a shape this collider made earlier, so
    // that shape must be gone first. The world keeps to this by detaching a collider before
    // attaching it again.
    bulletVerts_.clear();
    bulletVerts_.reserve(vertices_.size() * 3);
    for (auto& v : vertices_) bulletVerts_.insert(bulletVerts_.end(), {v.x, v.y, v.z});
    bulletIndices_ = indices_;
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
    // Indices are shifted past the vertices that other colliders already put in the list.
    for (int i : indices_) tris.push_back(base + i);
}

}  // namespace engine
