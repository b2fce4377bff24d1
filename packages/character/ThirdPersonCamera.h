#pragma once
#include <vector>

#include "engine/graphics/MeshRenderer.h"
#include "engine/physics/Physics.h"
#include "engine/scene/Engine.h"

namespace packages::character {

// The player's camera indoors: it orbits a point above the target's feet at `distance`, turned by dragging on
// the free part of the screen (a mouse drag or a touch that began over no UI element, so the stick and the
// buttons keep their fingers). A fan of rays from that point toward the camera pulls it in before any obstacle,
// so no wall ever stands between the camera and the player and the camera never ends inside one; it eases back
// out once the way is clear. The yaw is the camera's own: walking does not swing it, and the controller moves
// relative to it.
class ThirdPersonCamera : public engine::Component {
    DV_COMPONENT(ThirdPersonCamera)
public:
    engine::Ref<engine::Transform> target;
    float distance = 3.0f;      // wanted distance from the pivot (under a 2.8 m ceiling at the usual pitch)
    float pivotHeight = 1.45f;  // above the target's origin: the point looked at and orbited
    float yaw = 0;              // degrees about the vertical, 0 looks along +z
    float pitch = 20;           // degrees, positive looks down
    float minPitch = -15, maxPitch = 65;
    float dragSpeed = 0.25f;    // degrees per screen pixel of drag
    float clearance = 0.25f;    // kept between the camera and any obstacle
    float easeOutTime = 0.25f;  // seconds to ease back out after a pull-in
    float followTime = 0.06f;   // smoothing of the pivot as the target moves
    int obstacleMask = engine::Physics::DefaultRaycastLayers;
    // Backed against a wall, the camera rises over the player's head (looking down more steeply, up to
    // `maxPitch`) until it stands at least this far from the pivot, rather than coming into the head.
    float minDistance = 1.0f;
    // Seconds (a time constant) in which the rise over the head, and the way back down, covers about two thirds
    // of what is left: the pitch eases at any frame rate instead of jumping as the wall comes close.
    float riseTime = 0.2f;
    // Closer than this even so (a corner under a low ceiling), the target's own meshes fade out so the camera
    // does not show the inside of the head; they fade back in as it moves away, and are whole again as soon as
    // this camera stops (disabled, destroyed with its scene, a cutscene's camera taking over) or looks at
    // another target.
    float fadeDistance = 0.6f;

    // Puts the camera behind the target's facing at once, with no smoothing (a level start, a teleport).
    void Snap();
    // Turns the camera to look along this yaw and pitch (degrees).
    void SetLook(float yawDegrees, float pitchDegrees);
    // The orbit point of this frame.
    engine::Vector3 pivot() const { return pivot_; }
    // How far the camera stands from the pivot now, after pull-in.
    float currentDistance() const { return current_; }
    // The pitch the camera looks down with now: `pitch`, or steeper while it rises clear of a wall.
    float currentPitch() const { return currentPitch_; }
    // Whether a drag is turning the camera now.
    bool looking() const { return lookFinger_ >= 0 || mouseLook_; }

    void Start() override;
    void Update() override;
    void LateUpdate() override;
    void OnDisable() override;
    static void Reflect(engine::Reflector<ThirdPersonCamera>& r);

private:
    engine::Vector3 Direction(float pitchDegrees) const;  // from the pivot toward the camera
    void FadeTarget(float alpha);
    void Unfade();
    float ClearDistance(engine::Vector3 from, engine::Vector3 dir, float wanted) const;
    float WantedPitch(float& clearAtPitch) const;
    void Place(float dt, bool snap);
    engine::Vector3 pivot_{}, pivotVelocity_{};
    float current_ = 0;
    float currentPitch_ = 0;
    float rise_ = 0;  // degrees above `pitch`, eased
    float targetAlpha_ = 1;
    std::vector<engine::Ref<engine::MeshRenderer>> faded_;  // what was the target's when the fade began
    engine::Ref<engine::Transform> fadedTarget_;            // whose they were
    bool placed_ = false;
    int lookFinger_ = -1;
    bool mouseLook_ = false;
    engine::Vector2 lastMouse_{};
};

}  // namespace packages::character
