/*
 * Shares the level's one hand button between scene objects. Offer installs a click handler and
 * records its owner, and Withdraw uses that record to decide whether the handler may be removed.
 * The button is looked up through GameManager on each call, so without a manager or icon these
 * calls log a warning and do nothing.
 */
#include "game/story/Interaction.h"

#include "engine/core/Debug.h"
#include "engine/ui/Button.h"
#include "game/story/GameManager.h"

namespace game::interaction {

namespace {
const void* gOwner = nullptr;  // who attached the button's handler last

engine::Button* HandButton() {
    auto* icon = HandIcon();
    if (!icon) return nullptr;
    auto* b = icon->GetComponent<engine::Button>();
    if (!b) engine::Debug::LogWarning("The hand icon has no button; the interaction cannot be offered");
    return b;
}
}  // namespace

engine::GameObject* HandIcon() {
    auto* gm = GameManager::Instance();
    if (!gm || !gm->handIcon) {
        engine::Debug::LogWarning("No level manager with a hand icon in this scene");
        return nullptr;
    }
    return gm->handIcon.get();
}

void Offer(const void* owner, std::function<void()> onClick) {
    auto* b = HandButton();
    if (!b) return;
    // Clearing first keeps a click from also running the previous owner's action.
    b->onClick.RemoveAllListeners();
    gOwner = owner;
    b->gameObject().SetActive(true);
    b->onClick.AddListener(std::move(onClick));
}

void Hide() {
    if (auto* icon = HandIcon()) icon->SetActive(false);
}

void HideAndClear() {
    auto* icon = HandIcon();
    if (!icon) return;
    icon->SetActive(false);
    if (auto* b = icon->GetComponent<engine::Button>()) b->onClick.RemoveAllListeners();
    gOwner = nullptr;
}

void Withdraw(const void* owner) {
    auto* icon = HandIcon();
    if (!icon) return;
    icon->SetActive(false);
    // The owner pointer is only an identity: it is compared, never dereferenced.
    if (owner != gOwner) return;
    if (auto* b = icon->GetComponent<engine::Button>()) b->onClick.RemoveAllListeners();
    gOwner = nullptr;
}

void Reset() {
    gOwner = nullptr;
}

}  // namespace game::interaction
