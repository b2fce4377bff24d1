#include "game/puzzle/game/ChoosePuzzleFromList.h"

#include "engine/core/Debug.h"
#include "engine/core/Quaternion.h"
#include "engine/scene/Engine.h"
#include "engine/scene/Reflection.h"

namespace game {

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
    if (_id < 0 || _id >= static_cast<int>(puzzles.size())) {
        engine::Debug::LogWarning("Saved puzzle number is out of <i>Puzzles list</i> in <b>ChoosePuzzle</b> component",
                                  &gameObject());
    } else {
        gc->SetEnabled(false);
        if (gc->background) gc->background->gameObject().SetActive(false);
        if (gc->puzzle) gc->puzzle->gameObject().SetActive(false);
        activePuzzle = _id;
        const Puzzles& entry = puzzles[static_cast<size_t>(_id)];
        engine::Engine& e = engine::Engine::current();
        if (entry.puzzle) {
            engine::GameObject* copy =
                e.Instantiate(entry.puzzle->gameObject(), puzzlePosition, engine::Quaternion::identity());
            gc->puzzle = copy->GetComponent<PuzzleController>();
        }
        if (entry.background) {
            engine::GameObject* copy =
                e.Instantiate(entry.background->gameObject(), engine::Vector3(0, 0, 0), engine::Quaternion::identity());
            gc->background = copy->GetComponent<engine::SpriteRenderer>();
        }
    }
    if (activePuzzle < 0 || activePuzzle >= static_cast<int>(puzzles.size())) {
        engine::Debug::LogWarning("Saved puzzle number is out of <i>Puzzles list</i> in <b>ChoosePuzzle</b> component",
                                  &gameObject());
        return;
    }
    // The entry's own objects differ from the copies just assigned, so the game controller starts those and hides
    // the copies.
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
