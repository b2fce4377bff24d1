/*
 * Animates a humanoid rig from key-framed clips or from poses computed in code, then bends it to
 * IK goals. AnimationSystem calls Evaluate on the enabled animators; it picks a clip from the name
 * given to Play or from the flags and triggers, advances the clip and fade times, writes the pose
 * and ends with RunIK. Computed poses are offsets from the rest pose that Rebind captures, so the
 * bones have to exist and stand at rest when it runs.
 */
#include "engine/animation/Animator.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Debug.h"
#include "engine/scene/Reflection.h"

namespace engine {

namespace {
using B = HumanBodyBones;
int I(B b) {
    return static_cast<int>(b);
}

// Indexed by I(bone), so the order has to match HumanBodyBones. FindBone looks for these exact
// names when a rig is bound.
const char* kBoneNames[kHumanBoneCount] = {"Hips",          "Spine",         "Chest",         "Head",
                                           "LeftUpperArm",  "LeftLowerArm",  "LeftHand",      "RightUpperArm",
                                           "RightLowerArm", "RightHand",     "LeftUpperLeg",  "LeftLowerLeg",
                                           "LeftFoot",      "RightUpperLeg", "RightLowerLeg", "RightFoot"};

// Parent of each bone and its offset from the parent as a fraction of the body height (x right, y up).
struct BoneLayout {
    B bone;
    int parent;  // -1: the character's root
    Vector3 offset;
};
// A parent must come before its children, because Build looks it up among the bones already made.
// Added up, the offsets put the head at 0.53 + 0.06 + 0.12 + 0.17 = 0.88 of the height and a foot
// at 0.53 - 0.03 - 0.25 - 0.21 = 0.04.
const BoneLayout kLayout[kHumanBoneCount] = {
    {B::Hips, -1, {0, 0.53f, 0}},
    {B::Spine, I(B::Hips), {0, 0.06f, 0}},
    {B::Chest, I(B::Spine), {0, 0.12f, 0}},
    {B::Head, I(B::Chest), {0, 0.17f, 0}},
    {B::LeftUpperArm, I(B::Chest), {-0.11f, 0.13f, 0}},
    {B::LeftLowerArm, I(B::LeftUpperArm), {0, -0.17f, 0}},
    {B::LeftHand, I(B::LeftLowerArm), {0, -0.15f, 0}},
    {B::RightUpperArm, I(B::Chest), {0.11f, 0.13f, 0}},
    {B::RightLowerArm, I(B::RightUpperArm), {0, -0.17f, 0}},
    {B::RightHand, I(B::RightLowerArm), {0, -0.15f, 0}},
    {B::LeftUpperLeg, I(B::Hips), {-0.05f, -0.03f, 0}},
    {B::LeftLowerLeg, I(B::LeftUpperLeg), {0, -0.25f, 0}},
    {B::LeftFoot, I(B::LeftLowerLeg), {0, -0.21f, 0}},
    {B::RightUpperLeg, I(B::Hips), {0.05f, -0.03f, 0}},
    {B::RightLowerLeg, I(B::RightUpperLeg), {0, -0.25f, 0}},
    {B::RightFoot, I(B::RightLowerLeg), {0, -0.21f, 0}},
};

Transform* FindBone(Transform& root, const std::string& name) {
    for (auto* ch : root.children()) {
        if (ch->gameObject().name == name) return ch;
        if (auto* t = FindBone(*ch, name)) return t;
    }
    return nullptr;
}

Quaternion Rx(float d) {
    return Quaternion::AngleAxis(d, Vector3::right());
}
Quaternion Rz(float d) {
    return Quaternion::AngleAxis(d, Vector3::forward());
}
constexpr float kTwoPi = 6.28318530718f;
}  // namespace

// ------------------------------------------------------------------------------------------------ rig

const char* HumanoidRig::BoneName(HumanBodyBones bone) {
    int i = I(bone);
    return i >= 0 && i < kHumanBoneCount ? kBoneNames[i] : "";
}

Transform* HumanoidRig::Build(GameObject& root, float height) {
    // A rig that already has Hips is returned as it is, so a second call adds no second skeleton.
    if (auto* hips = FindBone(root.transform(), kBoneNames[0])) return hips;
    if (!(height > 0)) height = 1.8f;
    std::array<Transform*, kHumanBoneCount> made{};
    for (auto& s : kLayout) {
        Transform* parent = s.parent < 0 ? &root.transform() : made[static_cast<size_t>(s.parent)];
        GameObject* go = GameObject::Create(kBoneNames[I(s.bone)], parent);
        go->layer = root.layer;
        go->transform().SetLocalPosition(s.offset * height);
        made[static_cast<size_t>(I(s.bone))] = &go->transform();
    }
    // An animator already on the root may have looked for its bones before these existed.
    if (auto* a = root.GetComponent<Animator>()) a->Rebind();
    return made[0];
}

// ------------------------------------------------------------------------------------------------ flags

void Animator::Reflect(Reflector<Animator>& r) {
    r.field("speed", &Animator::speed)
        .field("crossFade", &Animator::crossFade)
        .field("updateMode", &Animator::updateMode)
        .method("SetBool", &Animator::SetBool)
        .method("SetTrigger", &Animator::SetTrigger)
        .method("SetFloat", &Animator::SetFloat)
        .method("Play", &Animator::Play)
        .method("Stop", &Animator::Stop);
}

void Animator::AddClip(std::shared_ptr<const AnimationClip> clip) {
    if (clip) clips_[clip->name] = std::move(clip);
}

const AnimationClip* Animator::GetClip(const std::string& name) const {
    auto it = clips_.find(name);
    return it == clips_.end() ? nullptr : it->second.get();
}

std::vector<std::string> Animator::clipNames() const {
    std::vector<std::string> out;
    for (auto& [name, clip] : clips_) out.push_back(name);
    return out;
}

// Stores the name and leaves the switch to the next Evaluate; naming the clip already showing does
// not restart it. Names of poses computed in Pose are refused unless a clip was added under them.
void Animator::Play(const std::string& name) {
    if (!GetClip(name)) {
        Debug::LogWarning("Animator: no clip named \"" + name + "\"");
        return;
    }
    playing_ = name;
}

void Animator::Stop() {
    playing_.clear();
}

void Animator::SetBool(const std::string& name, bool value) {
    flags_[name] = value;
}
bool Animator::GetBool(const std::string& name) const {
    auto it = flags_.find(name);
    return it != flags_.end() && it->second;
}
void Animator::SetFloat(const std::string& name, float value) {
    floats_[name] = value;
}
float Animator::GetFloat(const std::string& name) const {
    auto it = floats_.find(name);
    return it != floats_.end() ? it->second : 0.0f;
}
void Animator::SetTrigger(const std::string& name) {
    // The value is the time left: Evaluate takes dt * speed off it, so the trigger holds for one
    // second at speed 1 and half a second at speed 2. Setting it again starts the countdown
    // afresh.
    triggers_[name] = 1.0f;
}
void Animator::ResetTrigger(const std::string& name) {
    triggers_.erase(name);
}

// ------------------------------------------------------------------------------------------------ binding

void Animator::Awake() {
    Rebind();
}
// Asking for the instance registers the system if the engine has none yet, and the system is what
// calls Evaluate.
void Animator::OnEnable() {
    (void)AnimationSystem::instance();
}

// One bone found is enough to count as bound; missing ones stay null and are skipped when posing.
// The local pose at this moment becomes the rest pose, so call it while the rig is at rest.
void Animator::Rebind() {
    bound_ = false;
    for (int i = 0; i < kHumanBoneCount; ++i) {
        Transform* t = FindBone(transform(), kBoneNames[i]);
        bones_[static_cast<size_t>(i)] = t;
        if (t) bound_ = true;
    }
    CaptureRest();
}

void Animator::CaptureRest() {
    for (int i = 0; i < kHumanBoneCount; ++i) {
        Transform* t = bones_[static_cast<size_t>(i)].get();
        restRot_[static_cast<size_t>(i)] = t ? t->localRotation() : Quaternion::identity();
        restPos_[static_cast<size_t>(i)] = t ? t->localPosition() : Vector3{};
    }
}

Transform* Animator::GetBoneTransform(HumanBodyBones bone) const {
    int i = I(bone);
    if (i < 0 || i >= kHumanBoneCount) return nullptr;
    return bones_[static_cast<size_t>(i)].get();
}

bool Animator::isHuman() const {
    for (auto& b : bones_)
        if (!b) return false;
    return true;
}

// ------------------------------------------------------------------------------------------------ clips

std::string Animator::ChooseClip() const {
    // The order is the priority: Sleep beats Sit, both beat a gesture, and a gesture beats
    // walking. With kWalk and some other flag both on, the result is Gesture.
    if (GetBool(kSleep)) return "Sleep";
    if (GetBool(kSit)) return "Sit";
    for (auto& [name, on] : flags_)
        if (on && name != kWalk) return "Gesture";
    if (!triggers_.empty()) return "Gesture";
    if (GetBool(kWalk)) return "Walk";
    return "Idle";
}

// Fills rot with turns relative to the rest rotations and hips with an offset from their rest
// position. Bones a clip does not set stay at rest, and a name with no branch of its own gets the
// Idle pose.
void Animator::Pose(const std::string& clip, float t, std::array<Quaternion, kHumanBoneCount>& rot,
                    Vector3& hips) const {
    rot.fill(Quaternion::identity());
    hips = {};
    // Undoes the scaling in Build: hips at 0.954 give 0.954 / 0.53 = 1.8.
    float height = restPos_[I(B::Hips)].y > 0 ? restPos_[I(B::Hips)].y / 0.53f : 1.8f;
    auto set = [&](B b, Quaternion q) { rot[static_cast<size_t>(I(b))] = q; };
    if (clip == "Walk") {
        // one stride a second at a walking pace; the "Speed" float (m/s) quickens it
        float pace = floats_.count("Speed") ? std::max(0.2f, GetFloat("Speed") / 1.4f) : 1.0f;
        // A Speed of 2.8 gives 2.8 / 1.4 = 2 strides a second, and the floor of 0.2 keeps the legs
        // moving at Speed 0. c runs a quarter stride ahead of s; max cuts off its negative half,
        // so the knees bend in turn.
        float s = std::sin(kTwoPi * t * 1.0f * pace);
        float c = std::cos(kTwoPi * t * 1.0f * pace);
        set(B::LeftUpperLeg, Rx(-25 * s));
        set(B::RightUpperLeg, Rx(25 * s));
        set(B::LeftLowerLeg, Rx(20 * std::max(0.0f, c)));
        set(B::RightLowerLeg, Rx(20 * std::max(0.0f, -c)));
        set(B::LeftUpperArm, Rx(20 * s));
        set(B::RightUpperArm, Rx(-20 * s));
        set(B::LeftLowerArm, Rx(-10));
        set(B::RightLowerArm, Rx(-10));
        set(B::Spine, Quaternion::AngleAxis(4 * s, Vector3::up()));
        hips.y = -0.01f * height * std::fabs(c);
    } else if (clip == "Sleep") {
        // lying on the back along the character's -z, hips a little above the floor
        set(B::Hips, Rx(-90));
        // Cancels the rest height, because Evaluate adds this offset to the rest position: the
        // hips end up at 0.12 of the height, 0.216 for a height of 1.8.
        hips.y = -restPos_[I(B::Hips)].y + 0.12f * height;
        set(B::LeftUpperArm, Rz(-10));
        set(B::RightUpperArm, Rz(10));
        set(B::Spine, Rx(1.0f * std::sin(kTwoPi * t * 0.2f)));
    } else if (clip == "Sit") {
        set(B::LeftUpperLeg, Rx(-90));
        set(B::RightUpperLeg, Rx(-90));
        set(B::LeftLowerLeg, Rx(90));
        set(B::RightLowerLeg, Rx(90));
        set(B::LeftUpperArm, Rx(-30));
        set(B::RightUpperArm, Rx(-30));
        set(B::LeftLowerArm, Rx(-40));
        set(B::RightLowerArm, Rx(-40));
        hips.y = -0.21f * height;
        set(B::Spine, Rx(1.0f * std::sin(kTwoPi * t * 0.25f)));
    } else if (clip == "Gesture") {
        // the right hand raised and waving
        set(B::RightUpperArm, Rz(150));
        set(B::RightLowerArm, Rz(20 * std::sin(kTwoPi * t * 1.5f)));
        set(B::Head, Rx(-5));
        set(B::Spine, Rx(1.5f * std::sin(kTwoPi * t * 0.25f)));
    } else {  // Idle: breathing and a slow sway of the arms
        float b = std::sin(kTwoPi * t * 0.25f);
        set(B::Spine, Rx(1.5f * b));
        set(B::Chest, Rx(-1.0f * b));
        set(B::LeftUpperArm, Rz(-3 - 1.0f * b));
        set(B::RightUpperArm, Rz(3 + 1.0f * b));
        hips.y = 0.003f * height * b;
    }
}

void Animator::Evaluate(float dt) {
    if (dt < 0) dt = 0;
    float step = dt * speed;
    for (auto it = triggers_.begin(); it != triggers_.end();) {
        it->second -= step;
        it = it->second <= 0 ? triggers_.erase(it) : std::next(it);
    }
    std::string wanted = playing_.empty() ? ChooseClip() : playing_;
    // The clip that was showing carries on from its own time as the one to fade from, while the
    // new one starts at 0. A crossFade of 0 or less skips the fade.
    if (wanted != clip_) {
        prevClip_ = clip_;
        prevClipTime_ = clipTime_;
        clip_ = wanted;
        clipTime_ = 0;
        blend_ = crossFade > 0 ? 0.0f : 1.0f;
    }
    clipTime_ += step;
    prevClipTime_ += step;
    // The fade uses dt without speed, so speed does not change how long it takes. With crossFade
    // 0.25 and dt 0.05, blend_ is already 0.2 in the frame of the switch and reaches 1 in the
    // fifth.
    if (blend_ < 1) blend_ = std::min(1.0f, blend_ + (crossFade > 0 ? dt / crossFade : 1.0f));

    // An added clip comes before a computed pose of the same name, so a clip called "Walk"
    // replaces the computed walk. It needs no bound bones, as its tracks find transforms by path.
    if (const AnimationClip* keyed = GetClip(clip_)) {
        PoseKeyed(*keyed);
    } else if (bound_) {
        std::array<Quaternion, kHumanBoneCount> rot, prevRot;
        Vector3 hips, prevHips;
        Pose(clip_, clipTime_, rot, hips);
        if (blend_ < 1 && !prevClip_.empty()) {
            Pose(prevClip_, prevClipTime_, prevRot, prevHips);
            for (size_t i = 0; i < rot.size(); ++i) rot[i] = Quaternion::Slerp(prevRot[i], rot[i], blend_);
            hips = Vector3::Lerp(prevHips, hips, blend_);
        }
        for (int i = 0; i < kHumanBoneCount; ++i) {
            Transform* t = bones_[static_cast<size_t>(i)].get();
            if (!t) continue;
            // Built from the rest rotation, not from the current one, so turns do not pile up from
            // frame to frame.
            t->SetLocalRotation(restRot_[static_cast<size_t>(i)] * rot[static_cast<size_t>(i)]);
            if (i == I(B::Hips)) t->SetLocalPosition(restPos_[static_cast<size_t>(i)] + hips);
        }
    }
    RunIK();
}

void Animator::PoseKeyed(const AnimationClip& clip) {
    // While fading in, blend from the pose the rig had: what the last frame left, whichever clip made it.
    struct Held {
        Transform* t;
        Vector3 p, s;
        Quaternion r;
    };
    std::vector<Held> before;
    // The old pose has to be read before Sample overwrites it, and once per transform even when
    // several tracks move it.
    if (blend_ < 1)
        for (const auto& track : clip.tracks)
            if (Transform* t = track.path.empty() ? &transform() : transform().Find(track.path))
                if (std::none_of(before.begin(), before.end(), [t](const Held& h) { return h.t == t; }))
                    before.push_back({t, t->localPosition(), t->localScale(), t->localRotation()});
    clip.Sample(transform(), clipTime_);
    // Since the start is last frame's result, the fade closes a growing share of the gap that is
    // left: with blend_ at 0.2, 0.4 and 0.6 and a still target, 0.8, 0.48 and then 0.192 of it
    // remain.
    for (const auto& h : before) {
        h.t->SetLocalPosition(Vector3::Lerp(h.p, h.t->localPosition(), blend_));
        h.t->SetLocalScale(Vector3::Lerp(h.s, h.t->localScale(), blend_));
        h.t->SetLocalRotation(Quaternion::Slerp(h.r, h.t->localRotation(), blend_));
    }
}

// ------------------------------------------------------------------------------------------------ IK

namespace {
B GoalBone(AvatarIKGoal g) {
    switch (g) {
        case AvatarIKGoal::LeftFoot:
            return B::LeftFoot;
        case AvatarIKGoal::RightFoot:
            return B::RightFoot;
        case AvatarIKGoal::LeftHand:
            return B::LeftHand;
        case AvatarIKGoal::RightHand:
            return B::RightHand;
    }
    return B::LeftFoot;
}
size_t G(AvatarIKGoal g) {
    return static_cast<size_t>(g);
}
bool ValidGoal(AvatarIKGoal g) {
    return static_cast<int>(g) >= 0 && static_cast<int>(g) < 4;
}
}  // namespace

// The goal setters take effect when called from OnAnimatorIK: RunIK resets the goals just before
// those calls and solves them just after. A position does nothing until its weight is above 0.
void Animator::SetIKPosition(AvatarIKGoal goal, Vector3 p) {
    if (ValidGoal(goal)) goals_[G(goal)].position = p;
}
void Animator::SetIKRotation(AvatarIKGoal goal, Quaternion q) {
    if (ValidGoal(goal)) goals_[G(goal)].rotation = q.normalized();
}
void Animator::SetIKPositionWeight(AvatarIKGoal goal, float w) {
    if (ValidGoal(goal)) goals_[G(goal)].positionWeight = Mathf::Clamp01(w);
}
void Animator::SetIKRotationWeight(AvatarIKGoal goal, float w) {
    if (ValidGoal(goal)) goals_[G(goal)].rotationWeight = Mathf::Clamp01(w);
}
Vector3 Animator::GetIKPosition(AvatarIKGoal goal) const {
    return ValidGoal(goal) ? goals_[G(goal)].position : Vector3{};
}
Quaternion Animator::GetIKRotation(AvatarIKGoal goal) const {
    return ValidGoal(goal) ? goals_[G(goal)].rotation : Quaternion::identity();
}
float Animator::GetIKPositionWeight(AvatarIKGoal goal) const {
    return ValidGoal(goal) ? goals_[G(goal)].positionWeight : 0.0f;
}
float Animator::GetIKRotationWeight(AvatarIKGoal goal) const {
    return ValidGoal(goal) ? goals_[G(goal)].rotationWeight : 0.0f;
}
void Animator::SetLookAtPosition(Vector3 p) {
    lookAt_ = p;
}
void Animator::SetLookAtWeight(float w) {
    lookWeight_ = Mathf::Clamp01(w);
}

Vector3 Animator::bodyPosition() const {
    Transform* h = GetBoneTransform(B::Hips);
    return h ? h->position() : transform().position();
}
void Animator::SetBodyPosition(Vector3 p) {
    // Moving the hips during OnAnimatorIK carries the legs along before the limbs are solved, so a
    // foot with a position weight is then pulled back towards its goal.
    if (Transform* h = GetBoneTransform(B::Hips)) h->SetPosition(p);
}
Quaternion Animator::bodyRotation() const {
    Transform* h = GetBoneTransform(B::Hips);
    return h ? h->rotation() : transform().rotation();
}

void Animator::RunIK() {
    // goals start from the animated pose, weights 0: a component that says nothing leaves the pose alone
    for (int g = 0; g < 4; ++g) {
        Transform* t = GetBoneTransform(GoalBone(static_cast<AvatarIKGoal>(g)));
        auto& goal = goals_[static_cast<size_t>(g)];
        goal.position = t ? t->position() : Vector3{};
        goal.rotation = t ? t->rotation() : Quaternion::identity();
        goal.positionWeight = goal.rotationWeight = 0;
    }
    Transform* head = GetBoneTransform(B::Head);
    lookAt_ = head ? head->position() + head->forward() : Vector3{};
    lookWeight_ = 0;

    // Callbacks may add or remove components, so the loop runs over a separate list of references
    // and tests each one, and its enabled state, just before the call.
    std::vector<Ref<Component>> targets;
    for (auto& c : gameObject().components())
        if (!dynamic_cast<Transform*>(c.get())) targets.emplace_back(c.get());
    inIK_ = true;
    for (auto& r : targets)
        if (Component* c = r.get(); c && c->isActiveAndEnabled()) c->OnAnimatorIK(0);
    inIK_ = false;
    // A callback may also have destroyed this animator.
    if (!alive() || !bound_) return;

    // The hint is the side a straight limb bends towards: knees forward, elbows back.
    Vector3 fwd = transform().forward();
    SolveLimb(B::LeftUpperLeg, B::LeftLowerLeg, B::LeftFoot, goals_[G(AvatarIKGoal::LeftFoot)], fwd);
    SolveLimb(B::RightUpperLeg, B::RightLowerLeg, B::RightFoot, goals_[G(AvatarIKGoal::RightFoot)], fwd);
    SolveLimb(B::LeftUpperArm, B::LeftLowerArm, B::LeftHand, goals_[G(AvatarIKGoal::LeftHand)], -fwd);
    SolveLimb(B::RightUpperArm, B::RightLowerArm, B::RightHand, goals_[G(AvatarIKGoal::RightHand)], -fwd);

    if (head && lookWeight_ > 0) {
        Vector3 dir = lookAt_ - head->position();
        if (dir.sqrMagnitude() > 1e-8f) {
            Quaternion turn = Quaternion::FromToRotation(head->forward(), dir);
            // Multiplying from the left applies the turn in world space; a weight of 0.5 covers
            // half the angle to the target.
            head->SetRotation(Quaternion::Slerp(Quaternion::identity(), turn, lookWeight_) * head->rotation());
        }
    }
}

void Animator::SolveLimb(HumanBodyBones upper, HumanBodyBones mid, HumanBodyBones end, const Goal& g,
                         Vector3 bendHint) {
    Transform* ta = GetBoneTransform(upper);
    Transform* tb = GetBoneTransform(mid);
    Transform* tc = GetBoneTransform(end);
    if (!ta || !tb || !tc) return;
    if (g.positionWeight > 0) {
        Vector3 a = ta->position(), b = tb->position(), c = tc->position();
        Vector3 t = Vector3::Lerp(c, g.position, g.positionWeight);
        float lab = (b - a).magnitude(), lcb = (c - b).magnitude();
        if (lab > 1e-5f && lcb > 1e-5f) {
            // The distance is kept just inside what the limb can span, so the three sides form a
            // real triangle. Bones of 3 and 4 with a goal 10 away get 6.9999: the limb points at
            // the goal, almost straight.
            float lat = Mathf::Clamp((t - a).magnitude(), std::fabs(lab - lcb) + 1e-4f, lab + lcb - 1e-4f);
            auto angle = [](Vector3 u, Vector3 v) {
                return std::acos(Mathf::Clamp(Vector3::Dot(u.normalized(), v.normalized()), -1.0f, 1.0f));
            };
            float bend0 = angle(a - b, c - b);
            // Law of cosines. With bones of 3 and 4 and a distance of 5, (9 + 16 - 25) / 24 = 0,
            // so the joint goes to 90 degrees; from a straight limb, at 180, that is a turn of -90
            // about axis.
            float bend1 = std::acos(Mathf::Clamp((lab * lab + lcb * lcb - lat * lat) / (2 * lab * lcb), -1.0f, 1.0f));
            // The normal of the plane the limb already bends in, so the joint keeps its side. A
            // straight limb has no such plane and takes bendHint; one that also runs along the
            // hint takes the right axis.
            Vector3 axis = Vector3::Cross(c - a, b - a);
            if (axis.sqrMagnitude() < 1e-10f) axis = Vector3::Cross(c - a, bendHint);
            if (axis.sqrMagnitude() < 1e-10f) axis = Vector3::Cross(c - a, Vector3::right());
            axis = axis.normalized();
            // the middle joint opens or closes until the limb spans the distance, then the limb turns onto the goal
            tb->SetRotation(Quaternion::AngleAxis((bend1 - bend0) * Mathf::Rad2Deg, axis) * tb->rotation());
            // Read again, because turning the middle joint has moved the end.
            Vector3 reach = tc->position() - a;
            if (reach.sqrMagnitude() > 1e-10f && (t - a).sqrMagnitude() > 1e-10f)
                ta->SetRotation(Quaternion::FromToRotation(reach, t - a) * ta->rotation());
        }
    }
    // Comes last because turning the upper and middle bones also turns the end bone.
    if (g.rotationWeight > 0) tc->SetRotation(Quaternion::Slerp(tc->rotation(), g.rotation, g.rotationWeight));
}

// ------------------------------------------------------------------------------------------------ system

AnimationSystem& AnimationSystem::instance() {
    Engine& e = Engine::current();
    if (auto* s = e.GetSubsystem<AnimationSystem>()) return *s;
    auto s = std::make_shared<AnimationSystem>();
    AnimationSystem* raw = s.get();
    e.AddSubsystem(std::move(s));
    return *raw;
}

void AnimationSystem::OnAnimate(float deltaTime) {
    Engine& e = Engine::current();
    // Evaluate runs component callbacks that may destroy other animators, so references are
    // collected first and tested one by one.
    std::vector<Ref<Animator>> all;
    for (auto* a : e.FindObjectsOfType<Animator>()) all.emplace_back(a);
    for (auto& r : all)
        if (Animator* a = r.get(); a && a->isActiveAndEnabled())
            a->Evaluate(a->updateMode == AnimatorUpdateMode::UnscaledTime ? e.unscaledDeltaTime() : deltaTime);
}

}  // namespace engine
