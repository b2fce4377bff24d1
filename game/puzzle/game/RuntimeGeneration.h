#pragma once
#include <functional>
#include <string>

#include "engine/graphics/Texture.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "game/puzzle/game/GameController.h"
#include "game/puzzle/generation/PuzzleGenerator_Runtime.h"

namespace game {

// Puts a freshly cut puzzle in front of the game controller: tears down the one it shows, has the generator cut a
// new one (from `image`, or from `pathToImage` when no image is set), waits for it and starts it.
class RuntimeGeneration : public engine::Component {
    DV_COMPONENT(RuntimeGeneration)
public:
    TexturePtr image;
    bool generateBackground = true;
    bool clearOldSaves = true;
    std::string pathToImage;
    engine::Ref<PuzzleGenerator_Runtime> puzzleGenerator;
    engine::Ref<GameController> gameController;
    engine::Ref<engine::Text> rows;
    engine::Ref<engine::Text> cols;
    engine::Ref<engine::Button> shuffleButton;
    // Called with the new puzzle once the game controller runs it. Each generation keeps the handler set when it
    // was asked for, so a later change does not reach a cut already under way.
    std::function<void(PuzzleController&)> onStarted;

    void GeneratePuzzle();
    // The "huge puzzle" path: as GeneratePuzzle, from `image`, with up to 100 x 100 pieces (not the 2..35 of the
    // generator's own clamp), cut over several frames by the generator; the controller and saved progress as ever.
    void GenerateHugePuzzle(int _cols, int _rows);
    // Waits (without a time limit) for the generator's puzzle, then hands it to the game controller.
    engine::Sequence StartPuzzleWhenReady();
    // The value of a slider, cut toward zero; the generator clamps it when it cuts.
    void SetRows(float _amount);
    void SetCols(float _amount);

    static void Reflect(engine::Reflector<RuntimeGeneration>& r);

private:
    // Steps 2 and 3 of a generation: the game controller off, its puzzle and background destroyed.
    void TearDown();
};

}  // namespace game
