#include "scenes/LevelPuzzle.h"

#include "engine/core/Debug.h"
#include "engine/graphics/Sprite.h"
#include "engine/graphics/SpriteRenderer.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Reflection.h"
#include "engine/scene/Transform.h"

namespace scenes {

void LevelPuzzle::Reflect(engine::Reflector<LevelPuzzle>& r) {
    r.field("pictureFile", &LevelPuzzle::pictureFile)
        .field("puzzleName", &LevelPuzzle::puzzleName)
        .field("generator", &LevelPuzzle::generator)
        .field("turnedPieces", &LevelPuzzle::turnedPieces)
        .field("gameController", &LevelPuzzle::gameController)
        .method("Cut", &LevelPuzzle::Cut);
}

void LevelPuzzle::OnEnable() {
    Cut();
    shown.Invoke();
}

void LevelPuzzle::Cut() {
    if (cut_) return;
    cut_ = true;
    auto* gen = generator.get();
    auto* gc = gameController.get();
    if (!gen || !gc || !picture) return;
    // A cut that fails leaves the level without a puzzle; its game controller then switches itself off.
    game::PuzzleController* puzzle = gen->CreatePuzzleFromImage(picture);
    if (!puzzle) {
        engine::Debug::LogError("assets/" + pictureFile + ": the picture could not be cut into " +
                                std::to_string(gen->cols) + " x " + std::to_string(gen->rows) + " pieces");
        return;
    }
    if (!puzzleName.empty()) puzzle->gameObject().name = puzzleName;
    if (turnedPieces) {
        // Quarter turns: a piece is either right or plainly wrong, never a few degrees off.
        puzzle->randomizeRotation = true;
        puzzle->gradualRotation = true;
        puzzle->rotationSpeed = 90;
    }
    engine::GameObject& level = gameObject();
    puzzle->transform().SetParent(&level.transform(), true);

    // The faint full picture under the pieces, exactly over the assembled puzzle.
    engine::GameObject* bg = engine::GameObject::Create("Background", &level.transform());
    const engine::Bounds b = puzzle->puzzleBounds;
    bg->transform().SetPosition({b.center.x, b.center.y, 0.2f});
    auto* bgDisplay = bg->AddComponent<engine::SpriteRenderer>();
    const float ppu =
        b.extents.x > 0 ? picture->width() / (2.0f * b.extents.x) : static_cast<float>(gen->pixelsPerUnit);
    bgDisplay->sprite = engine::Sprite::Create(
        picture, {0, 0, static_cast<float>(picture->width()), static_cast<float>(picture->height())}, {0.5f, 0.5f},
        ppu);
    bgDisplay->sortingOrder = -10;
    gc->puzzle = puzzle;
    gc->background = bgDisplay;
}

}  // namespace scenes
