#include "game/menus/MenuServices.h"

#include "packages/ads/AdService.h"
#include "packages/analytics/AnalyticsService.h"

namespace game::menu_services {

namespace ads = packages::ads;

bool InterstitialReady() { return ads::AdService::Instance().IsInterstitialReady(); }
void ShowInterstitial(std::function<void()> onClosed) { ads::AdService::Instance().ShowInterstitial(std::move(onClosed)); }
bool RewardedVideoReady() { return ads::AdService::Instance().IsRewardedVideoReady(); }
void ShowRewardedVideo(std::function<void(bool)> onCompleted) {
    ads::AdService::Instance().ShowRewardedVideo(std::move(onCompleted));
}
void ShowTopBanner() { ads::AdService::Instance().ShowBanner(ads::BannerPosition::Top, ads::BannerType::Short); }
void ShowRectangleAt(int x, int y) { ads::AdService::Instance().ShowMediumRectangle(x, y); }
void HideRectangle() { ads::AdService::Instance().HideMediumRectangle(); }

namespace {
bool gStoryNext = false;  // stands in for the level scenes' flags until they are linked in
}

void ClearAdShowing() {}

void LogEvent(const std::string& name) { packages::analytics::AnalyticsService::Instance().LogEvent(name); }

bool ReturnedThroughNextLevel() { return gStoryNext; }
void ClearNextLevelFlags() { gStoryNext = false; }
void SetStoryNextFlagForTests(bool on) { gStoryNext = on; }

}  // namespace game::menu_services
