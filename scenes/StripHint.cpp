#include "scenes/StripHint.h"

#include "engine/prefs/PlayerPrefs.h"
#include "engine/scene/Reflection.h"
#include "game/puzzle/game/GameManagerPuzzle.h"
#include "game/puzzle/game/PieceTray.h"

namespace scenes {

void StripHint::Reflect(engine::Reflector<StripHint>& r) {
    r.field("line", &StripHint::line);
}

void StripHint::Start() {
    seen_ = engine::PlayerPrefs::GetInt(kKey) != 0;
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
            if (usesAtShow_ < 0) usesAtShow_ = tray->uses();
            if (tray->uses() > usesAtShow_) {
                // Once is enough: a piece taken out or put back shows the player knows how.
                seen_ = true;
                engine::PlayerPrefs::SetInt(kKey, 1);
            } else {
                show = true;
            }
        }
    }
    if (shown->activeSelf() != show) shown->SetActive(show);
}

}  // namespace scenes
