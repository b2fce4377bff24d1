#include "game/story/Carrier.h"

#include "engine/physics/BoxCollider.h"
#include "engine/scene/Reflection.h"
#include "game/story/InverseKinematics.h"

namespace game {

bool Carrier::HandsFree() const {
    auto* item = held_.get();
    return !item || !item->activeSelf();  // a delivered item is hidden by its chore
}

engine::GameObject* Carrier::held() const {
    return HandsFree() ? nullptr : held_.get();
}

bool Carrier::Take(engine::GameObject& item) {
    if (!HandsFree()) return false;
    auto* bone = hand.get();
    engine::Transform& parent = bone ? *bone : transform();
    // The box leaves the world while it changes hands, so that it comes back as a part of the player's body.
    auto* box = item.GetComponent<engine::BoxCollider>();
    if (box) box->SetEnabled(false);
    item.transform().SetParent(&parent, false);
    item.transform().SetLocalPosition(bone ? holdOffset : engine::Vector3{0.3f, 0.9f, 0.35f});
    item.transform().SetLocalRotation(engine::Quaternion::identity());
    if (box) {
        // The box sits on the body's middle line rather than at the hand: part of the player's body from now on, it
        // would otherwise widen the player by an arm's reach and catch on every door frame.
        box->center = item.transform().InverseTransformPoint(transform().TransformPoint({0, 1.0f, 0.1f}));
        box->isTrigger = false;
        box->SetEnabled(true);
    }
    held_ = &item;
    return true;
}

engine::GameObject* Carrier::ShownVacuum() const {
    for (auto* c : transform().children())
        if (c->gameObject().tag == "Vacuum" && c->gameObject().activeSelf()) return &c->gameObject();
    return nullptr;
}

void Carrier::Update() {
    auto* vacuum = ShownVacuum();
    if (vacuum == pushing_.get()) return;
    auto* k = ik.get();
    if (vacuum) {
        // Both hands on the handle for as long as the vacuum is out.
        if (k) {
            auto grip = [vacuum](const char* name) -> engine::Transform* {
                auto* g = vacuum->transform().Find(name);
                return g ? g : &vacuum->transform();
            };
            k->rightHandObj = grip("GripRight");
            k->leftHandObj = grip("GripLeft");
            k->rightHandBool = k->leftHandBool = true;
            k->ikActive = true;
        }
    } else if (k && pushing_) {
        k->ikActive = false;
        k->rightHandBool = k->leftHandBool = false;
    }
    pushing_ = vacuum;
}

void Carrier::Reflect(engine::Reflector<Carrier>& r) {
    r.field("hand", &Carrier::hand).field("anim", &Carrier::anim).field("holdOffset", &Carrier::holdOffset);
}

}  // namespace game
