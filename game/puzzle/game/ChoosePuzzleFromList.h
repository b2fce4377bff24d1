#pragma once
#include <vector>

#include "engine/core/Vector3.h"
#include "engine/graphics/SpriteRenderer.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "game/puzzle/engine/PuzzleController.h"
#include "game/puzzle/game/GameController.h"

namespace game {

// Switches the game controller between puzzles prepared in the scene, by index. Acts once per activation.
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
    engine::Vector3 puzzlePosition{};
    std::vector<Puzzles> puzzles;

    void OnEnable() override;
    void SwitchPuzzle(int _id);

    static void Reflect(engine::Reflector<ChoosePuzzleFromList>& r);
};

}  // namespace game
