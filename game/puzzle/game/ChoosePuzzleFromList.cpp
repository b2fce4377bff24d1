#include "game/puzzle/game/ChoosePuzzleFromList.h"

#include "engine/core/Debug.h"
#include "engine/scene/Reflection.h"

namespace game {

namespace {
constexpr const char* kOutOfList = "Saved puzzle number is out of <i>Puzzles list</i> in <b>ChoosePuzzle</b> component";
}

void ChoosePuzzleFromList::OnEnable() {
    if (!gameController) {
        engine::Debug::LogWarning("There's no <i>GameController</i> assigned to <b>ChoosePuzzle</b> component",
                                  &gameObject());
        gameController = GetComponent<GameController>();
    }
    SwitchPuzzle(activePuzzle);
    SetEnabled(false);
}

void ChoosePuzzleFromList::SwitchPuzzle(int _id) {
    GameController* gc = gameController.get();
    if (!gc) {
        engine::Debug::LogWarning("There's no <i>GameController</i> assigned to <b>ChoosePuzzle</b> component",
                                  &gameObject());
        return;
    }
    const bool inList = _id >= 0 && _id < static_cast<int>(puzzles.size());
    if (!inList) {
        engine::Debug::LogWarning(kOutOfList, &gameObject());
    } else {
        const Puzzles& entry = puzzles[static_cast<size_t>(_id)];
        if (!entry.puzzle && prepare) {
            // Made first; `prepare` switches here again once the puzzle is in the scene.
            prepare(_id);
            return;
        }
        if (gc->enabled() && entry.puzzle && gc->puzzle.get() == entry.puzzle.get() &&
            (!entry.background || gc->background.get() == entry.background.get())) {
            // Already running: switching it off and on would only start it over.
            activePuzzle = _id;
            return;
        }
        gc->SetEnabled(false);
        // What the controller shows goes out of sight, unless it is the entry's own.
        if (auto* bg = gc->background.get(); bg && bg != entry.background.get()) bg->gameObject().SetActive(false);
        if (auto* p = gc->puzzle.get(); p && p != entry.puzzle.get()) p->gameObject().SetActive(false);
        activePuzzle = _id;
    }
    // A scene-set index outside the list has no entry to fall back on.
    if (activePuzzle < 0 || activePuzzle >= static_cast<int>(puzzles.size())) return;
    const Puzzles& current = puzzles[static_cast<size_t>(activePuzzle)];
    gc->SwitchPuzzle(current.puzzle.get(), current.background.get());
    gc->SetEnabled(true);
}

void ChoosePuzzleFromList::Reflect(engine::Reflector<ChoosePuzzleFromList>& r) {
    r.field("gameController", &ChoosePuzzleFromList::gameController)
        .field("activePuzzle", &ChoosePuzzleFromList::activePuzzle)
        .field("puzzlePosition", &ChoosePuzzleFromList::puzzlePosition)
        .method("SwitchPuzzle", &ChoosePuzzleFromList::SwitchPuzzle);
}

}  // namespace game
