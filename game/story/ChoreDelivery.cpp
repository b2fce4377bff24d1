/*
 * Books one delivery: plays the sound, hides the item, shows the placed copies with its tag and
 * counts. The count lives with the caller, which passes it in and has to store the result.
 */
#include "game/story/ChoreDelivery.h"

#include "engine/core/Debug.h"
#include "game/story/GameManager.h"
#include "game/story/Platform.h"

namespace game::chores {

void Show(const engine::Ref<engine::GameObject>& o, bool on) {
    if (auto* go = o.get()) go->SetActive(on);
}

int Deliver(engine::GameObject* item, const std::string& tag, const std::vector<engine::Ref<engine::GameObject>>& shown,
            int delivered, const engine::Ref<engine::GameObject>& nextTrigger) {
    auto* gm = GameManager::Instance();
    if (gm)
        if (auto* s = gm->TaskCompleteSound.get()) s->Play();
    if (item) {
        platform::HideMarkerIcon(item, false);
        item->SetActive(false);
    }
    for (auto& o : shown)
        if (auto* go = o.get())
            if (go->tag == tag) go->SetActive(true);
    ++delivered;
    // Tested for equality, so the task is reported once: 3 becomes 4 and reports, 4 becomes 5 and
    // does not.
    if (delivered == 4) {
        if (!gm) {
            engine::Debug::LogError("The fourth delivery has no level manager to report to");
            return delivered;
        }
        gm->IncreaseLevelText();
        Show(nextTrigger, true);
        // Called after the next trigger is lit, so that the search can find it.
        gm->findDestination();
    }
    return delivered;
}

}  // namespace game::chores
