#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Bounds.h"
#include "engine/core/Matrix4x4.h"
#include "engine/core/Vector2.h"
#include "engine/core/Vector4.h"

namespace engine {

enum class PrimitiveType { Cube, Plane, Sphere, Capsule, Quad, Custom };

// The bones that move one vertex: up to four, weights summing to 1, unused slots weighing 0.
struct BoneWeight {
    std::array<uint16_t, 4> boneIndex{};
    std::array<float, 4> weight{};
    constexpr bool operator==(const BoneWeight&) const = default;
};

// A run of the index list drawn with one material: submesh i uses the renderer's material i.
struct SubMesh {
    uint32_t indexStart = 0;
    uint32_t indexCount = 0;
    constexpr bool operator==(const SubMesh&) const = default;
};

// Geometry of a mesh: vertex attributes (positions required, the others empty or one per vertex), triangles as
// three indices each, and submeshes. A triangle's front is the side Cross(b - a, c - a) points to (clockwise seen
// from the front, in our left-handed space). A built-in primitive keeps its tag so a renderer may use its own copy.
// Meshes are shared (std::shared_ptr) by renderers and by the model cache: change one only before it is shared,
// then call Apply() so renderers upload it again.
class Mesh {
public:
    std::string name;
    PrimitiveType primitive = PrimitiveType::Cube;
    std::vector<Vector3> vertices;
    std::vector<Vector3> normals;
    std::vector<Vector4> tangents;  // xyz along +u, w = +1 or -1: the side the bitangent is on
    std::vector<Vector2> uv;
    std::vector<BoneWeight> boneWeights;
    std::vector<uint32_t> triangles;
    // Empty: one submesh over all triangles.
    std::vector<SubMesh> subMeshes;
    // Box around the vertices in the mesh's own space (before skinning).
    Bounds bounds;

    int subMeshCount() const { return subMeshes.empty() ? 1 : static_cast<int>(subMeshes.size()); }
    SubMesh subMesh(int i) const;
    bool skinned() const { return !boneWeights.empty(); }

    void RecalculateBounds();
    // Area-weighted smooth normals from the triangles.
    void RecalculateNormals();
    // Tangents from the uvs (needs normals and uvs); a vertex without a usable uv direction gets one along x.
    void RecalculateTangents();
    // Empty when the data is consistent; otherwise the first fault in a sentence. A renderer draws nothing of an
    // inconsistent mesh, a loader refuses it.
    std::string Validate() const;

    // Bumped on every change so that a renderer knows when to upload again.
    uint64_t version() const { return version_; }
    void Apply() { ++version_; }

    // A primitive with its geometry (cube 1 unit, plane 10 x 10 facing +y, quad 1 x 1 facing -z, sphere of
    // diameter 1, capsule 2 tall and 1 wide along y), made fresh.
    static std::shared_ptr<Mesh> CreatePrimitive(PrimitiveType type);
    // One shared instance per primitive, made on first use; never change it.
    static std::shared_ptr<Mesh> BuiltIn(PrimitiveType type);

private:
    uint64_t version_ = 1;
};

}  // namespace engine
