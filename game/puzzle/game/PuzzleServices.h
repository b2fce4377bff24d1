#pragma once
#include <functional>
#include <memory>
#include <string>

namespace game {

// What the puzzle screens ask of the ad service and the ad glue: readiness, showing with a callback, hiding the
// medium rectangle and clearing the shared ad-showing flag. The puzzle code talks only to this seam, so it does
// not wait for the service package or the glue components; the app wires the real ones in with SetAds.
class PuzzleAds {
public:
    virtual ~PuzzleAds() = default;
    virtual bool IsInterstitialReady() = 0;
    virtual bool IsRewardedVideoReady() = 0;
    virtual void ShowInterstitial(std::function<void()> onClosed) = 0;
    // onCompleted(true) only for a video watched to its end.
    virtual void ShowRewardedVideo(std::function<void(bool watched)> onCompleted) = 0;
    virtual void HideMediumRectangle() = 0;
    virtual void ClearAdShowing() = 0;
};

// Named events with no parameter, fire and forget.
class PuzzleAnalytics {
public:
    virtual ~PuzzleAnalytics() = default;
    virtual void LogEvent(const std::string& name) = 0;
};

class PuzzleServices {
public:
    // Until something is wired in: no ad is ever ready and events go nowhere.
    static PuzzleAds& ads();
    static PuzzleAnalytics& analytics();
    static void SetAds(std::shared_ptr<PuzzleAds> ads);
    static void SetAnalytics(std::shared_ptr<PuzzleAnalytics> analytics);
};

}  // namespace game
