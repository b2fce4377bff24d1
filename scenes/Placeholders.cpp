#include "engine/scene/Engine.h"

namespace scenes {

// Empty scenes under the real names and build indices, so the app, the driver and the demo can load them
// before the real builders exist.
void RegisterPlaceholders(engine::Engine& engine) {
    const char* const names[] = {"Start", "SplashScreen", "MainMenu", "Loading", "MainScene", "JigsawPuzzle"};
    int index = 0;
    for (const char* name : names) engine.RegisterScene(name, index++, [] {});
}

}  // namespace scenes
