/*
 * Runs an Animator on a humanoid rig and checks which clip the flags pick, how clips move the
 * bones, and how IK goals bend limbs and head on top of the animated pose. AnimFixture builds the
 * character, and IKDriver passes a test's goals lambda to the IK callback during evaluation. Tests
 * set flags or goals, advance by frames or a direct Evaluate, then read world-space bone
 * positions. Poses are mostly compared with each other or with a target, not with stored numbers.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

#include "engine/animation/Animator.h"

using namespace engine;

namespace {

// Runs the given goals in the IK pass of its object's Animator.
class IKDriver : public Component {
    DV_COMPONENT(IKDriver)
public:
    std::function<void(Animator&)> goals;
    // Counts IK passes even while goals is empty, so a test can prove that the callback ran or
    // stayed silent.
    int calls = 0;
    void OnAnimatorIK(int layer) override {
        EXPECT_EQ(layer, 0);
        ++calls;
        if (goals) goals(*GetComponent<Animator>());
    }
};

struct AnimFixture : ::testing::Test {
    Engine engine{EngineOptions{nullptr, 5}};
    GameObject* character = nullptr;
    Animator* anim = nullptr;
    IKDriver* driver = nullptr;

    void SetUp() override {
        Engine::BuildScope scope(engine);
        character = engine.CreateObject("Player");
        // Away from the origin and turned, so a mix-up of local and world space shows up in the
        // bone checks.
        character->transform().SetPosition({2, 0, 1});
        character->transform().SetEulerAngles({0, 30, 0});
        anim = character->AddComponent<Animator>();
        HumanoidRig::Build(*character);
        driver = character->AddComponent<IKDriver>();
    }
    Vector3 Bone(HumanBodyBones b) const { return anim->GetBoneTransform(b)->position(); }
    // The result is indexed by the enum's value. ClipsMoveTheRigAndATriggerPlaysOnce reads idle[0]
    // as the hips, so it depends on Hips being the first bone.
    std::vector<Vector3> AllBones() const {
        std::vector<Vector3> out;
        for (int i = 0; i < kHumanBoneCount; ++i) out.push_back(Bone(static_cast<HumanBodyBones>(i)));
        return out;
    }
};

TEST_F(AnimFixture, RigHasEveryBoneUnderTheCharacter) {
    ASSERT_TRUE(anim->isHuman());
    for (int i = 0; i < kHumanBoneCount; ++i) {
        auto bone = static_cast<HumanBodyBones>(i);
        Transform* t = anim->GetBoneTransform(bone);
        ASSERT_NE(t, nullptr) << HumanoidRig::BoneName(bone);
        EXPECT_TRUE(t->IsChildOf(&character->transform()));
        EXPECT_EQ(t->gameObject().name, HumanoidRig::BoneName(bone));
    }
    EXPECT_EQ(anim->GetBoneTransform(HumanBodyBones::LastBone), nullptr);
    EXPECT_NEAR(Bone(HumanBodyBones::LeftFoot).y, 0.07f, 0.02f) << "standing on the origin";
    EXPECT_GT(Bone(HumanBodyBones::Head).y, 1.5f);
    // building twice keeps one rig
    HumanoidRig::Build(*character);
    // The 1 is the character's own Transform, which the search includes. A second rig would bring
    // the count to 1 + 2 * kHumanBoneCount.
    EXPECT_EQ(character->GetComponentsInChildren<Transform>().size(), 1u + kHumanBoneCount);
}

TEST_F(AnimFixture, FlagsChooseTheClip) {
    struct ClipCase {
        std::vector<std::pair<std::string, bool>> flags;
        const char* clip;
    };
    // Sleep beats Sit, Sit beats Walk, and Cheer beats Walk by playing Gesture. The winner is set
    // last in the Walk and Sleep row but first in the Sit and Walk row, so the order of the
    // SetBool calls does not decide. A flag set to false counts as unset.
    const ClipCase cases[] = {
        {{}, "Idle"},
        {{{"Walk", true}}, "Walk"},
        {{{"Walk", true}, {"Sleep", true}}, "Sleep"},
        {{{"Sit", true}, {"Walk", true}}, "Sit"},
        {{{"Sleep", true}, {"Sit", true}}, "Sleep"},
        {{{"Cheer", true}, {"Walk", true}}, "Gesture"},
        {{{"Cheer", false}, {"Walk", true}}, "Walk"},
    };
    for (auto& c : cases) {
        // A new Animator per case keeps flags from leaking into the next one. It has no rig, so
        // choosing a clip must work without bones.
        auto* a = engine.CreateObject("Extra")->AddComponent<Animator>();
        for (auto& [n, v] : c.flags) a->SetBool(n, v);
        a->Evaluate(0.1f);
        EXPECT_EQ(a->currentClip(), c.clip);
    }
    EXPECT_FALSE(anim->GetBool("Never set"));
}

TEST_F(AnimFixture, ClipsMoveTheRigAndATriggerPlaysOnce) {
    engine.Frames(3);
    auto idle = AllBones();
    anim->SetBool("Sit", true);
    engine.RunFor(1.0f);
    EXPECT_EQ(anim->currentClip(), "Sit");
    EXPECT_LT(Bone(HumanBodyBones::Hips).y, idle[0].y - 0.3f) << "hips lowered onto a seat";
    anim->SetBool("Sit", false);
    anim->SetBool("Sleep", true);
    engine.RunFor(1.0f);
    EXPECT_LT(Bone(HumanBodyBones::Head).y, 0.6f) << "lying down";
    anim->SetBool("Sleep", false);
    // Nothing clears the trigger here: the gesture is playing after two frames and has given way
    // to Idle 1.5 s later.
    anim->SetTrigger("Wave");
    engine.Frames(2);
    EXPECT_EQ(anim->currentClip(), "Gesture");
    engine.RunFor(1.5f);
    EXPECT_EQ(anim->currentClip(), "Idle");
    // walking swings the feet apart along the facing
    anim->SetBool("Walk", true);
    // The feet pass each other during a stride, so one frame could show almost no gap. The largest
    // gap over one second is kept, without its sign because either foot may lead.
    float widest = 0;
    for (int i = 0; i < 60; ++i) {
        engine.Frame(1.0f / 60);
        Vector3 d = Bone(HumanBodyBones::LeftFoot) - Bone(HumanBodyBones::RightFoot);
        widest = std::max(widest, std::fabs(Vector3::Dot(d, character->transform().forward())));
    }
    EXPECT_GT(widest, 0.3f);
}

TEST_F(AnimFixture, TwoBoneIKPutsTheHandOrFootOnReachableGoals) {
    struct Goal {
        AvatarIKGoal goal;
        HumanBodyBones bone;
        Vector3 offset;  // from the limb's animated end, in world space
    };
    const Goal cases[] = {
        {AvatarIKGoal::RightHand, HumanBodyBones::RightHand, {0.1f, 0.3f, 0.25f}},
        {AvatarIKGoal::LeftHand, HumanBodyBones::LeftHand, {-0.05f, 0.45f, 0.1f}},
        {AvatarIKGoal::LeftFoot, HumanBodyBones::LeftFoot, {0, 0.2f, 0}},
        {AvatarIKGoal::RightFoot, HumanBodyBones::RightFoot, {0.05f, 0.3f, 0.15f}},
    };
    engine.Frames(1);
    for (auto& c : cases) {
        SCOPED_TRACE(HumanoidRig::BoneName(c.bone));
        Vector3 target;
        // The lambda holds target and c by reference and stays in the driver when the iteration
        // ends. No frame may run before goals is assigned again, which the next iteration and the
        // out-of-reach case both do first.
        driver->goals = [&](Animator& a) {
            // The goal starts from where the animation puts the limb in this very pass, so a small
            // offset stays within reach while the idle moves.
            target = a.GetIKPosition(c.goal) + c.offset;
            a.SetIKPosition(c.goal, target);
            a.SetIKPositionWeight(c.goal, 1);
            a.SetIKRotation(c.goal, Quaternion::Euler(0, 90, 0));
            a.SetIKRotationWeight(c.goal, 1);
        };
        engine.Frame(1.0f / 60);
        EXPECT_LT(Vector3::Distance(Bone(c.bone), target), 0.01f);
        EXPECT_LT(Quaternion::Angle(anim->GetBoneTransform(c.bone)->rotation(), Quaternion::Euler(0, 90, 0)), 0.5f);
    }
    // out of reach: the limb points straight at the goal
    Vector3 shoulder = Bone(HumanBodyBones::RightUpperArm);
    // Five units along world z is far beyond the arm, so the hand can't arrive and just the
    // direction is checked. A z above 0.99 allows about 8 degrees of error.
    driver->goals = [&](Animator& a) {
        a.SetIKPosition(AvatarIKGoal::RightHand, shoulder + Vector3{0, 0, 5});
        a.SetIKPositionWeight(AvatarIKGoal::RightHand, 1);
    };
    engine.Frame(1.0f / 60);
    Vector3 dir = (Bone(HumanBodyBones::RightHand) - Bone(HumanBodyBones::RightUpperArm)).normalized();
    EXPECT_GT(dir.z, 0.99f);
}

TEST_F(AnimFixture, WeightZeroLeavesTheAnimatedPose) {
    anim->SetBool("Walk", true);
    engine.Frames(5);
    // the same pose evaluated twice, once with goals at weight 0 and once with no goals at all
    driver->goals = [](Animator& a) {
        for (auto g :
             {AvatarIKGoal::LeftFoot, AvatarIKGoal::RightFoot, AvatarIKGoal::LeftHand, AvatarIKGoal::RightHand}) {
            a.SetIKPosition(g, {100, 100, 100});
            a.SetIKRotation(g, Quaternion::Euler(90, 0, 0));
            a.SetIKPositionWeight(g, 0);
            a.SetIKRotationWeight(g, 0);
        }
        a.SetLookAtPosition({0, 100, 0});
        a.SetLookAtWeight(0);
    };
    // A step of zero seconds leaves the clip's time alone, so a difference between the two poses
    // could come only from the goals.
    anim->Evaluate(0.0f);
    auto withGoals = AllBones();
    driver->goals = nullptr;
    anim->Evaluate(0.0f);
    auto without = AllBones();
    for (size_t i = 0; i < withGoals.size(); ++i) EXPECT_LT(Vector3::Distance(withGoals[i], without[i]), 1e-5f) << i;
    // Shows that the IK pass really ran. Without calls the two poses would match for the wrong
    // reason.
    EXPECT_GT(driver->calls, 5);
}

TEST_F(AnimFixture, LoweredBodyWithPlantedFeetAndGaze) {
    engine.Frames(2);
    Vector3 hips0, left0, right0;
    Vector3 lookTarget = character->transform().position() + Vector3{3, 1.6f, 0};
    driver->goals = [&](Animator& a) {
        // The animated places are saved before the body is lowered, as the reference for the
        // checks after the frame.
        hips0 = a.bodyPosition();
        left0 = a.GetIKPosition(AvatarIKGoal::LeftFoot);
        right0 = a.GetIKPosition(AvatarIKGoal::RightFoot);
        a.SetBodyPosition(hips0 + Vector3::up() * -0.15f);
        for (auto g : {AvatarIKGoal::LeftFoot, AvatarIKGoal::RightFoot}) {
            // Makes the foot's own animated place its goal. This is read after SetBodyPosition, so
            // the feet stay planted only if lowering the body does not shift what GetIKPosition
            // returns.
            a.SetIKPosition(g, a.GetIKPosition(g));
            a.SetIKPositionWeight(g, 1);
        }
        a.SetLookAtPosition(lookTarget);
        a.SetLookAtWeight(1);
    };
    engine.Frame(1.0f / 60);
    EXPECT_NEAR(Bone(HumanBodyBones::Hips).y, hips0.y - 0.15f, 1e-4);
    EXPECT_LT(Vector3::Distance(Bone(HumanBodyBones::LeftFoot), left0), 0.01f) << "knees bend, feet stay";
    EXPECT_LT(Vector3::Distance(Bone(HumanBodyBones::RightFoot), right0), 0.01f);
    Transform* head = anim->GetBoneTransform(HumanBodyBones::Head);
    // A dot product above 0.999 means the head points within about 2.6 degrees of the target.
    EXPECT_GT(Vector3::Dot(head->forward(), (lookTarget - head->position()).normalized()), 0.999f);
    // knees bend forward, not backward
    Vector3 knee = Bone(HumanBodyBones::LeftLowerLeg) - Bone(HumanBodyBones::LeftUpperLeg);
    EXPECT_GT(Vector3::Dot(knee, character->transform().forward()), 0.0f);
}

TEST_F(AnimFixture, InactiveOrDisabledComponentsAreNotCalledAndTimeScaleZeroFreezes) {
    engine.Frames(2);
    int before = driver->calls;
    driver->SetEnabled(false);
    engine.Frames(2);
    EXPECT_EQ(driver->calls, before);
    driver->SetEnabled(true);
    engine.Frames(1);
    // Exactly one more call: the two frames missed while disabled are not made up.
    EXPECT_EQ(driver->calls, before + 1);
    anim->SetBool("Walk", true);
    engine.Frames(10);
    engine.SetTimeScale(0);
    auto frozen = AllBones();
    engine.Frames(5);
    auto later = AllBones();
    for (size_t i = 0; i < frozen.size(); ++i) EXPECT_LT(Vector3::Distance(frozen[i], later[i]), 1e-6f);
    character->SetActive(false);
    before = driver->calls;
    // Time runs again, so the missing calls can only be due to the inactive character and not to
    // the frozen clock.
    engine.SetTimeScale(1);
    engine.Frames(3);
    EXPECT_EQ(driver->calls, before);
}

// Frozen game time stops a game-time animator mid-stride; one on real time walks on, and both walk at a normal
// time scale. Put back on game time, the real-time one stops too.
TEST_F(AnimFixture, OnlyTheUnscaledModeAnimatesWhileGameTimeIsFrozen) {
    struct ModeCase {
        AnimatorUpdateMode mode;
        float timeScale;
        bool moves;
    };
    const ModeCase cases[] = {
        {AnimatorUpdateMode::Normal, 1, true},
        {AnimatorUpdateMode::Normal, 0, false},
        {AnimatorUpdateMode::UnscaledTime, 1, true},
        {AnimatorUpdateMode::UnscaledTime, 0, true},
    };
    anim->SetBool("Walk", true);
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(static_cast<int>(c.mode)) + " at time scale " + std::to_string(c.timeScale));
        anim->updateMode = c.mode;
        // Ten frames at normal speed put each case in mid-stride, whatever the case before left
        // behind.
        engine.SetTimeScale(1);
        engine.Frames(10);
        engine.SetTimeScale(c.timeScale);
        const auto before = AllBones();
        engine.Frames(12);
        float moved = 0;
        const auto after = AllBones();
        for (size_t i = 0; i < before.size(); ++i) moved = std::max(moved, Vector3::Distance(before[i], after[i]));
        if (c.moves)
            EXPECT_GT(moved, 0.01f);
        else
            EXPECT_LT(moved, 1e-6f);
    }
    engine.SetTimeScale(0);
    anim->updateMode = AnimatorUpdateMode::Normal;
    // One frame passes before the reference pose is taken, so the check covers the pose holding
    // still and not the change of mode itself.
    engine.Frames(1);
    const auto held = AllBones();
    engine.Frames(6);
    const auto later = AllBones();
    for (size_t i = 0; i < held.size(); ++i) EXPECT_LT(Vector3::Distance(held[i], later[i]), 1e-6f);
}

}  // namespace
