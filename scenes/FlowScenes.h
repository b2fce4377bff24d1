#pragma once

namespace game {
class AdsInitialize;
}

// The scenes of the flow from launch to a level: the start screen, the splash and the loading screen.
namespace scenes {

void BuildStartScene();
void BuildSplashScene();
void BuildLoadingScene();

// The objects that live for the whole run (ad glue, return reminder, analytics check), made by the first scene
// that finds them missing, so a run started on any scene has them. Returns the ad glue.
game::AdsInitialize* EnsureRunObjects();
// The notice that progress cannot be saved, kept for the run; part of the run objects, and made on its own by the
// screens that do not make those.
void EnsureSaveNotice();

}  // namespace scenes
