#include <gtest/gtest.h>

#include "engine/graphics/SkinnedMeshRenderer.h"
#include "engine/scene/Engine.h"
#include "tests/support/VectorNear.h"

using namespace engine;

namespace {

using dvtest::ExpectNear;

// A bar two units tall standing on a two-bone chain (the lower bone at 0, the upper at 1), its vertices along the
// y axis: the bottom one on the lower bone, the top one on the upper, the middle one shared half and half.
struct Arm {
    GameObject* root;
    Transform* lower;
    Transform* upper;
    SkinnedMeshRenderer* skin;
};

Arm MakeArm(Engine& engine, Vector3 at) {
    Arm a;
    a.root = engine.CreateObject("Arm");
    a.root->transform().SetPosition(at);
    a.lower = &engine.CreateObject("Lower")->transform();
    a.lower->SetParent(&a.root->transform(), false);
    a.upper = &engine.CreateObject("Upper")->transform();
    a.upper->SetParent(a.lower, false);
    a.upper->SetLocalPosition({0, 1, 0});
    a.skin = a.root->AddComponent<SkinnedMeshRenderer>();
    auto mesh = std::make_shared<Mesh>();
    mesh->primitive = PrimitiveType::Custom;
    mesh->vertices = {{0, 0, 0}, {0, 1, 0}, {0, 2, 0}};
    mesh->normals = {{1, 0, 0}, {1, 0, 0}, {1, 0, 0}};
    mesh->boneWeights = {
        {{0, 0, 0, 0}, {1, 0, 0, 0}}, {{0, 1, 0, 0}, {0.5f, 0.5f, 0, 0}}, {{1, 0, 0, 0}, {1, 0, 0, 0}}};
    mesh->triangles = {0, 1, 2};
    mesh->bounds = Bounds({0, 1, 0}, {0.2f, 2, 0.2f});  // the bar's thickness
    a.skin->mesh = mesh;
    a.skin->bones = {a.lower, a.upper};
    a.skin->rootBone = a.lower;
    a.skin->BindToCurrentPose();
    return a;
}

TEST(SkinnedMeshRenderer, BindPoseGivesTheIdentityPalette) {
    Engine engine;
    Arm a = MakeArm(engine, {3, 0, -2});
    std::vector<Matrix4x4> palette;
    a.skin->ComputeBonePalette(palette);
    ASSERT_EQ(palette.size(), 2u);
    for (const auto& m : palette)
        for (int i = 0; i < 16; ++i) EXPECT_NEAR(m.m[i], Matrix4x4::identity().m[i], 1e-5) << i;
    // moving the whole character moves no vertex in its own space
    a.root->transform().SetPosition({10, 5, 1});
    a.skin->ComputeBonePalette(palette);
    std::vector<Vector3> posed;
    SkinnedMeshRenderer::Skin(*a.skin->mesh, palette, posed);
    ExpectNear(posed[2], {0, 2, 0});
}

// Bending the upper bone 90 degrees about z: the top vertex swings round the elbow, the shared one goes half way
// (blended, so it leaves the bar), the bottom one stays; normals turn with their bones.
TEST(SkinnedMeshRenderer, PaletteMovesVerticesWithTheirBones) {
    Engine engine;
    Arm a = MakeArm(engine, {3, 0, -2});
    a.root->transform().SetRotation(Quaternion::Euler(0, 90, 0));  // the character's own turn must not matter
    a.upper->SetLocalRotation(Quaternion::Euler(0, 0, 90));
    std::vector<Matrix4x4> palette;
    a.skin->ComputeBonePalette(palette);
    std::vector<Vector3> posed, normals;
    SkinnedMeshRenderer::Skin(*a.skin->mesh, palette, posed, &normals);
    // the top vertex was one unit above the elbow; a turn of +90 about z takes +y to -x
    ExpectNear(posed[0], {0, 0, 0});
    ExpectNear(posed[1], {0, 1, 0});
    ExpectNear(posed[2], {-1, 1, 0});
    ExpectNear(normals[2], {0, 1, 0});
    ExpectNear(normals[0], {1, 0, 0});
    // the world box holds the posed vertices
    Bounds box = a.skin->worldBounds();
    const Matrix4x4 world = a.root->transform().localToWorldMatrix();
    for (auto p : posed) {
        Vector3 w = world.MultiplyPoint3x4(p);
        EXPECT_TRUE(box.Contains(w)) << w.x << " " << w.y << " " << w.z;
    }
}

// A long chain (past the 64 bones a character may use) against a reference built from the chain's own matrices.
TEST(SkinnedMeshRenderer, LongChainMatchesAReference) {
    Engine engine;
    auto* root = engine.CreateObject("Tail");
    auto* skin = root->AddComponent<SkinnedMeshRenderer>();
    auto mesh = std::make_shared<Mesh>();
    mesh->primitive = PrimitiveType::Custom;
    const int count = 100;
    Transform* parent = &root->transform();
    for (int j = 0; j < count; ++j) {
        auto* t = &engine.CreateObject("B" + std::to_string(j))->transform();
        t->SetParent(parent, false);
        t->SetLocalPosition({0, 0.1f, 0});
        skin->bones.push_back(t);
        mesh->vertices.push_back({0.05f, 0.1f * (j + 1), 0});
        mesh->boneWeights.push_back(
            {{static_cast<uint16_t>(j), static_cast<uint16_t>(j > 0 ? j - 1 : 0), 0, 0}, {0.75f, 0.25f, 0, 0}});
        parent = t;
    }
    skin->mesh = mesh;
    skin->BindToCurrentPose();
    EXPECT_EQ(skin->Validate(), "");
    std::vector<Matrix4x4> bindWorld;
    for (auto& b : skin->bones) bindWorld.push_back(b->localToWorldMatrix());
    for (int j = 0; j < count; ++j) skin->bones[j]->SetLocalRotation(Quaternion::Euler(3.0f + j % 5, 0, 2.0f));
    std::vector<Matrix4x4> palette;
    skin->ComputeBonePalette(palette);
    std::vector<Vector3> posed;
    SkinnedMeshRenderer::Skin(*mesh, palette, posed);
    for (int j = 0; j < count; ++j) {
        const auto& w = mesh->boneWeights[j];
        Vector3 expected{};
        for (int k = 0; k < 2; ++k) {
            const int b = w.boneIndex[k];
            Vector3 inBone = bindWorld[b].inverse().MultiplyPoint3x4(mesh->vertices[j]);
            expected += skin->bones[b]->TransformPoint(inBone) * w.weight[k];
        }
        ExpectNear(posed[j], expected, 1e-3f);
    }
}

TEST(SkinnedMeshRenderer, ValidateNamesTheFault) {
    Engine engine;
    Arm a = MakeArm(engine, {});
    EXPECT_EQ(a.skin->Validate(), "");
    a.skin->bindPoses.pop_back();
    EXPECT_EQ(a.skin->Validate(), "1 bind poses for 2 bones");
    a.skin->BindToCurrentPose();
    a.skin->mesh->boneWeights[1].boneIndex[1] = 2;
    EXPECT_EQ(a.skin->Validate(), "vertex 1 names bone 2 of 2");
    a.skin->bones.resize(SkinnedMeshRenderer::kMaxBones + 1);
    a.skin->BindToCurrentPose();
    EXPECT_EQ(a.skin->Validate(), "129 bones, more than the 128 allowed");
}

// A copied character drives its copy with its own bones, and a destroyed bone leaves its vertices in the bind pose.
TEST(SkinnedMeshRenderer, CopiesBindToTheirOwnRig) {
    Engine engine;
    Arm a = MakeArm(engine, {});
    GameObject* copy = engine.Instantiate(*a.root);
    auto* skin = copy->GetComponent<SkinnedMeshRenderer>();
    ASSERT_NE(skin, nullptr);
    ASSERT_EQ(skin->bones.size(), 2u);
    EXPECT_NE(skin->bones[1].get(), a.upper);
    EXPECT_EQ(skin->bones[1].get(), copy->transform().Find("Lower/Upper"));
    EXPECT_EQ(skin->rootBone.get(), copy->transform().Find("Lower"));
    EXPECT_EQ(skin->mesh, a.skin->mesh);
    EXPECT_NE(copy->GetComponent<MeshRenderer>(), nullptr);  // found as a mesh renderer too

    a.upper->SetLocalRotation(Quaternion::Euler(0, 0, 90));
    engine.Destroy(&a.upper->gameObject());
    engine.Frame(1.0f / 60);
    std::vector<Matrix4x4> palette;
    a.skin->ComputeBonePalette(palette);
    std::vector<Vector3> posed;
    SkinnedMeshRenderer::Skin(*a.skin->mesh, palette, posed);
    ExpectNear(posed[2], {0, 2, 0});
}

}  // namespace
