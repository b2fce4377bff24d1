#pragma once
#include <cstddef>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <vector>

namespace scenes {

// The puzzle mode's data, scenes/data/puzzle_levels.json:
//   {"levels": [{"picture": "pictures/a.jpg", "columns": 3, "rows": 3, "timeLimit": 0, "hintLimit": -1,
//                "turnedPieces": false, "thumbnail": "pictures/thumbs/a.jpg"}, ... twenty ...],
//    "createPictures": ["pictures/b.jpg", ...]}
inline constexpr const char* kPuzzleLevelsFile = "puzzle_levels.json";
inline constexpr int kPuzzleLevelCount = 20;
// The create panel has room for one row of picture buttons.
inline constexpr size_t kMaxCreatePictures = 4;

struct PuzzleLevel {
    std::string picture;
    int columns = 0, rows = 0;
    float timeLimit = 0;  // seconds; 0 is no limit
    int hintLimit = -1;   // -1 is no limit
    // Pieces scatter turned by quarter turns, and the player turns them back.
    bool turnedPieces = false;
};

// Every level, or nothing and `error` naming the file, the place and what was expected.
std::optional<std::vector<PuzzleLevel>> ParsePuzzleLevels(const nlohmann::json& doc, std::string& error);
std::optional<std::vector<PuzzleLevel>> LoadPuzzleLevels(std::string& error);

// The bundled pictures the create panel offers, names under assets/; nothing and `error` set when the list is
// missing or malformed.
std::vector<std::string> ParseCreatePictures(const nlohmann::json& doc, std::string& error);
std::vector<std::string> LoadCreatePictures(std::string& error);

// Each level's thumbnail for the menu's grid, one a level, empty where there is none. A thumbnail is an extra: a
// bad one costs its own tile only, so each fault is one line of `errors` and the rest are still read.
std::vector<std::string> ParseLevelThumbnails(const nlohmann::json& doc, std::vector<std::string>& errors);
std::vector<std::string> LoadLevelThumbnails(std::vector<std::string>& errors);

}  // namespace scenes
