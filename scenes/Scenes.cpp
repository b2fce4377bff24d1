/*
 * Keeps one fixed table of the game's scenes and hands its entries to the engine, all at once or
 * one by name. Both ways take the build index from the entry's place in the table, so a scene
 * registered alone keeps its usual number.
 */
#include "scenes/Scenes.h"

#include <array>

#include "engine/scene/Engine.h"
#include "scenes/FlowScenes.h"
#include "scenes/JigsawPuzzleScene.h"
#include "scenes/MainMenuScene.h"
#include "scenes/MainScene.h"

namespace scenes {

namespace {
// Reordering renumbers the scenes: "MainMenu" is 2 only because two entries stand before it.
constexpr std::array<SceneEntry, 6> kScenes{{
    {"Start", BuildStartScene},
    {"SplashScreen", BuildSplashScene},
    {"MainMenu", BuildMainMenuScene},
    {"Loading", BuildLoadingScene},
    {"MainScene", BuildMainScene},
    {"JigsawPuzzle", BuildJigsawPuzzleScene},
}};
}  // namespace

std::span<const SceneEntry> SceneTable() {
    return kScenes;
}

void RegisterAll(engine::Engine& engine) {
    for (size_t i = 0; i < kScenes.size(); ++i)
        engine.RegisterScene(kScenes[i].name, static_cast<int>(i), kScenes[i].build);
}

bool Register(engine::Engine& engine, std::string_view name) {
    for (size_t i = 0; i < kScenes.size(); ++i)
        if (kScenes[i].name == name) {
            engine.RegisterScene(kScenes[i].name, static_cast<int>(i), kScenes[i].build);
            return true;
        }
    return false;
}

}  // namespace scenes
