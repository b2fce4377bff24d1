/*
 * Shows the turning hint while the chosen level is current, its pieces come turned and its puzzle
 * is unfinished.
 */
#include "scenes/TurnHint.h"

#include "engine/scene/Reflection.h"
#include "game/puzzle/game/GameManagerPuzzle.h"

namespace scenes {

void TurnHint::Reflect(engine::Reflector<TurnHint>& r) {
    r.field("line", &TurnHint::line).field("firstTurnedLevel", &TurnHint::firstTurnedLevel);
}

void TurnHint::Update() {
    auto* shown = line.get();
    if (!shown) return;
    bool show = false;
    auto* m = game::GameManagerPuzzle::Instance();
    if (m && firstTurnedLevel >= 0 && m->currentLevel == firstTurnedLevel &&
        m->currentLevel < static_cast<int>(m->gameControllerScripts.size())) {
        auto* gc = m->gameControllerScripts[static_cast<size_t>(m->currentLevel)].get();
        auto* p = gc ? gc->puzzle.get() : nullptr;
        // Noted before `show` is worked out, so the line goes in the same frame as the turn
        // begins. The flag is never cleared or stored, so it lasts as long as this component.
        if (p && p->state == game::PuzzleState::RotatePiece) turned_ = true;
        show = p && p->randomizeRotation && !gc->gameFinished && !turned_;
    }
    if (shown->activeSelf() != show) shown->SetActive(show);
}

}  // namespace scenes
