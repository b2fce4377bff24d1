#pragma once
// The game's "JigsawPuzzle" scene on a phone's upright 720 x 1280 screen without a window, its first level shown,
// for the benchmarks that time the puzzle screen's frames and cuts.
#include "engine/core/Debug.h"
#include "engine/graphics/Texture.h"
#include "engine/scene/Engine.h"
#include "game/puzzle/engine/PuzzleController.h"
#include "game/puzzle/game/GameController.h"
#include "game/puzzle/game/GameManagerPuzzle.h"
#include "game/puzzle/generation/PuzzleGenerator_Runtime.h"
#include "scenes/Scenes.h"

namespace benchscenes {

struct HeadlessPuzzleScreen {
    engine::Engine engine{engine::EngineOptions{nullptr, 3}};
    game::GameController* controller = nullptr;
    game::PuzzleGenerator_Runtime* generator = nullptr;

    HeadlessPuzzleScreen() {
        engine::Debug::SetStderrEnabled(false);
        engine.screenWidth = 720;
        engine.screenHeight = 1280;
        scenes::RegisterAll(engine);
        engine.LoadSceneNow("JigsawPuzzle");
        engine.Frame(1.0f / 60.0f);
        controller = game::GameManagerPuzzle::Instance()->gameControllerScripts[0].get();
        generator = controller->gameObject().GetComponent<game::PuzzleGenerator_Runtime>();
    }

    // A large plain picture, as a player's photograph comes.
    static std::shared_ptr<engine::Texture> PlainPicture() {
        auto picture = engine::Texture::Create(2048, 2048, {120, 160, 200, 255});
        picture->name = "bench";
        return picture;
    }
    // A 35 x 35 cut of the plain picture in one frame, as "create your own" makes it; not yet handed to the level.
    game::PuzzleController* Cut35x35() {
        generator->cols = generator->rows = 35;
        return generator->CreatePuzzleFromImage(PlainPicture());
    }
};

}  // namespace benchscenes
