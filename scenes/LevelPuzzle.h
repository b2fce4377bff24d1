#pragma once
#include <memory>
#include <string>

#include "engine/core/Event.h"
#include "engine/graphics/Camera.h"
#include "engine/graphics/Texture.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "game/puzzle/game/GameController.h"
#include "game/puzzle/generation/PuzzleGenerator_Runtime.h"

namespace scenes {

// Cuts a puzzle level's picture the first time the level is shown, not when the scene loads: the scene holds twenty
// levels and plays one, so only that one's pieces take memory. Sits on the level object before its game
// controller, so the controller finds its puzzle and background when it is switched on.
class LevelPuzzle : public engine::Component {
    DV_COMPONENT(LevelPuzzle)
public:
    std::shared_ptr<engine::Texture> picture;
    // The picture's file under assets/, named in the error when it cannot be cut.
    std::string pictureFile;
    // The name the cut puzzle takes, the stem of its saved keys; empty keeps the generator's.
    std::string puzzleName;
    engine::Ref<game::PuzzleGenerator_Runtime> generator;
    // The level's pieces scatter turned in quarter turns, and must be turned back to fit.
    bool turnedPieces = false;
    engine::Ref<game::GameController> gameController;

    // Raised each time the level is shown, once its puzzle is cut: the level starts.
    engine::Event<> shown;

    void OnEnable() override;
    // Cuts the picture and hands puzzle and background to the game controller; once only.
    void Cut();
    bool isCut() const { return cut_; }

    static void Reflect(engine::Reflector<LevelPuzzle>& r);

private:
    bool cut_ = false;
};

}  // namespace scenes
