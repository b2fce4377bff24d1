#pragma once
#include <memory>
#include <string>

#include "engine/graphics/Texture.h"
#include "game/puzzle/engine/PuzzleController.h"

namespace game {

// Builds a puzzle root with rectangular pieces cut from a picture in a grid, for puzzles prepared in a scene and
// for tests. The root lies at the picture's top-left corner (anchoring TopLeft); piece i sits in column i % columns,
// row i / columns counted from the top, each with an empty "Shadow" child that Assemble hides.
class PreparedPuzzle {
public:
    struct Options {
        std::string name;  // empty: "Puzzle_" + picture name + "_" + columns + "x" + rows
        float pixelsPerUnit = 100.0f;
        bool withBackground = false;  // a first child tagged "Puzzle_Background" showing the whole picture
        bool withShadows = true;
        bool prepare = true;  // build the piece records at once
        engine::Transform* parent = nullptr;
    };

    // Null (and an error in the log) when the picture is missing or the grid does not fit it.
    static PuzzleController* Build(std::shared_ptr<engine::Texture> picture, int columns, int rows,
                                   const Options& options);
    static PuzzleController* Build(std::shared_ptr<engine::Texture> picture, int columns, int rows) {
        return Build(std::move(picture), columns, rows, Options{});
    }
    // A picture of coloured cells, one colour per piece, so that tests and benchmarks need no files.
    static std::shared_ptr<engine::Texture> CheckerPicture(int columns, int rows, int pixelsPerPiece,
                                                           const std::string& name = "Checker");
};

}  // namespace game
