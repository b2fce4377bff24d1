/*
 * Replaces the puzzle in play with a newly generated one and hands it to the game controller.
 * GeneratePuzzle switches the controller off, destroys the old puzzle and asks the generator for a
 * new one, either at once from a picture in memory or later from a location. Both routes end in
 * the StartPuzzleWhenReady sequence, which polls the generator's puzzle once a frame and switches
 * the controller back on last. SetRows and SetCols only store the grid for the next generation.
 */
#include "game/puzzle/generation/RuntimeGeneration.h"

#include "engine/core/Debug.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/scene/Engine.h"
#include "engine/scene/Reflection.h"
#include "engine/scene/Transform.h"

namespace game {

void RuntimeGeneration::GeneratePuzzle() {
    if (!puzzleGenerator || !gameController) {
        engine::Debug::LogWarning("Please assign <i>puzzleGenerator</i> and <i>gameController</i> to " +
                                      gameObject().name + " <b>RuntimeGenerator</b>",
                                  &gameObject());
        return;
    }
    gameController->SetEnabled(false);
    engine::Engine& e = engine::Engine::current();
    PuzzleController* old = gameController->puzzle.get();
    if (old) e.Destroy(&old->gameObject());
    // A background built for the puzzle hangs under it and goes with it; asking twice would free it twice.
    if (auto* bg = gameController->background.get())
        if (!old || !bg->transform().IsChildOf(&old->transform())) e.Destroy(&bg->gameObject());
    if (image)
        gameController->puzzle = puzzleGenerator->CreatePuzzleFromImage(image);
    else
        puzzleGenerator->CreateFromExternalImage(pathToImage);
    // With a picture in memory the puzzle can already be there, and the sequence then passes its
    // wait loop without yielding.
    StartSequence(StartPuzzleWhenReady());
}

engine::Sequence RuntimeGeneration::StartPuzzleWhenReady() {
    // A failed load never sets the puzzle: then this keeps waiting and the game controller stays off.
    while (!puzzleGenerator || !puzzleGenerator->puzzle) {
        // The loop also runs when the generator is gone, and waiting on would then never end.
        if (!puzzleGenerator) co_return;
        co_await engine::nextFrame();
    }
    // Frames may have passed since GeneratePuzzle checked this reference, so it is tested again.
    if (!gameController) co_return;
    PuzzleController* fresh = puzzleGenerator->puzzle.get();
    const std::string name = fresh->puzzleName();
    // Runs before the controller is enabled. The grid size keys ending in "_X" and "_Y" are left
    // alone.
    if (clearOldSaves) {
        engine::PlayerPrefs::DeleteKey(name);
        engine::PlayerPrefs::DeleteKey(name + "_Positions");
    }
    gameController->puzzle = fresh;
    if (generateBackground)
        gameController->background = fresh->GenerateBackground(puzzleGenerator->GetSourceImage(), true,
                                                               puzzleGenerator->anchoring == PuzzleAnchor::Center);
    gameController->SetEnabled(true);
    if (shuffleButton) {
        // One more handler per generation: after n generations a click shuffles n times.
        engine::Ref<PuzzleGenerator_Runtime> generator = puzzleGenerator;
        // The handler looks up the puzzle at click time, so a click while none is ready does
        // nothing.
        shuffleButton->onClick.AddListener([generator] {
            if (generator && generator->puzzle) generator->puzzle->ShufflePuzzle();
        });
    }
}

// The fraction is cut off, not rounded: 4.9 gives 4 in both generator and label.
void RuntimeGeneration::SetRows(float _amount) {
    const int n = static_cast<int>(_amount);
    if (puzzleGenerator) puzzleGenerator->rows = n;
    if (rows) rows->text = std::to_string(n);
}

void RuntimeGeneration::SetCols(float _amount) {
    const int n = static_cast<int>(_amount);
    if (puzzleGenerator) puzzleGenerator->cols = n;
    if (cols) cols->text = std::to_string(n);
}

void RuntimeGeneration::Reflect(engine::Reflector<RuntimeGeneration>& r) {
    r.field("generateBackground", &RuntimeGeneration::generateBackground)
        .field("clearOldSaves", &RuntimeGeneration::clearOldSaves)
        .field("pathToImage", &RuntimeGeneration::pathToImage)
        .field("puzzleGenerator", &RuntimeGeneration::puzzleGenerator)
        .field("gameController", &RuntimeGeneration::gameController)
        .field("rows", &RuntimeGeneration::rows)
        .field("cols", &RuntimeGeneration::cols)
        .field("shuffleButton", &RuntimeGeneration::shuffleButton)
        .method("GeneratePuzzle", &RuntimeGeneration::GeneratePuzzle)
        .method("SetRows", &RuntimeGeneration::SetRows)
        .method("SetCols", &RuntimeGeneration::SetCols);
}

}  // namespace game
