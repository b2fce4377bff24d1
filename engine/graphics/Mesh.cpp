/*
 * Derives a mesh's bounds, normals and tangents, checks its arrays against each other and builds
 * the basic shapes. CreatePrimitive fills the arrays through Builder, then derives tangents and
 * bounds from them; BuiltIn keeps one result per type. The normal and tangent passes skip
 * triangles with an index out of range, while Validate reports such an index as text. Tangents are
 * built on the normals, so after an edit the normals must be recalculated first.
 */
#include "engine/graphics/Mesh.h"

#include <cmath>
#include <mutex>

#include "engine/core/Mathf.h"

namespace engine {

SubMesh Mesh::subMesh(int i) const {
    // Without a submesh list, the whole index list counts as submesh 0.
    if (subMeshes.empty()) return i == 0 ? SubMesh{0, static_cast<uint32_t>(triangles.size())} : SubMesh{};
    if (i < 0 || i >= static_cast<int>(subMeshes.size())) return {};
    return subMeshes[static_cast<size_t>(i)];
}

void Mesh::RecalculateBounds() {
    if (vertices.empty()) {
        bounds = {};
        return;
    }
    // Starts from a real vertex; starting from zero would stretch the box of an off-centre mesh to
    // the origin.
    Vector3 lo = vertices.front(), hi = lo;
    for (const auto& v : vertices) {
        lo = Vector3::Min(lo, v);
        hi = Vector3::Max(hi, v);
    }
    bounds.SetMinMax(lo, hi);
}

void Mesh::RecalculateNormals() {
    normals.assign(vertices.size(), Vector3{});
    const size_t n = vertices.size();
    for (size_t t = 0; t + 2 < triangles.size(); t += 3) {
        uint32_t a = triangles[t], b = triangles[t + 1], c = triangles[t + 2];
        if (a >= n || b >= n || c >= n) continue;
        // the cross product's length is twice the area: bigger faces weigh more
        Vector3 fn = Vector3::Cross(vertices[b] - vertices[a], vertices[c] - vertices[a]);
        normals[a] += fn;
        normals[b] += fn;
        normals[c] += fn;
    }
    // A vertex in no usable triangle, or whose face normals cancel out, has no direction to
    // normalize.
    for (auto& v : normals) v = v.magnitude() > 0 ? v.normalized() : Vector3::up();
}

void Mesh::RecalculateTangents() {
    const size_t n = vertices.size();
    // Normals with a matching count are used as they stand, even if the vertices have moved since.
    if (normals.size() != n) RecalculateNormals();
    std::vector<Vector3> tu(n), tv(n);
    if (uv.size() == n) {
        for (size_t t = 0; t + 2 < triangles.size(); t += 3) {
            uint32_t a = triangles[t], b = triangles[t + 1], c = triangles[t + 2];
            if (a >= n || b >= n || c >= n) continue;
            Vector3 e1 = vertices[b] - vertices[a], e2 = vertices[c] - vertices[a];
            Vector2 d1 = uv[b] - uv[a], d2 = uv[c] - uv[a];
            float det = d1.x * d2.y - d2.x * d1.y;
            // Texture coordinates that cover no area give no direction.
            if (std::fabs(det) < 1e-12f) continue;
            float r = 1.0f / det;
            // Solves e1 = d1.x * sdir + d1.y * tdir, and the same for e2, for the directions in
            // which u and v grow. Edges (1, 0, 0) and (0, 1, 0) with uv steps (1, 0) and (0, 1)
            // give back those two edges.
            Vector3 sdir = (e1 * d2.y - e2 * d1.y) * r, tdir = (e2 * d1.x - e1 * d2.x) * r;
            for (uint32_t k : {a, b, c}) {
                tu[k] += sdir;
                tv[k] += tdir;
            }
        }
    }
    tangents.resize(n);
    for (size_t i = 0; i < n; ++i) {
        Vector3 nn = normals[i];
        // Gram-Schmidt against the normal; fall back to any direction across it
        Vector3 t = tu[i] - nn * Vector3::Dot(nn, tu[i]);
        if (t.magnitude() < 1e-6f) {
            Vector3 axis = std::fabs(nn.x) < 0.9f ? Vector3::right() : Vector3::forward();
            t = axis - nn * Vector3::Dot(nn, axis);
        }
        t.Normalize();
        // w records the handedness, so that cross(normal, tangent) * w points the way v grows. The
        // Quad primitive has normal (0, 0, -1) and tangent (1, 0, 0); their cross product is (0,
        // -1, 0) while v grows along +y, so w is -1.
        float w = Vector3::Dot(Vector3::Cross(nn, t), tv[i]) < 0 ? -1.0f : 1.0f;
        tangents[i] = {t, w};
    }
}

// Returns the first problem found, or an empty string when there is none.
std::string Mesh::Validate() const {
    const size_t n = vertices.size();
    auto attr = [n](size_t count, const char* what) -> std::string {
        // An empty array means the attribute is absent, which is allowed.
        if (count == 0 || count == n) return {};
        return std::string(what) + " count " + std::to_string(count) + " does not match the " + std::to_string(n) +
               " vertices";
    };
    for (auto e : {attr(normals.size(), "normal"), attr(tangents.size(), "tangent"), attr(uv.size(), "uv"),
                   attr(boneWeights.size(), "bone weight")})
        if (!e.empty()) return e;
    if (triangles.size() % 3 != 0) return "index count " + std::to_string(triangles.size()) + " is not a multiple of 3";
    for (size_t i = 0; i < triangles.size(); ++i)
        if (triangles[i] >= n)
            return "index " + std::to_string(triangles[i]) + " at " + std::to_string(i) + " is past the " +
                   std::to_string(n) + " vertices";
    for (size_t s = 0; s < subMeshes.size(); ++s) {
        const auto& sm = subMeshes[s];
        // Widened before adding: in 32 bits 4294967295 + 3 would wrap to 2 and pass the test.
        if (static_cast<uint64_t>(sm.indexStart) + sm.indexCount > triangles.size() || sm.indexStart % 3 != 0 ||
            sm.indexCount % 3 != 0)
            return "submesh " + std::to_string(s) + " does not cover whole triangles of the index list";
    }
    return {};
}

namespace {

// Appends to the mesh it refers to. Vertices must go in before the triangles that use them, as Tri
// reads their positions.
struct Builder {
    Mesh& m;
    // Appends a triangle so that its front faces the side `outward` points to.
    void Tri(uint32_t a, uint32_t b, uint32_t c, Vector3 outward) {
        Vector3 f = Vector3::Cross(m.vertices[b] - m.vertices[a], m.vertices[c] - m.vertices[a]);
        // Swapping two corners reverses the winding. A triangle without area, as at a sphere's
        // poles, gives 0 and goes in as it is.
        if (Vector3::Dot(f, outward) < 0) std::swap(b, c);
        m.triangles.insert(m.triangles.end(), {a, b, c});
    }
    // Grows the three arrays together, so that their counts stay equal.
    uint32_t Vertex(Vector3 p, Vector3 n, Vector2 t) {
        m.vertices.push_back(p);
        m.normals.push_back(n);
        m.uv.push_back(t);
        return static_cast<uint32_t>(m.vertices.size() - 1);
    }
    // The corners go round from o, and the two triangles share the diagonal from b to b + 2. Each
    // quad has its own four vertices, which keeps a cube's edges hard.
    void Quad(Vector3 o, Vector3 du, Vector3 dv, Vector3 n) {
        uint32_t b = Vertex(o, n, {0, 0});
        Vertex(o + du, n, {1, 0});
        Vertex(o + du + dv, n, {1, 1});
        Vertex(o + dv, n, {0, 1});
        Tri(b, b + 1, b + 2, n);
        Tri(b, b + 2, b + 3, n);
    }
    // A sphere of `radius`; with halfBody > 0 its halves move apart by that much each way, joined by a tube.
    void Rings(float radius, float halfBody) {
        // stacks must stay even, so that ring stacks / 2 falls on the equator, where a capsule is
        // parted.
        const int slices = 24, stacks = 16;
        auto ring = [&](int i, float offset, float v) {
            uint32_t first = static_cast<uint32_t>(m.vertices.size());
            float phi = static_cast<float>(i) / stacks * Mathf::PI;
            // One vertex more than there are slices: the last lies on the first but has u = 1
            // instead of 0, so the texture does not run backwards across the final slice.
            for (int j = 0; j <= slices; ++j) {
                float th = static_cast<float>(j) / slices * 2.0f * Mathf::PI;
                Vector3 n{std::sin(phi) * std::cos(th), std::cos(phi), std::sin(phi) * std::sin(th)};
                Vertex(n * radius + Vector3{0, offset, 0}, n, {static_cast<float>(j) / slices, v});
            }
            return first;
        };
        auto band = [&](uint32_t top, uint32_t bottom) {
            for (uint32_t j = 0; j < static_cast<uint32_t>(slices); ++j) {
                uint32_t a = top + j, b = bottom + j;
                Tri(a, b, a + 1, m.normals[a] + m.normals[b] + m.normals[a + 1]);
                Tri(a + 1, b, b + 1, m.normals[a + 1] + m.normals[b] + m.normals[b + 1]);
            }
        };
        const float total = 2 * radius + 2 * halfBody;
        uint32_t prev = 0;
        for (int i = 0; i <= stacks; ++i) {
            float offset = halfBody > 0 ? (i <= stacks / 2 ? halfBody : -halfBody) : 0;
            float y = std::cos(static_cast<float>(i) / stacks * Mathf::PI) * radius + offset;
            // v grows with height from 0 at the bottom to 1 at the top; with radius and halfBody
            // both 0.5, the tube spans 0.25 to 0.75.
            uint32_t cur = ring(i, offset, (y + radius + halfBody) / total);
            if (i > 0) band(prev, cur);
            if (halfBody > 0 && i == stacks / 2) {
                // the equator again at the lower height: the tube between the halves
                uint32_t lower = ring(i, -halfBody, radius / total);
                band(cur, lower);
                cur = lower;
            }
            prev = cur;
        }
    }
};

}  // namespace

std::shared_ptr<Mesh> Mesh::CreatePrimitive(PrimitiveType type) {
    auto m = std::make_shared<Mesh>();
    m->primitive = type;
    Builder b{*m};
    switch (type) {
        case PrimitiveType::Cube:
            m->name = "Cube";
            b.Quad({-0.5f, -0.5f, -0.5f}, {1, 0, 0}, {0, 1, 0}, {0, 0, -1});
            b.Quad({0.5f, -0.5f, 0.5f}, {-1, 0, 0}, {0, 1, 0}, {0, 0, 1});
            b.Quad({0.5f, -0.5f, -0.5f}, {0, 0, 1}, {0, 1, 0}, {1, 0, 0});
            b.Quad({-0.5f, -0.5f, 0.5f}, {0, 0, -1}, {0, 1, 0}, {-1, 0, 0});
            b.Quad({-0.5f, 0.5f, -0.5f}, {1, 0, 0}, {0, 0, 1}, {0, 1, 0});
            b.Quad({-0.5f, -0.5f, 0.5f}, {1, 0, 0}, {0, 0, -1}, {0, -1, 0});
            break;
        case PrimitiveType::Plane:
            m->name = "Plane";
            b.Quad({-5, 0, -5}, {10, 0, 0}, {0, 0, 10}, {0, 1, 0});
            break;
        case PrimitiveType::Quad:
            m->name = "Quad";
            b.Quad({-0.5f, -0.5f, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, -1});
            break;
        case PrimitiveType::Sphere:
            m->name = "Sphere";
            b.Rings(0.5f, 0);
            break;
        case PrimitiveType::Capsule:
            m->name = "Capsule";
            b.Rings(0.5f, 0.5f);
            break;
        case PrimitiveType::Custom:
            break;
    }
    // The builder's normals match the vertices in number and are kept. Custom adds no vertices and
    // stays empty.
    if (!m->vertices.empty()) m->RecalculateTangents();
    m->RecalculateBounds();
    return m;
}

// Hands out the same mesh for a type each time, so a change to it shows to all holders;
// CreatePrimitive gives a separate one. The lock covers the first build, so two threads cannot
// both make it.
std::shared_ptr<Mesh> Mesh::BuiltIn(PrimitiveType type) {
    static std::mutex mutex;
    static std::shared_ptr<Mesh> made[6];
    std::lock_guard lock(mutex);
    auto& m = made[static_cast<int>(type)];
    if (!m) m = CreatePrimitive(type);
    return m;
}

}  // namespace engine
