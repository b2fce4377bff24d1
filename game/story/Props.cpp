/*
 * Runs the player's door look and bottle pick-up, the eased swing of doors, and several small
 * props. The look ray remembers a tagged object; handFunction climbs from it to a DoorOpener and
 * flips its goal, which that door's Update then approaches. Both door types keep their own angles
 * and share SwingStep. Swings and wheels scale with deltaTime, so timeStop halts them until the
 * time scale is raised again.
 */
#include "game/story/Props.h"

#include "engine/core/Debug.h"
#include "engine/core/Mathf.h"
#include "engine/physics/Collider.h"
#include "engine/scene/Engine.h"
#include "game/story/GameManager.h"
#include "game/story/Interaction.h"
#include "game/story/Platform.h"
#include "engine/scene/Reflection.h"

namespace game {

// --- the player ---

void PlayerScript::Update() {
    auto* cam = Cam.get();
    if (!cam) return;
    platform::RayHit& hit = hitx_;
    // A miss leaves the struct untouched, so last frame's result must be wiped here.
    hit = {};
    const auto& t = cam->transform();
    // Triggers count as hits too, and the reach is 5 units along the camera's forward direction.
    if (!platform::Raycast(t.position(), t.forward(), 5.0f, detectLayer, true, hit) || !hit.object) {
        if (auto* icon = doorIcon.get()) icon->SetActive(false);
        return;
    }
    if (hit.object->tag == "Door") {
        if (auto* icon = doorIcon.get()) icon->SetActive(true);
        rayDetectObject_ = hit.object;
    }
}

void PlayerScript::handFunction() {
    auto* seen = rayDetectObject_.get();
    // The tagged object may be just a part of the door, hence the search through its parents.
    auto* door = seen ? seen->GetComponentInParent<DoorOpener>() : nullptr;
    if (!door) {
        engine::Debug::LogWarning("PlayerScript: no door has been seen to open");
        return;
    }
    door->doorOpenFunc();
}

void PlayerScript::OnTriggerEnter(engine::Collider& other) {
    Entered(other.gameObject());
}
void PlayerScript::OnTriggerExit(engine::Collider& other) {
    Exited(other.gameObject());
}

void PlayerScript::Entered(engine::GameObject& other) {
    if (other.tag != "MilkBottle") return;
    engine::Ref<PlayerScript> self(this);
    interaction::Offer(this, [self] {
        // Resolved at call time, since the offer may be taken up after this component has gone.
        if (auto* p = self.get()) p->itemPickUp();
    });
    storeItem = &other;
}

void PlayerScript::Exited(engine::GameObject& other) {
    if (other.tag != "MilkBottle") return;
    interaction::Withdraw(this);
    storeItem = nullptr;
}

void PlayerScript::itemPickUp() {
    // The bottle in the world disappears and its counterpart in the hand is shown below; with
    // storeItem empty, the hand part still runs.
    if (auto* item = storeItem.get()) item->SetActive(false);
    auto* gm = GameManager::Instance();
    for (auto& h : handObjects) {
        auto* go = h.get();
        if (!go || go->tag != "MilkBottle") continue;
        go->SetActive(true);
        // Without a level manager the bottle still reaches the hand, but the pick-up is logged as
        // an error instead of counted.
        if (gm)
            gm->IncreaseLevelText();
        else
            engine::Debug::LogError("PlayerScript: no level manager to report the pick-up to");
    }
}

void PlayerScript::goToSleepFunc() {
    platform::SetAnimatorBool(anim.get(), "Sleep", true);
}
void PlayerScript::SitFunction() {
    platform::SetAnimatorBool(anim.get(), "Sit", true);
}

// --- doors ---

engine::Vector3 SwingStep(engine::Vector3 current, engine::Vector3 goal, float rate, float dt) {
    // Clamped so a long frame lands on the goal instead of passing it: rate 10 with dt 0.2 gives
    // 2, cut to 1.
    const float k = engine::Mathf::Clamp01(rate * dt);
    auto axis = [k](float c, float g) {
        // Takes the shorter way round. From 350 to 10, Repeat(-340, 360) gives 20, so the axis
        // turns forward by 20; from 10 to 350 it gives 340, which becomes -20. A gap of exactly
        // 180 stays positive.
        float d = engine::Mathf::Repeat(g - c, 360.0f);
        if (d > 180.0f) d -= 360.0f;
        // The sum is not wrapped and may pass 360; that does no harm, because the next step wraps
        // the difference again.
        return c + d * k;
    };
    return {axis(current.x, goal.x), axis(current.y, goal.y), axis(current.z, goal.z)};
}

void DoorOpener::Start() {
    // The pose at start serves as the closed goal, in local angles, so it holds when a parent
    // moves.
    originalAngle = transform().localEulerAngles();
}

void DoorOpener::Update() {
    // Each frame covers a share of what is left, so the swing slows as it nears the goal: with dt
    // 0.02, a gap of 90 shrinks by 1.8, then by 1.764.
    currentAngle = SwingStep(currentAngle, opendoor ? targetAngle : originalAngle, 1.0f, engine::Time::deltaTime());
    transform().SetLocalEulerAngles(currentAngle);
}

void DoorOpener::doorOpenFunc() {
    // shift_ carries the toggle; opendoor is its copy, and the one Update reads.
    shift_ = !shift_;
    opendoor = shift_;
}

void FridgeDoorOpen::Start() {
    originalAngle = transform().localEulerAngles();
}

void FridgeDoorOpen::Update() {
    // With dt 0.02, opening covers a fifth of the remaining angle per frame and closing a
    // fiftieth.
    currentAngle = SwingStep(currentAngle, opendoor ? targetAngle : originalAngle, opendoor ? 10.0f : 1.0f,
                             engine::Time::deltaTime());
    transform().SetLocalEulerAngles(currentAngle);
}

void FridgeDoorOpen::doorOpenFunc() {
    // Sets rather than flips, so repeated calls leave the door opening.
    opendoor = true;
}

// --- small props ---

void CarKeyScript::OnEnable() {
    if (auto* gm = GameManager::Instance())
        gm->keyInHand = true;
    else
        engine::Debug::LogWarning("CarKeyScript: no level manager to hand the key to");
}

void BabyLevelScript::changeToSick() {
    auto* r = meshRender.get();
    // The emptiness test must come before front(), which is undefined on an empty vector.
    if (!r || sickMaterials.empty() || !sickMaterials.front()) {
        engine::Debug::LogWarning("BabyLevelScript: the baby's renderer or the sick look is missing");
        return;
    }
    r->SetMaterial(sickMaterials.front());
}

void WheelRotateScript::Update() {
    // Scaled by frame time to keep the speed independent of frame rate: a 0.02 s frame gives a
    // step of -4.
    const float step = -200.0f * engine::Time::deltaTime();
    for (auto& w : wheels)
        if (auto* t = w.get()) t->Rotate(engine::Vector3{step, 0, 0});
}

void TimeManager::timeStop() {
    // With the scale at 0, deltaTime is 0, so SwingStep returns its current angles and the wheel
    // step is zero.
    engine::Time::SetTimeScale(0);
}

}  // namespace game

namespace game {

void PlayerScript::Reflect(engine::Reflector<PlayerScript>& r) {
    r.field("handObjects", &PlayerScript::handObjects)
        .field("storeItem", &PlayerScript::storeItem)
        .field("doorIcon", &PlayerScript::doorIcon)
        .field("Cam", &PlayerScript::Cam)
        .field("level1Objects", &PlayerScript::level1Objects)
        .field("level2Objects", &PlayerScript::level2Objects)
        .field("level3Objects", &PlayerScript::level3Objects)
        .field("level4Objects", &PlayerScript::level4Objects)
        .field("anim", &PlayerScript::anim)
        .field("detectLayer", &PlayerScript::detectLayer)
        .method("handFunction", &PlayerScript::handFunction)
        .method("itemPickUp", &PlayerScript::itemPickUp)
        .method("goToSleepFunc", &PlayerScript::goToSleepFunc)
        .method("SitFunction", &PlayerScript::SitFunction);
}

void DoorOpener::Reflect(engine::Reflector<DoorOpener>& r) {
    r.field("targetAngle", &DoorOpener::targetAngle)
        .field("originalAngle", &DoorOpener::originalAngle)
        .field("currentAngle", &DoorOpener::currentAngle)
        .field("opendoor", &DoorOpener::opendoor)
        .method("doorOpenFunc", &DoorOpener::doorOpenFunc);
}

void FridgeDoorOpen::Reflect(engine::Reflector<FridgeDoorOpen>& r) {
    r.field("targetAngle", &FridgeDoorOpen::targetAngle)
        .field("originalAngle", &FridgeDoorOpen::originalAngle)
        .field("currentAngle", &FridgeDoorOpen::currentAngle)
        .field("opendoor", &FridgeDoorOpen::opendoor)
        .field("foodItemCollider", &FridgeDoorOpen::foodItemCollider)
        .method("doorOpenFunc", &FridgeDoorOpen::doorOpenFunc);
}

void BabyLevelScript::Reflect(engine::Reflector<BabyLevelScript>& r) {
    r.field("meshRender", &BabyLevelScript::meshRender).method("changeToSick", &BabyLevelScript::changeToSick);
}

void WheelRotateScript::Reflect(engine::Reflector<WheelRotateScript>& r) { r.field("wheels", &WheelRotateScript::wheels); }

void TimeManager::Reflect(engine::Reflector<TimeManager>& r) { r.method("timeStop", &TimeManager::timeStop); }

}  // namespace game
