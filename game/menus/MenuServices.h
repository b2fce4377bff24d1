#pragma once
#include <functional>
#include <string>

namespace game::menu_services {

// The ad and analytics calls of the menu scene, in one place so the game's ad glue can take them over.
bool InterstitialReady();
void ShowInterstitial(std::function<void()> onClosed = {});
bool RewardedVideoReady();
void ShowRewardedVideo(std::function<void(bool watched)> onCompleted);
void ShowTopBanner();
void ShowRectangleAt(int x, int y);
void HideRectangle();
// Clears the shared "an ad is on screen" flag; nothing to clear when the scene has none.
void ClearAdShowing();

void LogEvent(const std::string& name);

// The "continue to the next level" flags of both level scenes. The menu reads the story one and clears both, so
// that a level picked in the grid is the one that plays after a next-level or next-puzzle run.
bool ReturnedThroughNextLevel();
void ClearNextLevelFlags();

}  // namespace game::menu_services
