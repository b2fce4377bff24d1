#include "scenes/Scenes.h"

#include "engine/scene/Engine.h"
#include "scenes/FlowScenes.h"
#include "scenes/MainMenuScene.h"

namespace scenes {

// Defined in Placeholders.cpp until the real builders replace it.
void RegisterPlaceholders(engine::Engine& engine);
// Defined in MainScene.cpp.
void RegisterMainScene(engine::Engine& engine);

void RegisterAll(engine::Engine& engine) {
    RegisterPlaceholders(engine);
    RegisterStartScene(engine);
    RegisterSplashScene(engine);
    RegisterLoadingScene(engine);
    RegisterMainMenuScene(engine, 2);
    RegisterMainScene(engine);
}

}  // namespace scenes
