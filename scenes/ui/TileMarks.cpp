/*
 * Switches mark objects to match saved values, on enabling and then about every kInterval of
 * unscaled time. Refresh treats the owned and progress marks as separate groups and skips a group
 * whose key is empty.
 */
#include "scenes/ui/TileMarks.h"

#include "engine/prefs/PlayerPrefs.h"
#include "engine/scene/Reflection.h"
#include "engine/scene/Time.h"

namespace scenes {

namespace {

void Show(const engine::Ref<engine::GameObject>& go, bool on) {
    if (auto* g = go.get(); g && g->activeSelf() != on) g->SetActive(on);
}

}  // namespace

void TileMarks::Reflect(engine::Reflector<TileMarks>& r) {
    r.field("index", &TileMarks::index)
        .field("ownedKey", &TileMarks::ownedKey)
        .field("wornKey", &TileMarks::wornKey)
        .field("progressKey", &TileMarks::progressKey);
}

void TileMarks::OnEnable() {
    clock_ = 0;
    Refresh();
}

void TileMarks::Update() {
    clock_ += engine::Time::unscaledDeltaTime();
    if (clock_ < kInterval) return;
    clock_ = 0;
    Refresh();
}

void TileMarks::Refresh() {
    using engine::PlayerPrefs;
    if (!ownedKey.empty()) {
        const bool owned = free || PlayerPrefs::GetInt(ownedKey) == 1;
        const bool worn = owned && PlayerPrefs::GetInt(wornKey) == index;
        Show(priceTag, !owned);
        Show(lockMark, !owned);
        Show(ownedMark, owned && !worn);
        Show(wornMark, worn);
        // Needs an earlier look that found the item not owned; at the first look known_ is -1, so
        // something already owned raises no notice.
        if (known_ == 0 && owned) Show(boughtNotice, true);
        known_ = owned ? 1 : 0;
    }
    if (!progressKey.empty()) {
        // With 3 completed, indexes 0 to 2 are done, 3 is next and higher ones show neither mark.
        const int completed = PlayerPrefs::GetInt(progressKey);
        Show(doneMark, index < completed);
        Show(nextMark, index == completed);
    }
}

}  // namespace scenes
