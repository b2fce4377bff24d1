/*
 * Counts down the remaining dirt spots, playing a sound for each, and on the last one advances the
 * objective and shows the next trigger.
 */
#include "game/story/VaccumCleanerScript.h"

#include "engine/core/Debug.h"
#include "engine/scene/Reflection.h"
#include "game/story/ChoreDelivery.h"
#include "game/story/GameManager.h"

namespace game {

using chores::Show;

void VaccumCleanerScript::DecreaseCounter() {
    --DirtCounter;
    if (auto* s = DirtCleanSound.get()) s->Play();
    // Tests for exactly zero: from 3, the third call moves the chain on, and a further call gives
    // -1 and stops here.
    if (DirtCounter != 0) return;
    auto* gm = GameManager::Instance();
    if (!gm) {
        engine::Debug::LogError("VaccumCleanerScript: no level manager to report the clean house to");
        return;
    }
    gm->IncreaseLevelText();
    Show(nextTrigger, true);
}

void VaccumCleanerScript::Reflect(engine::Reflector<VaccumCleanerScript>& r) {
    r.field("DirtCounter", &VaccumCleanerScript::DirtCounter)
        .field("nextTrigger", &VaccumCleanerScript::nextTrigger)
        .field("DirtCleanSound", &VaccumCleanerScript::DirtCleanSound)
        .method("DecreaseCounter", &VaccumCleanerScript::DecreaseCounter);
}

}  // namespace game
