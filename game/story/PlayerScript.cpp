/*
 * Turns what the player looks at or walks into into actions. Update casts a ray from the camera,
 * which drives the door icon and remembers a door for handFunction. Separately, trigger events
 * offer or withdraw a pick-up callback, with storeItem linking the steps: Entered sets it,
 * itemPickUp hides it, Exited clears it.
 */
#include "game/story/PlayerScript.h"

#include "engine/core/Debug.h"
#include "engine/physics/Collider.h"
#include "engine/scene/Engine.h"
#include "engine/scene/Reflection.h"
#include "game/story/DoorOpener.h"
#include "game/story/GameManager.h"
#include "game/story/Interaction.h"
#include "game/story/Platform.h"

namespace game {

void PlayerScript::Update() {
    auto* cam = Cam.get();
    if (!cam) return;
    platform::RayHit& hit = hitx_;
    // Cleared first because Raycast writes nothing on a miss, and the last frame's object would
    // otherwise remain.
    hit = {};
    const auto& t = cam->transform();
    if (!platform::Raycast(t.position(), t.forward(), 5.0f, detectLayer, true, hit) || !hit.object) {
        if (auto* icon = doorIcon.get()) icon->SetActive(false);
        return;
    }
    if (hit.object->tag == "Door") {
        if (auto* icon = doorIcon.get()) icon->SetActive(true);
        // Kept in a member because handFunction runs apart from this look.
        rayDetectObject_ = hit.object;
    }
}

void PlayerScript::handFunction() {
    auto* seen = rayDetectObject_.get();
    // The ray reports the collider's object, so the DoorOpener is searched for from there upward.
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
    // The callback holds a Ref and resolves it when it runs, so it does nothing if the component
    // can no longer be reached.
    engine::Ref<PlayerScript> self(this);
    interaction::Offer(this, [self] {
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
    if (auto* item = storeItem.get()) item->SetActive(false);
    auto* gm = GameManager::Instance();
    // Shows each hand object tagged MilkBottle and advances the level text once per match, so the
    // number of such entries sets how many pick-ups are reported. Empty slots are skipped.
    for (auto& h : handObjects) {
        auto* go = h.get();
        if (!go || go->tag != "MilkBottle") continue;
        go->SetActive(true);
        if (gm)
            gm->IncreaseLevelText();
        else
            engine::Debug::LogError("PlayerScript: no level manager to report the pick-up to");
    }
}

void PlayerScript::goToSleepFunc() {
    // No check is needed here, as SetAnimatorBool ignores a null animator.
    platform::SetAnimatorBool(anim.get(), "Sleep", true);
}

void PlayerScript::SitFunction() {
    platform::SetAnimatorBool(anim.get(), "Sit", true);
}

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

}  // namespace game
