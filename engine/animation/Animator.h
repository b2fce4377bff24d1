#pragma once
#include <array>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/animation/AnimationClip.h"
#include "engine/core/Quaternion.h"
#include "engine/scene/Engine.h"
#include "engine/scene/Ref.h"

namespace engine {

enum class HumanBodyBones {
    Hips,
    Spine,
    Chest,
    Head,
    LeftUpperArm,
    LeftLowerArm,
    LeftHand,
    RightUpperArm,
    RightLowerArm,
    RightHand,
    LeftUpperLeg,
    LeftLowerLeg,
    LeftFoot,
    RightUpperLeg,
    RightLowerLeg,
    RightFoot,
    LastBone
};
inline constexpr int kHumanBoneCount = static_cast<int>(HumanBodyBones::LastBone);

enum class AvatarIKGoal { LeftFoot, RightFoot, LeftHand, RightHand };

// Which clock an Animator runs on: game time (stops with the time scale) or real time (keeps moving while game
// time is frozen, for characters in a scene played over a pause).
enum class AnimatorUpdateMode { Normal, UnscaledTime };

// The bone objects of a humanoid: children of the character named after the bones.
class HumanoidRig {
public:
    // Object name of a bone ("Hips", "LeftUpperArm", ...).
    static const char* BoneName(HumanBodyBones bone);
    // Creates the bone tree under `root` for a character `height` tall standing on its origin, facing +z, and
    // binds the root's Animator when it has one. Returns the hips. Does nothing (returns the hips) when a rig is
    // already there.
    static Transform* Build(GameObject& root, float height = 1.8f);
};

// Poses the rig of its object each frame: a clip chosen by the flags, then the IK pass.
// Clips: "Sleep" (lying), "Sit", any other true flag or a trigger (a gesture), "Walk" (a walk cycle whose pace
// follows the "Speed" float when set), otherwise idle. The IK pass calls OnAnimatorIK(0) on the object's
// components, which set goals for this frame only; goals, weights, gaze and body position start each pass from
// the animated pose with weights 0. Key-framed clips (from model files) added under one of those names play in
// place of the procedural one; any key-framed clip can also be played by name.
class Animator : public Component {
    DV_COMPONENT(Animator)
public:
    Animator() = default;
    Animator(const Animator& o)
        : Component(o),
          speed(o.speed),
          crossFade(o.crossFade),
          updateMode(o.updateMode),
          flags_(o.flags_),
          floats_(o.floats_),
          clips_(o.clips_),
          playing_(o.playing_) {}
    static void Reflect(Reflector<Animator>& r);

    static constexpr const char* kWalk = "Walk";
    static constexpr const char* kSleep = "Sleep";
    static constexpr const char* kSit = "Sit";

    float speed = 1.0f;       // playback rate of the clips
    float crossFade = 0.25f;  // seconds to blend from one clip to the next
    AnimatorUpdateMode updateMode = AnimatorUpdateMode::Normal;

    void SetBool(const std::string& name, bool value);
    bool GetBool(const std::string& name) const;
    void SetFloat(const std::string& name, float value);
    float GetFloat(const std::string& name) const;
    // A one-shot gesture; cleared once the clip has played (about a second).
    void SetTrigger(const std::string& name);
    void ResetTrigger(const std::string& name);
    const std::map<std::string, bool>& flags() const { return flags_; }
    // Name of the clip posing the rig now ("Idle", "Walk", "Sleep", "Sit", "Gesture", or a key-framed clip's).
    const std::string& currentClip() const { return clip_; }

    // Key-framed clips, shared with the model they came from. A clip with the name of one already there replaces it.
    void AddClip(std::shared_ptr<const AnimationClip> clip);
    const AnimationClip* GetClip(const std::string& name) const;
    std::vector<std::string> clipNames() const;
    // Plays a key-framed clip by name, whatever the flags say, until Stop(). An unknown name is logged and changes
    // nothing.
    void Play(const std::string& name);
    void Stop();

    Transform* GetBoneTransform(HumanBodyBones bone) const;
    bool isHuman() const;
    // Finds the bones under the object again (after the rig changed).
    void Rebind();

    // --- IK goals, valid inside OnAnimatorIK ---
    void SetIKPosition(AvatarIKGoal goal, Vector3 p);
    void SetIKRotation(AvatarIKGoal goal, Quaternion q);
    void SetIKPositionWeight(AvatarIKGoal goal, float w);
    void SetIKRotationWeight(AvatarIKGoal goal, float w);
    Vector3 GetIKPosition(AvatarIKGoal goal) const;
    Quaternion GetIKRotation(AvatarIKGoal goal) const;
    float GetIKPositionWeight(AvatarIKGoal goal) const;
    float GetIKRotationWeight(AvatarIKGoal goal) const;
    void SetLookAtPosition(Vector3 p);
    void SetLookAtWeight(float w);
    float lookAtWeight() const { return lookWeight_; }
    // The hips' world position; setting it moves the whole body, the IK goals then pull the limbs.
    Vector3 bodyPosition() const;
    void SetBodyPosition(Vector3 p);
    Quaternion bodyRotation() const;

    // The pose and IK pass of one frame (the animation subsystem calls it; tests may too).
    void Evaluate(float deltaTime);

    void Awake() override;
    void OnEnable() override;

private:
    struct Goal {
        Vector3 position{};
        Quaternion rotation{};
        float positionWeight = 0, rotationWeight = 0;
    };
    void CaptureRest();
    void PoseKeyed(const AnimationClip& clip);
    void Pose(const std::string& clip, float phase, std::array<Quaternion, kHumanBoneCount>& rot,
              Vector3& hipsOffset) const;
    std::string ChooseClip() const;
    void RunIK();
    void SolveLimb(HumanBodyBones upper, HumanBodyBones mid, HumanBodyBones end, const Goal& g, Vector3 bendHint);

    std::map<std::string, bool> flags_;
    std::map<std::string, float> floats_;
    std::map<std::string, float> triggers_;  // name -> seconds left
    std::map<std::string, std::shared_ptr<const AnimationClip>> clips_;
    std::string playing_;
    std::array<Ref<Transform>, kHumanBoneCount> bones_{};
    std::array<Quaternion, kHumanBoneCount> restRot_{};
    std::array<Vector3, kHumanBoneCount> restPos_{};
    bool bound_ = false;
    std::string clip_ = "Idle", prevClip_;
    float clipTime_ = 0, prevClipTime_ = 0, blend_ = 1;
    std::array<Goal, 4> goals_{};
    Vector3 lookAt_{};
    float lookWeight_ = 0;
    bool inIK_ = false;
};

// Runs every active Animator after LateUpdate, each on the clock of its update mode. Made and added to the engine
// by the first Animator.
class AnimationSystem : public Subsystem {
public:
    void OnAnimate(float deltaTime) override;
    static AnimationSystem& instance();
};

}  // namespace engine
