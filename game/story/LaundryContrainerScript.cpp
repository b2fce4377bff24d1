/*
 * Limits the container to items tagged as green or white dirty cloth, by exact match, and
 * registers its clothes list, counter, next trigger and click handler for reflection.
 */
#include "game/story/LaundryContrainerScript.h"

#include "engine/scene/Reflection.h"

namespace game {

bool LaundryContrainerScript::Accepts(const engine::GameObject& item) const {
    return item.tag == "DirtyClothGreen" || item.tag == "DirtyClothWhite";
}

void LaundryContrainerScript::Reflect(engine::Reflector<LaundryContrainerScript>& r) {
    r.field("laundryContainerClothes", &LaundryContrainerScript::laundryContainerClothes)
        .field("i", &LaundryContrainerScript::i)
        .field("nextTrigger", &LaundryContrainerScript::nextTrigger)
        .method("handFunc", &LaundryContrainerScript::handFunc);
}

}  // namespace game
