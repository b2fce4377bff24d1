#pragma once
#include <functional>
#include <vector>

#include "engine/core/Vector3.h"
#include "engine/graphics/SpriteRenderer.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "game/puzzle/engine/PuzzleController.h"
#include "game/puzzle/game/GameController.h"

namespace game {

// Switches the game controller between puzzles prepared in the scene, by index. Acts once per activation.
//
// An entry may name a puzzle that is not in the scene yet (a saved puzzle is kept as its progress, not as pieces):
// switching to it asks `prepare` to make it, which fills the entry and switches to it again once it exists. No copy
// of an entry is made: a hidden copy of a large puzzle would hold all its pieces for nothing.
class ChoosePuzzleFromList : public engine::Component {
    DV_COMPONENT(ChoosePuzzleFromList)
public:
    class Puzzles {
    public:
        engine::Ref<PuzzleController> puzzle;
        engine::Ref<engine::SpriteRenderer> background;  // may be absent
    };

    engine::Ref<GameController> gameController;
    int activePuzzle = 0;
    // Kept for scenes that set it; with no copies made, nothing is placed there.
    engine::Vector3 puzzlePosition{};
    std::vector<Puzzles> puzzles;
    // Makes entry `_id`'s puzzle when the entry has none; unset: such an entry is only warned about.
    std::function<void(int)> prepare;

    void OnEnable() override;
    void SwitchPuzzle(int _id);

    static void Reflect(engine::Reflector<ChoosePuzzleFromList>& r);
};

}  // namespace game
