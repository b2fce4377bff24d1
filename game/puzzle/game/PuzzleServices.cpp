/*
 * Holds the ad and analytics objects that the puzzle code calls, one slot of each for the whole
 * program. Both start as implementations that do nothing, and a null passed to a setter puts such
 * a one back, so ads() and analytics() can dereference their slot unchecked.
 */
#include "game/puzzle/game/PuzzleServices.h"

namespace game {

namespace {
class NoAds : public PuzzleAds {
public:
    bool IsInterstitialReady() override { return false; }
    bool IsRewardedVideoReady() override { return false; }
    void ShowInterstitial(std::function<void()> onClosed) override {
        if (onClosed) onClosed();
    }
    void ShowRewardedVideo(std::function<void(bool)> onCompleted) override {
        // The callback still runs, at once, so a caller waiting on it goes on; false grants
        // nothing.
        if (onCompleted) onCompleted(false);
    }
    void HideMediumRectangle() override {}
    void ClearAdShowing() override {}
};

class NoAnalytics : public PuzzleAnalytics {
public:
    void LogEvent(const std::string&) override {}
};

std::shared_ptr<PuzzleAds>& AdsSlot() {
    // Built at the first call, so it is ready even during static initialisation.
    static std::shared_ptr<PuzzleAds> slot = std::make_shared<NoAds>();
    return slot;
}
std::shared_ptr<PuzzleAnalytics>& AnalyticsSlot() {
    static std::shared_ptr<PuzzleAnalytics> slot = std::make_shared<NoAnalytics>();
    return slot;
}
}  // namespace

PuzzleAds& PuzzleServices::ads() { return *AdsSlot(); }
PuzzleAnalytics& PuzzleServices::analytics() { return *AnalyticsSlot(); }
void PuzzleServices::SetAds(std::shared_ptr<PuzzleAds> ads) {
    AdsSlot() = ads ? std::move(ads) : std::make_shared<NoAds>();
}
void PuzzleServices::SetAnalytics(std::shared_ptr<PuzzleAnalytics> analytics) {
    AnalyticsSlot() = analytics ? std::move(analytics) : std::make_shared<NoAnalytics>();
}

}  // namespace game
