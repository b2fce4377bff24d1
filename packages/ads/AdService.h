#pragma once
#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>

#include "engine/core/Event.h"

namespace packages::ads {

// The full-screen kinds are the ones that take over the screen until the player ends them.
enum class AdKind { Banner, MediumRectangle, AppOpen, Interstitial, Rewarded };
const char* AdKindName(AdKind kind);

enum class BannerPosition { Top, Bottom };
enum class BannerType { Short, Large };  // short: a 320 x 50 strip; large: 320 x 100
enum class RectanglePosition { BottomRight, BottomLeft, Bottom, Custom };

// How a shown full-screen ad ended: closed by the player, watched to its end, or skipped part way.
enum class AdOutcome { Close, Complete, Skip };
std::optional<AdOutcome> AdOutcomeFromName(const std::string& name);

// What a headless run does with a full-screen ad nobody is there to close.
enum class AutoClose { Off, Close, Complete, Skip };

// Which kinds have an ad loaded and ready to show.
struct Inventory {
    bool banner = true;
    bool mediumRectangle = true;
    bool appOpen = true;
    bool interstitial = true;
    bool rewarded = true;
    bool& operator[](AdKind kind);
    bool operator[](AdKind kind) const;
};

// What is on screen: the window front end draws it, the automation driver reports it.
struct AdScreen {
    bool bannerVisible = false;
    BannerPosition bannerPosition = BannerPosition::Top;
    BannerType bannerType = BannerType::Short;
    bool rectangleVisible = false;
    RectanglePosition rectanglePosition = RectanglePosition::BottomRight;
    int rectangleX = 0, rectangleY = 0;  // for the custom position, in screen pixels
    std::optional<AdKind> fullScreen;    // the app-open ad, interstitial or rewarded video being shown
};

// The local ad network. One per process: the game reaches it through Instance(), tests reset it between cases.
//
// Showing a full-screen ad keeps it on screen until it is ended: by the player (the window's ad card), by the
// automation driver, or by the headless auto-close setting. Every callback the game hands in is run on the main
// thread at the start of a frame (Engine::Post), never inside the call that ended the ad, so a callback always sees
// a consistent game and can never run twice.
class AdService {
public:
    static AdService& Instance();
    // Back to a fresh service: not initialised, everything ready, nothing shown, no auto-close, listeners cleared.
    static void ResetForTests();

    // Reads the settings file (optional) and marks the service ready for requests.
    void Initialize();
    bool initialized() const;

    void ShowBanner(BannerPosition position, BannerType type);
    void HideBanner();
    void ShowMediumRectangle(RectanglePosition position);
    void ShowMediumRectangle(int x, int y);
    void HideMediumRectangle();

    // Like the services it stands in for, the network caps interstitials: after an interstitial or an app-open ad
    // has been shown, no interstitial is ready until `interstitialInterval` seconds of real (unscaled) time have
    // passed, so back-to-back interstitial points show one ad and the others go on at once. Rewarded videos are
    // asked for by the player and are never held back.
    static constexpr double kDefaultInterstitialInterval = 60.0;
    void SetInterstitialInterval(double seconds);  // 0 turns the cap off; negative values count as 0
    double interstitialInterval() const;
    // Seconds until the cap lets an interstitial through again (0 when it does now).
    double interstitialCapRemaining() const;

    // A full-screen ad asked for when none is ready, or while another is on screen, is not shown, and its callback
    // still comes on the next frame as if it had closed at once (a rewarded video: not watched), so no flow of the
    // game ever waits for an ad that will not come.
    bool IsAppOpenAdReady() const;
    void ShowAppOpenAd(std::function<void()> onClosed);
    bool IsInterstitialReady() const;
    void ShowInterstitial(std::function<void()> onClosed = {});
    bool IsRewardedVideoReady() const;
    // onCompleted(true) only when the video was watched to its end.
    void ShowRewardedVideo(std::function<void(bool watched)> onCompleted);

    // Ends the shown full-screen ad. Returns false when none is shown.
    bool End(AdOutcome outcome);

    // --- simulated inventory and settings ---
    void SetReady(AdKind kind, bool ready);
    bool IsReady(AdKind kind) const;
    Inventory inventory() const;
    void SetAutoClose(AutoClose mode, int afterFrames = 1);
    AutoClose autoClose() const;
    // Applies a settings file: {"inventory": {"interstitial": false, ...}, "autoClose": "complete",
    // "autoCloseFrames": 2, "interstitialInterval": 60}. Every key is optional. A file that is missing is fine; one
    // that cannot be read or parsed is logged and changes nothing. Returns whether settings were applied.
    bool LoadSettings(const std::filesystem::path& file);
    static std::filesystem::path DefaultSettingsFile();  // ads.json in the data folder
    static constexpr const char* kSettingsFileName = "ads.json";

    AdScreen screen() const;
    // Runs on the main thread whenever what is on screen changes.
    engine::Event<> onScreenChanged;

private:
    AdService() = default;
    struct Pending {
        AdKind kind;
        std::function<void()> onClosed;
        std::function<void(bool)> onCompleted;
        uint64_t serial = 0;
    };
    void ShowFullScreen(AdKind kind, std::function<void()> onClosed, std::function<void(bool)> onCompleted);
    void PlaceMediumRectangle(RectanglePosition position, int x, int y);
    void ScheduleAutoClose(uint64_t serial, int framesLeft);
    void WarnIfNotInitialized(const char* request) const;
    static void RunOnMainThread(std::function<void()> fn);
    void Changed();
    static double Now();
    bool CappedLocked() const;

    mutable std::recursive_mutex mutex_;
    bool initialized_ = false;
    mutable bool warnedNotInitialized_ = false;
    Inventory inventory_;
    AdScreen screen_;
    std::optional<Pending> shown_;
    uint64_t nextSerial_ = 1;
    AutoClose autoClose_ = AutoClose::Off;
    int autoCloseFrames_ = 1;
    double interstitialInterval_ = kDefaultInterstitialInterval;
    std::optional<double> lastFullScreenAt_;  // when the last interstitial or app-open ad was shown
};

}  // namespace packages::ads
