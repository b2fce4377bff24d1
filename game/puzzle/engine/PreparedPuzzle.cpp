/*
 * Cuts a picture into a grid of piece sprites under a new root that carries a PuzzleController,
 * and can paint a test picture to cut. Build checks its arguments before it creates an object, so
 * a refused call leaves nothing in the scene. The background comes first, then the pieces in id
 * order, and Prepare runs last, when all the children exist.
 */
#include "game/puzzle/engine/PreparedPuzzle.h"

#include "engine/core/Debug.h"
#include "engine/graphics/Sprite.h"
#include "engine/graphics/SpriteRenderer.h"
#include "engine/scene/GameObject.h"

namespace game {

using engine::GameObject;

PuzzleController* PreparedPuzzle::Build(std::shared_ptr<engine::Texture> picture, int columns, int rows,
                                        const Options& options) {
    if (!picture) {
        engine::Debug::LogError("A prepared puzzle needs a picture; none was given.");
        return nullptr;
    }
    // The counts are tested before the divisions, which would otherwise divide by zero. A picture
    // 100 pixels wide with 101 columns gives 100 / 101 = 0 and is refused.
    if (columns < 1 || rows < 1 || picture->width() / columns < 1 || picture->height() / rows < 1 ||
        options.pixelsPerUnit <= 0) {
        engine::Debug::LogError("A prepared puzzle of " + std::to_string(columns) + " x " + std::to_string(rows) +
                                " pieces does not fit the picture \"" + picture->name + "\" of " +
                                std::to_string(picture->width()) + " x " + std::to_string(picture->height()) +
                                " pixels.");
        return nullptr;
    }
    std::string name = options.name.empty()
                           ? "Puzzle_" + picture->name + "_" + std::to_string(columns) + "x" + std::to_string(rows)
                           : options.name;
    GameObject* rootObject = GameObject::Create(name, options.parent);
    auto* controller = rootObject->AddComponent<PuzzleController>();
    const float ppu = options.pixelsPerUnit;
    // Integer division drops the remainder: 1000 pixels in 3 columns make pieces 333 wide, and the
    // last pixel column is left out. The background uses pw * columns, 999, so that it matches the
    // pieces.
    const int pw = picture->width() / columns, ph = picture->height() / rows;
    const float w = static_cast<float>(pw) / ppu, h = static_cast<float>(ph) / ppu;

    if (options.withBackground) {
        GameObject* bg = GameObject::Create(picture->name + "_background", &rootObject->transform());
        auto* sr = bg->AddComponent<engine::SpriteRenderer>();
        sr->sprite = engine::Sprite::Create(
            picture, engine::Rect(0, 0, static_cast<float>(pw * columns), static_cast<float>(ph * rows)), {0, 1}, ppu);
        bg->transform().SetLocalPosition({0, 0, 0.2f});
        bg->tag = "Puzzle_Background";
    }
    for (int i = 0; i < columns * rows; ++i) {
        // With 3 columns and 4 rows, i = 7 is column 1, row 2, and its pixels start at (4 - 1 - 2)
        // * ph, one piece height above the bottom.
        int c = i % columns, r = i / columns;
        GameObject* piece = GameObject::Create("Piece_" + std::to_string(i), &rootObject->transform());
        auto* sr = piece->AddComponent<engine::SpriteRenderer>();
        // Texture rows count from the bottom; grid rows from the top.
        float py = static_cast<float>((rows - 1 - r) * ph);
        sr->sprite = engine::Sprite::Create(
            picture, engine::Rect(static_cast<float>(c * pw), py, static_cast<float>(pw), static_cast<float>(ph)),
            {0.5f, 0.5f}, ppu);
        sr->sprite->name = piece->name;
        // The pivot is the piece's middle, hence the half sizes: with w = 2 and h = 1, column 1,
        // row 2 lies at (3, -2.5).
        piece->transform().SetLocalPosition({c * w + w / 2, -(r * h + h / 2), 0});
        if (options.withShadows) GameObject::Create("Shadow", &piece->transform());
    }
    if (options.prepare) controller->Prepare();
    return controller;
}

std::shared_ptr<engine::Texture> PreparedPuzzle::CheckerPicture(int columns, int rows, int pixelsPerPiece,
                                                                const std::string& name) {
    int width = std::max(1, columns * pixelsPerPiece), height = std::max(1, rows * pixelsPerPiece);
    auto tex = engine::Texture::Create(width, height);
    tex->name = name;
    auto& px = tex->mutableData();
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            int cell = (x / std::max(1, pixelsPerPiece)) + (y / std::max(1, pixelsPerPiece)) * columns;
            // The casts wrap modulo 256: cell 7 has red 259, stored as 3. The colours repeat after
            // 256 cells.
            px[static_cast<size_t>(x + y * width)] = {static_cast<uint8_t>(cell * 37), static_cast<uint8_t>(cell * 91),
                                                      static_cast<uint8_t>(255 - cell * 13), 255};
        }
    tex->Apply();
    return tex;
}

}  // namespace game
