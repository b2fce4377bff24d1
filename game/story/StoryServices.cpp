/*
 * Thin forwarding layer between the story scene and the AdService and AnalyticsService singletons.
 * It keeps no state and makes no readiness check of its own before showing an ad. Callbacks are
 * moved on to the service, which decides when they run. The flag cleared by ClearAdShowing lives
 * in AdShowingScript, whose instance may be null.
 */
#include "game/story/StoryServices.h"

#include "game/services/AdShowingScript.h"
#include "packages/ads/AdService.h"
#include "packages/analytics/AnalyticsService.h"

namespace game::story_services {

using packages::ads::AdService;
using packages::analytics::AnalyticsService;

bool InterstitialReady() {
    return AdService::Instance().IsInterstitialReady();
}
void ShowInterstitial(std::function<void()> onClosed) {
    AdService::Instance().ShowInterstitial(std::move(onClosed));
}
bool RewardedVideoReady() {
    return AdService::Instance().IsRewardedVideoReady();
}
void ShowRewardedVideo(std::function<void(bool)> onCompleted) {
    AdService::Instance().ShowRewardedVideo(std::move(onCompleted));
}

void ClearAdShowing() {
    if (auto* flag = AdShowingScript::Instance()) flag->adShowing = false;
}

void LogEvent(const std::string& name) {
    AnalyticsService::Instance().LogEvent(name);
}
void LogEvent(const std::string& name, const std::string& parameter, int64_t value) {
    AnalyticsService::Instance().LogEvent(name, parameter, value);
}

}  // namespace game::story_services
