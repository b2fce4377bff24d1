#include "scenes/Scenes.h"

#include "engine/scene/Engine.h"
#include "scenes/FlowScenes.h"
#include "scenes/JigsawPuzzleScene.h"
#include "scenes/MainMenuScene.h"

namespace scenes {

// Defined in MainScene.cpp.
void RegisterMainScene(engine::Engine& engine);

void RegisterAll(engine::Engine& engine) {
    RegisterStartScene(engine);
    RegisterSplashScene(engine);
    RegisterLoadingScene(engine);
    RegisterMainMenuScene(engine, 2);
    RegisterMainScene(engine);
    RegisterJigsawPuzzleScene(engine, 5);
}

}  // namespace scenes
