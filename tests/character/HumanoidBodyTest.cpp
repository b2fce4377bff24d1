/*
 * Builds a humanoid rig, attaches a skinned body to it and checks that the mesh is bound to the
 * bones, follows them when the pose changes and can be built part by part. The fixture makes the
 * rig first and then the body on a child object, because the mesh is shaped from the bones. To
 * learn where the body would be drawn, the tests skin its vertices themselves from the current
 * bones, so a measurement holds only for the pose at that moment.
 */
#include <gtest/gtest.h>

#include "engine/animation/Animator.h"
#include "engine/scene/Engine.h"
#include "packages/character/HumanoidBody.h"

using namespace engine;
using packages::character::HumanoidBody;

namespace {

// Raises the right hand to a fixed point in the IK pass.
class ReachUp : public Component {
    DV_COMPONENT(ReachUp)
public:
    // A world position, as the test derives it from the shoulder's and compares it with the
    // hand's.
    Vector3 goal;
    // The Animator is looked up on this component's own object, so both must sit on the character.
    // Full weight asks for the goal itself, not a blend with the animated pose.
    void OnAnimatorIK(int) override {
        auto* a = GetComponent<Animator>();
        a->SetIKPosition(AvatarIKGoal::RightHand, goal);
        a->SetIKPositionWeight(AvatarIKGoal::RightHand, 1);
    }
};

struct BodyFixture : ::testing::Test {
    Engine engine;
    GameObject* character = nullptr;
    Animator* animator = nullptr;
    SkinnedMeshRenderer* body = nullptr;
    void SetUp() override {
        Engine::BuildScope scope(engine);
        character = engine.CreateObject("Character");
        // Away from the origin and turned, so that mixing up local and world space changes the
        // results.
        character->transform().SetPosition({3, 0, -1});
        character->transform().SetEulerAngles({0, 40, 0});
        animator = character->AddComponent<Animator>();
        HumanoidRig::Build(*character);
        GameObject* holder = GameObject::Create("Body", &character->transform());
        body = HumanoidBody::Attach(*holder, character->transform(),
                                    HumanoidBody::BodyMesh(character->transform(), holder->transform()), {});
    }
    // Where the vertices moved only by `bone` are, on average, in the world.
    Vector3 CentreOf(HumanBodyBones bone) const {
        std::vector<Matrix4x4> palette;
        body->ComputeBonePalette(palette);
        std::vector<Vector3> posed;
        SkinnedMeshRenderer::Skin(*body->mesh, palette, posed);
        Vector3 sum{};
        int n = 0;
        for (size_t i = 0; i < posed.size(); ++i) {
            const auto& w = body->mesh->boneWeights[i];
            // Vertices shared between bones are left out, as a neighbouring bone would pull the
            // average away. The comparison relies on bone indices following the order of
            // HumanBodyBones.
            if (w.boneIndex[0] == static_cast<int>(bone) && w.weight[0] == 1) {
                sum += body->transform().TransformPoint(posed[i]);
                ++n;
            }
        }
        // A bone without vertices of its own gives the zero vector, not a division by zero.
        return n ? sum / static_cast<float>(n) : Vector3{};
    }
};

TEST_F(BodyFixture, BodyIsBoundToEveryBoneOfTheRig) {
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(body->Validate(), "");
    EXPECT_EQ(body->mesh->Validate(), "");
    EXPECT_EQ(body->mesh->subMeshCount(), static_cast<int>(HumanoidBody::PartCount));
    ASSERT_EQ(body->bones.size(), static_cast<size_t>(kHumanBoneCount));
    EXPECT_EQ(body->bones[static_cast<int>(HumanBodyBones::RightHand)].get(),
              animator->GetBoneTransform(HumanBodyBones::RightHand));
    // Marks the bones that move at least one vertex; one left unmarked would turn without the body
    // following.
    std::vector<bool> used(kHumanBoneCount, false);
    for (const auto& w : body->mesh->boneWeights) {
        EXPECT_NEAR(w.weight[0] + w.weight[1] + w.weight[2] + w.weight[3], 1.0f, 1e-5);
        for (int k = 0; k < 4; ++k)
            if (w.weight[k] > 0) used[w.boneIndex[k]] = true;
    }
    for (int b = 0; b < kHumanBoneCount; ++b)
        EXPECT_TRUE(used[static_cast<size_t>(b)]) << HumanoidRig::BoneName(static_cast<HumanBodyBones>(b));
    // standing as built, the body is a person's height around the rig
    const Bounds box = body->worldBounds();
    EXPECT_NEAR(box.min().y, 0, 0.05);
    EXPECT_NEAR(box.max().y, 1.8f, 0.12);
}

// The hand the IK pass raises is drawn where it was raised to, not where the arm hung.
TEST_F(BodyFixture, RaisedHandIsDrawnAtTheGoal) {
    // Measured before Evaluate, while the arm still hangs.
    const Vector3 hung = CentreOf(HumanBodyBones::RightHand);
    Transform* shoulder = animator->GetBoneTransform(HumanBodyBones::RightUpperArm);
    auto* reach = character->AddComponent<ReachUp>();
    reach->goal = shoulder->position() + Vector3{0, 0.28f, 0.05f};
    // Evaluating the animator directly runs the IK pass without a whole engine frame.
    animator->Evaluate(1.0f / 60);
    const Vector3 hand = animator->GetBoneTransform(HumanBodyBones::RightHand)->position();
    EXPECT_LT(Vector3::Distance(hand, reach->goal), 0.02f);
    const Vector3 drawn = CentreOf(HumanBodyBones::RightHand);
    EXPECT_GT(drawn.y, hung.y + 0.4f);
    // the hand's vertices hang a few centimetres below the hand bone
    EXPECT_LT(Vector3::Distance(drawn, hand), 0.12f);
}

// A part alone is the same shape as that submesh of the whole body.
TEST_F(BodyFixture, PartsAloneMatchTheirSubmeshes) {
    Transform& holder = body->transform();
    size_t triangles = 0;
    for (int part = 0; part < HumanoidBody::PartCount; ++part) {
        auto alone = HumanoidBody::BodyMesh(character->transform(), holder, part);
        ASSERT_NE(alone, nullptr);
        EXPECT_EQ(alone->subMeshCount(), 1);
        EXPECT_EQ(alone->triangles.size(), body->mesh->subMesh(part).indexCount) << part;
        triangles += alone->triangles.size();
    }
    // Together with the checks per part, the equal sum shows that no triangle lies outside the
    // parts. Sizes are compared here, not vertex positions.
    EXPECT_EQ(triangles, body->mesh->triangles.size());
    // PartCount is one past the last part, and asking for it gives no mesh.
    EXPECT_EQ(HumanoidBody::BodyMesh(character->transform(), holder, HumanoidBody::PartCount), nullptr);
}

TEST(HumanoidBody, NoRigNoBody) {
    Engine engine;
    Engine::BuildScope scope(engine);
    GameObject* bare = engine.CreateObject("Bare");
    EXPECT_EQ(HumanoidBody::BodyMesh(bare->transform(), bare->transform()), nullptr);
    // Even with a mesh supplied, a missing rig makes Attach refuse, and the object must be left
    // without a half-made renderer.
    EXPECT_EQ(HumanoidBody::Attach(*bare, bare->transform(), std::make_shared<Mesh>(), {}), nullptr);
    EXPECT_EQ(bare->GetComponent<SkinnedMeshRenderer>(), nullptr);
}

}  // namespace
