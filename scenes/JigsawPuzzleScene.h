#pragma once

namespace scenes {

// "JigsawPuzzle", the puzzle mode: twenty levels from scenes/data/puzzle_levels.json.
void BuildJigsawPuzzleScene();

}  // namespace scenes
