#include "game/story/LaundryContrainerScript.h"

#include "engine/physics/Collider.h"
#include "engine/scene/Reflection.h"
#include "game/story/ChoreDelivery.h"
#include "game/story/Interaction.h"

namespace game {

using chores::Deliver;

bool LaundryContrainerScript::Accepts(const engine::GameObject& item) {
    return item.tag == "DirtyClothGreen" || item.tag == "DirtyClothWhite";
}

void LaundryContrainerScript::OnTriggerEnter(engine::Collider& other) {
    Entered(other.gameObject());
}

void LaundryContrainerScript::OnTriggerExit(engine::Collider& other) {
    Exited(other.gameObject());
}

void LaundryContrainerScript::Entered(engine::GameObject& other) {
    if (!Accepts(other)) return;
    engine::Ref<LaundryContrainerScript> self(this);
    interaction::Offer(this, [self] {
        if (auto* l = self.get()) l->handFunc();
    });
    storeObject_ = &other;
    storeObjectString_ = other.tag;
}

void LaundryContrainerScript::Exited(engine::GameObject& other) {
    if (Accepts(other)) interaction::HideAndClear();
}

void LaundryContrainerScript::handFunc() {
    i = Deliver(storeObject_.get(), storeObjectString_, laundryContainerClothes, i, nextTrigger);
}

void LaundryContrainerScript::Reflect(engine::Reflector<LaundryContrainerScript>& r) {
    r.field("laundryContainerClothes", &LaundryContrainerScript::laundryContainerClothes)
        .field("i", &LaundryContrainerScript::i)
        .field("nextTrigger", &LaundryContrainerScript::nextTrigger)
        .method("handFunc", &LaundryContrainerScript::handFunc);
}

}  // namespace game
