/*
 * Checks mesh data directly, without an engine or a scene. Small hand-made meshes exercise
 * validation, submesh defaults and the recalculation of normals and tangents, while the built-in
 * shapes are walked triangle by triangle to see which way they face. The material test at the end
 * covers how texture names map to fields or to the general texture table.
 */
#include <gtest/gtest.h>

#include "engine/graphics/Material.h"
#include "engine/graphics/Mesh.h"
#include "engine/graphics/MeshRenderer.h"

using namespace engine;

namespace {

// The smallest valid mesh: three vertices, one triangle, and no normals, uvs, weights or
// submeshes. Validate accepts those lists when they are absent, and complains only when one is
// filled with the wrong count.
Mesh Triangle() {
    Mesh m;
    m.primitive = PrimitiveType::Custom;
    m.vertices = {{0, 0, 0}, {0, 1, 0}, {1, 0, 0}};
    m.triangles = {0, 1, 2};
    return m;
}

TEST(Mesh, ValidateNamesTheFirstFault) {
    struct Case {
        const char* what;
        void (*spoil)(Mesh&);
        const char* expected;
    };
    // Each case spoils one thing in a fresh triangle, so the message can only come from that
    // change. The lambdas capture nothing, which lets them convert to the plain function pointer
    // in Case.
    const Case cases[] = {
        {"consistent", [](Mesh&) {}, ""},
        {"normals short",
         [](Mesh& m) {
             m.normals = {{0, 0, 1}};
         },
         "normal count 1 does not match the 3 vertices"},
        {"uvs long", [](Mesh& m) { m.uv.resize(4); }, "uv count 4 does not match the 3 vertices"},
        {"weights short", [](Mesh& m) { m.boneWeights.resize(2); },
         "bone weight count 2 does not match the 3 vertices"},
        {"index past the end", [](Mesh& m) { m.triangles[1] = 3; }, "index 3 at 1 is past the 3 vertices"},
        {"loose index", [](Mesh& m) { m.triangles.push_back(0); }, "index count 4 is not a multiple of 3"},
        {"submesh past the end",
         [](Mesh& m) {
             // Starts at 0 and asks for 6 indices where the list has only 3.
             m.subMeshes = {{0, 6}};
         },
         "submesh 0 does not cover whole triangles of the index list"},
        {"submesh mid-triangle",
         [](Mesh& m) {
             // Even an empty range is refused when its start is not a multiple of 3.
             m.subMeshes = {{1, 0}};
         },
         "submesh 0 does not cover whole triangles of the index list"},
    };
    for (const auto& c : cases) {
        Mesh m = Triangle();
        c.spoil(m);
        EXPECT_EQ(m.Validate(), c.expected) << c.what;
    }
}

TEST(Mesh, SubmeshesDefaultToTheWholeIndexList) {
    Mesh m = Triangle();
    EXPECT_EQ(m.subMeshCount(), 1);
    EXPECT_EQ(m.subMesh(0), (SubMesh{0, 3}));
    // An index past the last submesh gives a default SubMesh instead of failing.
    EXPECT_EQ(m.subMesh(1), SubMesh{});
    // Once the list has entries they replace the implied whole-mesh one, and an empty entry still
    // counts.
    m.subMeshes = {{0, 0}, {0, 3}};
    EXPECT_EQ(m.subMeshCount(), 2);
    EXPECT_EQ(m.subMesh(1), (SubMesh{0, 3}));
}

// Every built-in solid faces out: front sides (by the winding rule) and normals point away from its centre, and the
// bounds are the documented sizes.
TEST(Mesh, PrimitivesFaceOutwardWithTheirSizes) {
    struct Case {
        PrimitiveType type;
        Vector3 size;
    };
    for (auto c : {Case{PrimitiveType::Cube, {1, 1, 1}}, Case{PrimitiveType::Sphere, {1, 1, 1}},
                   Case{PrimitiveType::Capsule, {1, 2, 1}}, Case{PrimitiveType::Plane, {10, 0, 10}},
                   Case{PrimitiveType::Quad, {1, 1, 0}}}) {
        auto m = Mesh::CreatePrimitive(c.type);
        SCOPED_TRACE(m->name);
        EXPECT_EQ(m->primitive, c.type);
        EXPECT_EQ(m->Validate(), "");
        EXPECT_EQ(m->tangents.size(), m->vertices.size());
        // The flat axes are checked too: the plane must have no height and the quad no depth.
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(m->bounds.size()[k], c.size[k], 1e-4);
        int faces = 0;
        for (size_t t = 0; t < m->triangles.size(); t += 3) {
            Vector3 a = m->vertices[m->triangles[t]], b = m->vertices[m->triangles[t + 1]],
                    cc = m->vertices[m->triangles[t + 2]];
            // The cross product of two edges points out of the front side, and its length is twice
            // the triangle's area, so a collapsed triangle gives nearly zero and has no direction
            // to test.
            Vector3 f = Vector3::Cross(b - a, cc - a);
            if (f.magnitude() < 1e-7f) continue;  // the spheres' poles
            ++faces;
            // The closed solids are centred on the origin, so a triangle's midpoint serves as its
            // outward direction. The plane and quad pass through the origin, where that midpoint
            // would lie in the surface and give a dot product of 0, so they use a fixed direction.
            Vector3 outward = c.type == PrimitiveType::Plane  ? Vector3::up()
                              : c.type == PrimitiveType::Quad ? Vector3::back()
                                                              : (a + b + cc) / 3.0f;
            EXPECT_GT(Vector3::Dot(f, outward), 0) << "triangle " << t / 3;
            EXPECT_GT(Vector3::Dot(m->normals[m->triangles[t]], outward), 0) << "triangle " << t / 3;
        }
        // Without this, a shape whose triangles were all skipped as degenerate would pass.
        EXPECT_GT(faces, 0);
    }
    EXPECT_EQ(MeshRenderer::Primitive(PrimitiveType::Cube), Mesh::BuiltIn(PrimitiveType::Cube));
}

TEST(Mesh, RecalculatedNormalsAndTangentsFollowTheUvs) {
    Mesh m;
    m.primitive = PrimitiveType::Custom;
    // a quad in the xy plane, front towards -z; u runs along +x, v along +y
    m.vertices = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    m.uv = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    // With this order the first triangle's edges are (1, 1, 0) and (1, 0, 0), whose cross product
    // is (0, 0, -1), the expected normal.
    m.triangles = {0, 2, 1, 0, 3, 2};
    m.RecalculateNormals();
    m.RecalculateTangents();
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_NEAR(m.normals[i].z, -1, 1e-5);
        EXPECT_NEAR(m.tangents[i].x, 1, 1e-5);
    }
    // Kept as a reference because the test fixes only that mirroring reverses the sign, not which
    // sign is which.
    const float w = m.tangents[0].w;
    // mirrored uvs (u running along -x) flip the bitangent's side
    m.uv = {{1, 0}, {0, 0}, {0, 1}, {1, 1}};
    m.RecalculateTangents();
    EXPECT_NEAR(m.tangents[0].x, -1, 1e-5);
    EXPECT_EQ(m.tangents[0].w, -w);
}

TEST(Material, NamedSlotsAreTheMaps) {
    auto mat = Material::Create("m");
    auto normal = Texture::Create(2, 2), extra = Texture::Create(1, 1);
    mat->SetTexture("_BumpMap", normal);
    mat->SetTexture("_DetailAlbedoMap", extra);
    EXPECT_EQ(mat->normalMap, normal);
    EXPECT_EQ(mat->GetTexture("_BumpMap"), normal);
    EXPECT_EQ(mat->GetTexture("_DetailAlbedoMap"), extra);
    // A name that has its own field is stored there alone, so the field and the table cannot
    // disagree. Other names go to the table, and a slot that was never set reads as null.
    EXPECT_EQ(mat->textures.count("_BumpMap"), 0u);
    EXPECT_EQ(mat->GetTexture("_EmissionMap"), nullptr);
}

}  // namespace
