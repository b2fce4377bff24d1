#pragma once

namespace engine {
class Engine;
}  // namespace engine

namespace game {
class AdsInitialize;
}

// The scenes of the flow from launch to a level: the start screen, the splash and the loading screen.
namespace scenes {

inline constexpr const char* kStartSceneName = "Start";
inline constexpr int kStartSceneIndex = 0;
inline constexpr int kSplashSceneIndex = 1;
inline constexpr int kLoadingSceneIndex = 3;

void RegisterStartScene(engine::Engine& engine);
void RegisterSplashScene(engine::Engine& engine);
void RegisterLoadingScene(engine::Engine& engine);

// The objects that live for the whole run (ad glue, return reminder, analytics check), made by the first scene
// that finds them missing, so a run started on any scene has them. Returns the ad glue.
game::AdsInitialize* EnsureRunObjects();
// The notice that progress cannot be saved, kept for the run; part of the run objects, and made on its own by the
// screens that do not make those.
void EnsureSaveNotice();

}  // namespace scenes
