#pragma once
#include <cstdint>
#include <functional>
#include <string>

namespace game::story_services {

// The few ad and analytics calls the story scene makes, in one place so the game's ad glue can take them over.
bool InterstitialReady();
void ShowInterstitial(std::function<void()> onClosed);
bool RewardedVideoReady();
void ShowRewardedVideo(std::function<void(bool watched)> onCompleted);
// Clears the shared "an ad is on screen" flag of the ad glue; nothing to clear when the scene has none.
void ClearAdShowing();

void LogEvent(const std::string& name);
void LogEvent(const std::string& name, const std::string& parameter, int64_t value);

}  // namespace game::story_services
