#pragma once
#include <cstdio>
#include <functional>

namespace engine {
class Engine;
}

namespace apps {

// The headless demo: from the start screen through the splash and the menu (play, dress-up, the puzzle mode,
// level 1) to "JigsawPuzzle", where the bot plays the puzzle to its win and collects the coins; then home to the
// menu and story level 1 in "MainScene", which the story bot plays to its win through the touch screen. Every
// step is printed to `out` as it happens; `stop` (a quit signal) ends it early. Returns 0 when both were won.
int RunPuzzleDemo(engine::Engine& engine, std::FILE* out, const std::function<bool()>& stop);

// Headless runs have no window to turn: the screen follows the orientation the game asks for.
void FollowRequestedOrientation(engine::Engine& engine);

}  // namespace apps
