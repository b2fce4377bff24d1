/*
 * Forwards the menu's ad and analytics calls to shared service instances and gives access to the
 * static flags of the level scenes. It keeps no state of its own and fetches the instance afresh
 * on each call.
 */
#include "game/menus/MenuServices.h"

#include "game/puzzle/game/GameManagerPuzzle.h"
#include "game/services/AdShowingScript.h"
#include "game/story/GameManager.h"
#include "packages/ads/AdService.h"
#include "packages/analytics/AnalyticsService.h"

namespace game::menu_services {

namespace ads = packages::ads;

bool InterstitialReady() {
    return ads::AdService::Instance().IsInterstitialReady();
}
// The callback is handed on by move. Callers that need no notice leave it out, and an empty
// function is passed.
void ShowInterstitial(std::function<void()> onClosed) {
    ads::AdService::Instance().ShowInterstitial(std::move(onClosed));
}
bool RewardedVideoReady() {
    return ads::AdService::Instance().IsRewardedVideoReady();
}
void ShowRewardedVideo(std::function<void(bool)> onCompleted) {
    ads::AdService::Instance().ShowRewardedVideo(std::move(onCompleted));
}
void ShowTopBanner() {
    ads::AdService::Instance().ShowBanner(ads::BannerPosition::Top, ads::BannerType::Short);
}
void ShowRectangleAt(int x, int y) {
    ads::AdService::Instance().ShowMediumRectangle(x, y);
}
void HideRectangle() {
    ads::AdService::Instance().HideMediumRectangle();
}

void ClearAdShowing() {
    if (auto* flag = AdShowingScript::Instance()) flag->adShowing = false;
}

void LogEvent(const std::string& name) {
    packages::analytics::AnalyticsService::Instance().LogEvent(name);
}

// Only the story flag is read; a puzzle run does not count here.
bool ReturnedThroughNextLevel() {
    return GameManager::next;
}
// Resets the puzzle flag as well, although ReturnedThroughNextLevel does not report it.
void ClearNextLevelFlags() {
    GameManager::next = false;
    GameManagerPuzzle::ClearNextPuzzle();
}

}  // namespace game::menu_services
