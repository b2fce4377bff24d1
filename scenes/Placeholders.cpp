#include <utility>

#include "engine/scene/Engine.h"

namespace scenes {

// Empty scenes under the real names and build indices, so the app, the driver and the demo can load them
// before the real builders exist.
void RegisterPlaceholders(engine::Engine& engine) {
    // The start scene (0), "SplashScreen" (1), "MainMenu" (2), "Loading" (3) and "MainScene" (4) have their real
    // builders.
    const std::pair<const char*, int> scenes[] = {{"JigsawPuzzle", 5}};
    for (const auto& [name, index] : scenes) engine.RegisterScene(name, index, [] {});
}

}  // namespace scenes
