#include <gtest/gtest.h>

#include "engine/animation/Animator.h"

using namespace engine;

namespace {

using Track = AnimationClip::Track;

TEST(AnimationClip, InterpolationModes) {
    Track t;
    t.channel = AnimationClip::Channel::Position;
    t.times = {0, 1, 3};
    t.values = {{0, 0, 0, 0}, {2, 0, 0, 0}, {2, 4, 0, 0}};
    EXPECT_EQ(AnimationClip::Evaluate(t, -1).x, 0);  // held before the first key
    EXPECT_EQ(AnimationClip::Evaluate(t, 0.5f).x, 1);
    EXPECT_EQ(AnimationClip::Evaluate(t, 2).y, 2);
    EXPECT_EQ(AnimationClip::Evaluate(t, 9).y, 4);  // and after the last
    t.interpolation = AnimationClip::Interpolation::Step;
    EXPECT_EQ(AnimationClip::Evaluate(t, 0.99f).x, 0);
    EXPECT_EQ(AnimationClip::Evaluate(t, 1.0f).x, 2);
    // cubic spline with flat tangents: an ease, exact at the keys and half way at the middle
    t.interpolation = AnimationClip::Interpolation::CubicSpline;
    t.times = {0, 2};
    t.values = {{}, {0, 0, 0, 0}, {}, {}, {10, 0, 0, 0}, {}};
    EXPECT_NEAR(AnimationClip::Evaluate(t, 1).x, 5, 1e-5);
    EXPECT_LT(AnimationClip::Evaluate(t, 0.4f).x, 2.0f);  // slower than linear at the start
    // rotations take the short way and stay unit length
    Track r;
    r.channel = AnimationClip::Channel::Rotation;
    r.times = {0, 1};
    Quaternion a = Quaternion::Euler(0, 10, 0), b = Quaternion::Euler(0, 50, 0);
    r.values = {{a.x, a.y, a.z, a.w}, {-b.x, -b.y, -b.z, -b.w}};
    Vector4 mid = AnimationClip::Evaluate(r, 0.5f);
    EXPECT_NEAR(Quaternion::Angle({mid.x, mid.y, mid.z, mid.w}, Quaternion::Euler(0, 30, 0)), 0, 0.05);
}

TEST(AnimationClip, ValidateNamesTheFault) {
    AnimationClip c;
    c.tracks.push_back({"Arm", AnimationClip::Channel::Scale, AnimationClip::Interpolation::Linear, {0, 1}, {{}, {}}});
    EXPECT_EQ(c.Validate(), "");
    c.tracks[0].times = {1, 0};
    EXPECT_EQ(c.Validate(), "track 0 (Arm) has key times out of order");
    c.tracks[0].times = {0, 1};
    c.tracks[0].interpolation = AnimationClip::Interpolation::CubicSpline;
    EXPECT_EQ(c.Validate(), "track 0 (Arm) has 2 values for 2 keys");
    c.tracks[0].times = {};
    EXPECT_EQ(c.Validate(), "track 0 (Arm) has no keys");
}

// A key-framed clip under a procedural clip's name plays in its place, follows the clip's loop, and hands back to
// the procedural clip when it is gone from the flags; Play forces a clip regardless of flags.
TEST(AnimationClip, AnimatorPlaysKeyedClipsByName) {
    Engine engine;
    Engine::BuildScope scope(engine);
    auto* character = engine.CreateObject("Player");
    auto* anim = character->AddComponent<Animator>();
    anim->crossFade = 0;
    HumanoidRig::Build(*character);
    auto walk = std::make_shared<AnimationClip>();
    walk->name = "Walk";
    walk->tracks.push_back(
        {"Hips/LeftUpperLeg", AnimationClip::Channel::Rotation, AnimationClip::Interpolation::Linear, {0, 1}, {}});
    Quaternion q0 = Quaternion::Euler(0, 0, 0), q1 = Quaternion::Euler(40, 0, 0);
    walk->tracks[0].values = {{q0.x, q0.y, q0.z, q0.w}, {q1.x, q1.y, q1.z, q1.w}};
    walk->RecalculateLength();
    anim->AddClip(walk);
    Transform* leg = anim->GetBoneTransform(HumanBodyBones::LeftUpperLeg);

    anim->SetBool(Animator::kWalk, true);
    anim->Evaluate(0.25f);
    EXPECT_EQ(anim->currentClip(), "Walk");
    EXPECT_NEAR(Quaternion::Angle(leg->localRotation(), Quaternion::Euler(10, 0, 0)), 0, 0.05);
    anim->Evaluate(1.0f);  // 1.25 s wraps to 0.25 s
    EXPECT_NEAR(Quaternion::Angle(leg->localRotation(), Quaternion::Euler(10, 0, 0)), 0, 0.05);

    anim->SetBool(Animator::kWalk, false);
    anim->Evaluate(0.1f);
    EXPECT_EQ(anim->currentClip(), "Idle");
    EXPECT_LT(Quaternion::Angle(leg->localRotation(), Quaternion::identity()), 1.0f);  // the procedural idle

    anim->Play("Walk");
    anim->Evaluate(0.5f);
    EXPECT_EQ(anim->currentClip(), "Walk");
    EXPECT_NEAR(Quaternion::Angle(leg->localRotation(), Quaternion::Euler(20, 0, 0)), 0, 0.05);
    anim->Play("Dance");  // unknown: logged, the walk goes on
    anim->Evaluate(0.1f);
    EXPECT_EQ(anim->currentClip(), "Walk");
    anim->Stop();
    anim->Evaluate(0.1f);
    EXPECT_EQ(anim->currentClip(), "Idle");
}

}  // namespace
