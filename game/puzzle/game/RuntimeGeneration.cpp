#include "game/puzzle/game/RuntimeGeneration.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "engine/core/Debug.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/scene/Engine.h"
#include "engine/scene/Reflection.h"
#include "engine/scene/Transform.h"

namespace game {

namespace {
bool Assigned(RuntimeGeneration& rg) {
    if (rg.puzzleGenerator && rg.gameController) return true;
    engine::Debug::LogWarning("Please assign <i>puzzleGenerator</i> and <i>gameController</i> to " +
                                  rg.gameObject().name + " <b>RuntimeGenerator</b>",
                              &rg.gameObject());
    return false;
}
}  // namespace

void RuntimeGeneration::GeneratePuzzle() {
    if (!Assigned(*this)) return;
    TearDown();
    if (image)
        gameController->puzzle = puzzleGenerator->CreatePuzzleFromImage(image);
    else
        puzzleGenerator->CreateFromExternalImage(pathToImage);
    StartSequence(StartPuzzleWhenReady());
}

void RuntimeGeneration::GenerateHugePuzzle(int _cols, int _rows) {
    if (!Assigned(*this)) return;
    if (!image) {
        engine::Debug::LogWarning(
            "A huge puzzle is cut from a picture in memory: set <i>image</i> of " + gameObject().name + " first",
            &gameObject());
        return;
    }
    TearDown();
    puzzleGenerator->CreatePuzzleOverFrames(image, _cols, _rows);
    StartSequence(StartPuzzleWhenReady());
}

void RuntimeGeneration::TearDown() {
    gameController->SetEnabled(false);
    engine::Engine& e = engine::Engine::current();
    PuzzleController* old = gameController->puzzle.get();
    if (old) e.Destroy(&old->gameObject());
    // A background built for the puzzle hangs under it and goes with it; asking twice would free it twice.
    if (auto* bg = gameController->background.get())
        if (!old || !bg->transform().IsChildOf(&old->transform())) e.Destroy(&bg->gameObject());
    gameController->puzzle = nullptr;
    gameController->background = nullptr;
}

engine::Sequence RuntimeGeneration::StartPuzzleWhenReady() {
    // The choice made when this generation was asked for, even if the flag changes while the puzzle is being cut.
    const bool clear = clearOldSaves;
    const auto started = onStarted;
    // A puzzle made over frames is finished within some frame's sequences; starting it (scattering every piece)
    // waits for the next frame, so that the two never stall one frame together.
    const bool overFrames = puzzleGenerator && puzzleGenerator->IsGenerating();
    // A failed load never sets the puzzle: then this keeps waiting and the game controller stays off.
    while (!puzzleGenerator || !puzzleGenerator->puzzle) {
        if (!puzzleGenerator) co_return;
        co_await engine::nextFrame();
    }
    if (overFrames) {
        co_await engine::nextFrame();
        if (!puzzleGenerator || !puzzleGenerator->puzzle) co_return;
    }
    if (!gameController) co_return;
    PuzzleController* fresh = puzzleGenerator->puzzle.get();
    const std::string name = fresh->puzzleName();
    if (clear) {
        engine::PlayerPrefs::DeleteKey(name);
        engine::PlayerPrefs::DeleteKey(name + "_Positions");
    }
    gameController->puzzle = fresh;
    if (generateBackground)
        gameController->background = fresh->GenerateBackground(puzzleGenerator->GetSourceImage(), true,
                                                               puzzleGenerator->anchoring == PuzzleAnchor::Center);
    gameController->SetEnabled(true);
    if (started) started(*fresh);
    if (shuffleButton) {
        // One more handler per generation: after n generations a click shuffles n times.
        engine::Ref<PuzzleGenerator_Runtime> generator = puzzleGenerator;
        shuffleButton->onClick.AddListener([generator] {
            if (generator && generator->puzzle) generator->puzzle->ShufflePuzzle();
        });
    }
}

namespace {
// A slider's value as a count of pieces: whole, not negative, and within what an int holds (the generator checks
// the real limits of a grid). Not a number at all: nullopt, and the count stays as it was.
std::optional<int> PieceCount(float amount, const char* what) {
    if (!std::isfinite(amount)) {
        engine::Debug::LogWarning(std::string("RuntimeGeneration: the number of ") + what + " must be a number.");
        return std::nullopt;
    }
    constexpr float kMost = 1e6f;
    return static_cast<int>(std::clamp(amount, 0.0f, kMost));
}
}  // namespace

void RuntimeGeneration::SetRows(float _amount) {
    const auto n = PieceCount(_amount, "rows");
    if (!n) return;
    if (puzzleGenerator) puzzleGenerator->rows = *n;
    if (rows) rows->text = std::to_string(*n);
}

void RuntimeGeneration::SetCols(float _amount) {
    const auto n = PieceCount(_amount, "columns");
    if (!n) return;
    if (puzzleGenerator) puzzleGenerator->cols = *n;
    if (cols) cols->text = std::to_string(*n);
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
        .method("GenerateHugePuzzle", &RuntimeGeneration::GenerateHugePuzzle)
        .method("SetRows", &RuntimeGeneration::SetRows)
        .method("SetCols", &RuntimeGeneration::SetCols);
}

}  // namespace game
