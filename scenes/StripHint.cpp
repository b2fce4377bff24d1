/*
 * Decides in each frame whether the hint line should be visible and switches it only when that
 * differs from its present state. The line shows while the current level's tray is active and its
 * puzzle unfinished, until the tray's count of uses rises above the count noted at the first
 * showing. That ends the hint, writes the preference and hides the row; Start reads the preference
 * back.
 */
#include "scenes/StripHint.h"

#include "engine/prefs/PlayerPrefs.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Reflection.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/TextMetrics.h"
#include "game/puzzle/game/GameManagerPuzzle.h"
#include "game/puzzle/game/PieceTray.h"

namespace scenes {

void StripHint::Reflect(engine::Reflector<StripHint>& r) {
    r.field("line", &StripHint::line).field("room", &StripHint::room).field("label", &StripHint::label);
}

void StripHint::Start() {
    seen_ = engine::PlayerPrefs::GetInt(kKey) != 0;
}

void StripHint::FitLabel() {
    auto* t = label.get();
    auto* rt = t ? t->GetComponent<engine::RectTransform>() : nullptr;
    if (!rt || fontSizes.empty()) return;
    auto* canvas = t->gameObject().GetComponentInParent<engine::Canvas>();
    const float scale = canvas ? canvas->scaleFactor() : 1.0f;
    const float width = rt->screenRect().width;
    // The smallest size is set first as the fallback. With sizes 40, 32 and 24, a text that fits
    // from 32 down gets 32, and one too wide even at 24 still gets 24.
    t->fontSize = fontSizes.back();
    for (int size : fontSizes)
        if (engine::TextMetrics::Width(t->plainText(), static_cast<float>(size), scale) <= width) {
            t->fontSize = size;
            break;
        }
}

void StripHint::Update() {
    auto* shown = line.get();
    if (!shown) return;
    bool show = false;
    auto* m = game::GameManagerPuzzle::Instance();
    if (!seen_ && m && m->currentLevel >= 0 && m->currentLevel < static_cast<int>(m->gameControllerScripts.size())) {
        auto* gc = m->gameControllerScripts[static_cast<size_t>(m->currentLevel)].get();
        const auto* tray = gc ? gc->tray.get() : nullptr;
        if (tray && tray->active() && !gc->gameFinished) {
            // A starting count, since the tray may have been used before: if it stands at 3 now,
            // the hint ends at 4.
            if (usesAtShow_ < 0) usesAtShow_ = tray->uses();
            if (tray->uses() > usesAtShow_) {
                // Once is enough: a piece taken out or put back shows the player knows how.
                seen_ = true;
                engine::PlayerPrefs::SetInt(kKey, 1);
                if (auto* r = room.get()) r->SetActive(false);
            } else {
                show = true;
            }
        }
    }
    if (shown->activeSelf() != show) {
        // Measured only as the line appears, not in each frame.
        if (show) FitLabel();
        shown->SetActive(show);
    }
}

}  // namespace scenes
