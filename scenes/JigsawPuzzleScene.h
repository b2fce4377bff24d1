#pragma once

namespace engine {
class Engine;
}

namespace scenes {

// "JigsawPuzzle", the puzzle mode: twenty levels from scenes/data/puzzle_levels.json.
void RegisterJigsawPuzzleScene(engine::Engine& engine, int buildIndex);

}  // namespace scenes
