/*
 * Plays the part of an ad network without any traffic: one shared instance holds which ad kinds
 * are available, what is on screen and which callbacks are waiting, guarded by a mutex. A show
 * request checks the inventory, updates the screen state under the lock, releases it and then
 * notifies the onScreenChanged listeners. A full-screen ad stays pending until End runs, called
 * directly or by the queued auto-close, and its callback is posted to the running engine rather
 * than called on the spot. Initialize loads optional settings for the inventory, auto-close and
 * interstitial interval.
 */
#include "packages/ads/AdService.h"

#include <fstream>
#include <nlohmann/json.hpp>

#include "engine/core/Debug.h"
#include "engine/core/TestResets.h"
#include "engine/io/app/AppData.h"
#include "engine/scene/Engine.h"

namespace packages::ads {

// Tests start from launch values.
[[maybe_unused]] const bool kTestResetRegistered = engine::RegisterTestReset(&AdService::ResetForTests);

using engine::Debug;
using Json = nlohmann::json;

const char* AdKindName(AdKind kind) {
    switch (kind) {
        case AdKind::Banner:
            return "banner";
        case AdKind::MediumRectangle:
            return "mediumRectangle";
        case AdKind::AppOpen:
            return "appOpen";
        case AdKind::Interstitial:
            return "interstitial";
        case AdKind::Rewarded:
            return "rewarded";
    }
    return "unknown";
}

std::optional<AdOutcome> AdOutcomeFromName(const std::string& name) {
    if (name == "close") return AdOutcome::Close;
    if (name == "complete") return AdOutcome::Complete;
    if (name == "skip") return AdOutcome::Skip;
    return std::nullopt;
}

// Rewarded leaves the switch for the final return, so the function yields a valid reference for
// any value.
bool& Inventory::operator[](AdKind kind) {
    switch (kind) {
        case AdKind::Banner:
            return banner;
        case AdKind::MediumRectangle:
            return mediumRectangle;
        case AdKind::AppOpen:
            return appOpen;
        case AdKind::Interstitial:
            return interstitial;
        case AdKind::Rewarded:
            break;
    }
    return rewarded;
}

// Shares the switch above; the flag is returned by value, so nothing is written through the cast.
bool Inventory::operator[](AdKind kind) const {
    return const_cast<Inventory&>(*this)[kind];
}

namespace {
AdService* gInstance = nullptr;

// LoadSettings pairs these two arrays by index, so a new kind must go into both at the same place.
const char* const kKindKeys[] = {"banner", "mediumRectangle", "appOpen", "interstitial", "rewarded"};
constexpr AdKind kKinds[] = {AdKind::Banner, AdKind::MediumRectangle, AdKind::AppOpen, AdKind::Interstitial,
                             AdKind::Rewarded};
}  // namespace

AdService& AdService::Instance() {
    // Never destroyed: callbacks posted to a frame may still reach it while the process winds down.
    if (!gInstance) gInstance = new AdService();
    return *gInstance;
}

// nextSerial_ is not reset, so an auto-close queued before the reset cannot match an ad shown
// after it. A pending ad's callbacks are discarded without being called.
void AdService::ResetForTests() {
    AdService& s = Instance();
    std::lock_guard lock(s.mutex_);
    s.initialized_ = false;
    s.warnedNotInitialized_ = false;
    s.inventory_ = {};
    s.screen_ = {};
    s.shown_.reset();
    s.autoClose_ = AutoClose::Off;
    s.autoCloseFrames_ = 1;
    s.interstitialInterval_ = kDefaultInterstitialInterval;
    s.lastFullScreenAt_.reset();
    s.onScreenChanged.RemoveAllListeners();
}

// The function is only queued on the current engine; an empty one is ignored.
void AdService::RunOnMainThread(std::function<void()> fn) {
    if (!fn) return;
    if (!engine::Engine::hasCurrent()) {
        Debug::LogWarning("Ads: no game is running to take the ad's callback; it was dropped.");
        return;
    }
    engine::Engine::current().Post(std::move(fn));
}

void AdService::Changed() {
    onScreenChanged.Invoke();
}

double AdService::Now() {
    return engine::Engine::hasCurrent() ? engine::Engine::current().unscaledTimeAsDouble() : 0.0;
}

// The caller must hold mutex_. With an interval of 30 and the last ad at 100, time 110 is held
// back and time 130 is free again.
bool AdService::CappedLocked() const {
    if (!lastFullScreenAt_ || interstitialInterval_ <= 0) return false;
    const double since = Now() - *lastFullScreenAt_;
    // a clock that went back belongs to a new game (a fresh engine): nothing of the old one holds back
    return since >= 0 && since < interstitialInterval_;
}

void AdService::SetInterstitialInterval(double seconds) {
    std::lock_guard lock(mutex_);
    // Zero turns the cap off; negative values and NaN end up there too.
    interstitialInterval_ = seconds > 0 ? seconds : 0;
}

double AdService::interstitialInterval() const {
    std::lock_guard lock(mutex_);
    return interstitialInterval_;
}

double AdService::interstitialCapRemaining() const {
    std::lock_guard lock(mutex_);
    if (!CappedLocked()) return 0;
    // CappedLocked returning true guarantees that lastFullScreenAt_ holds a value.
    return interstitialInterval_ - (Now() - *lastFullScreenAt_);
}

// Warns once until a test reset, and only warns: the request still goes ahead. It takes the mutex
// itself, so callers run it before their own lock.
void AdService::WarnIfNotInitialized(const char* request) const {
    std::lock_guard lock(mutex_);
    if (initialized_ || warnedNotInitialized_) return;
    warnedNotInitialized_ = true;
    Debug::LogWarning(std::string("Ads: ") + request + " before the ad service was initialised.");
}

void AdService::Initialize() {
    {
        std::lock_guard lock(mutex_);
        if (initialized_) return;
        // Set under the lock so that a second call returns early. The lock is released before
        // LoadSettings, which locks again, and the flag stays set even when no settings load.
        initialized_ = true;
    }
    LoadSettings(DefaultSettingsFile());
    Debug::Log("Ads: initialised (local ad network, no network traffic).");
}

bool AdService::initialized() const {
    std::lock_guard lock(mutex_);
    return initialized_;
}

void AdService::ShowBanner(BannerPosition position, BannerType type) {
    WarnIfNotInitialized("banner requested");
    {
        std::lock_guard lock(mutex_);
        // A refusal returns before the state changes, so a banner already on screen stays as it
        // was.
        if (!inventory_.banner) {
            Debug::Log("Ads: no banner to show.");
            return;
        }
        screen_.bannerVisible = true;
        screen_.bannerPosition = position;
        screen_.bannerType = type;
    }
    // Called outside the lock because a listener may call screen(), which takes the same mutex.
    Changed();
}

void AdService::HideBanner() {
    {
        std::lock_guard lock(mutex_);
        // Hiding what is already hidden sends no change notice.
        if (!screen_.bannerVisible) return;
        screen_.bannerVisible = false;
    }
    Changed();
}

void AdService::ShowMediumRectangle(RectanglePosition position) {
    // The zeros are placeholders: AdLayout reads x and y only for the Custom position.
    PlaceMediumRectangle(position, 0, 0);
}

void AdService::ShowMediumRectangle(int x, int y) {
    PlaceMediumRectangle(RectanglePosition::Custom, x, y);
}

void AdService::PlaceMediumRectangle(RectanglePosition position, int x, int y) {
    WarnIfNotInitialized("medium rectangle requested");
    {
        std::lock_guard lock(mutex_);
        if (!inventory_.mediumRectangle) {
            Debug::Log("Ads: no medium rectangle to show.");
            return;
        }
        screen_.rectangleVisible = true;
        screen_.rectanglePosition = position;
        screen_.rectangleX = x;
        screen_.rectangleY = y;
    }
    Changed();
}

void AdService::HideMediumRectangle() {
    {
        std::lock_guard lock(mutex_);
        if (!screen_.rectangleVisible) return;
        screen_.rectangleVisible = false;
    }
    Changed();
}

bool AdService::IsAppOpenAdReady() const {
    return IsReady(AdKind::AppOpen);
}
bool AdService::IsInterstitialReady() const {
    return IsReady(AdKind::Interstitial);
}
bool AdService::IsRewardedVideoReady() const {
    return IsReady(AdKind::Rewarded);
}

void AdService::ShowAppOpenAd(std::function<void()> onClosed) {
    ShowFullScreen(AdKind::AppOpen, std::move(onClosed), {});
}
void AdService::ShowInterstitial(std::function<void()> onClosed) {
    ShowFullScreen(AdKind::Interstitial, std::move(onClosed), {});
}
void AdService::ShowRewardedVideo(std::function<void(bool)> onCompleted) {
    ShowFullScreen(AdKind::Rewarded, {}, std::move(onCompleted));
}

// Either refuses the ad and still posts its callback, or records it as the one pending ad.
// Refusals are tested in order: inventory, the interstitial cap, then an ad already showing.
void AdService::ShowFullScreen(AdKind kind, std::function<void()> onClosed, std::function<void(bool)> onCompleted) {
    WarnIfNotInitialized("full-screen ad requested");
    uint64_t serial = 0;
    int frames = 0;
    {
        std::lock_guard lock(mutex_);
        const char* refusal = nullptr;
        if (!inventory_[kind])
            refusal = "is not ready";
        else if (kind == AdKind::Interstitial && CappedLocked())
            refusal = "is held back by the frequency cap";
        else if (shown_)
            refusal = "was asked for while another ad is on screen";
        if (refusal) {
            // The flow must go on even so: the callback still comes, as an ad that closed at once (and, for a
            // rewarded video, one that was not watched).
            Debug::LogWarning(std::string("Ads: the ") + AdKindName(kind) + " ad " + refusal + "; nothing shown.");
            if (onClosed) RunOnMainThread(std::move(onClosed));
            if (onCompleted) RunOnMainThread([cb = std::move(onCompleted)] { cb(false); });
            return;
        }
        // Each shown ad gets its own number, so a late auto-close cannot end the ad that came
        // after its own.
        serial = nextSerial_++;
        // An app-open ad starts the interval too, though it is never held back by it; a rewarded
        // video leaves it untouched. The time counts from showing, not from closing.
        if (kind == AdKind::Interstitial || kind == AdKind::AppOpen) lastFullScreenAt_ = Now();
        shown_ = Pending{kind, std::move(onClosed), std::move(onCompleted), serial};
        screen_.fullScreen = kind;
        // Zero means no auto-close, and the ad then stays until End is called.
        frames = autoClose_ == AutoClose::Off ? 0 : autoCloseFrames_;
    }
    Debug::Log(std::string("Ads: showing the ") + AdKindName(kind) + " ad.");
    Changed();
    if (frames > 0) ScheduleAutoClose(serial, frames);
}

// Counts down by posting itself again: with 3 it runs with 3, 2 and 1, and the third run ends the
// ad.
void AdService::ScheduleAutoClose(uint64_t serial, int framesLeft) {
    RunOnMainThread([this, serial, framesLeft] {
        AutoClose mode;
        {
            std::lock_guard lock(mutex_);
            // The ad was ended some other way, or the service was reset: nothing to do.
            if (!shown_ || shown_->serial != serial) return;
            mode = autoClose_;
        }
        // The mode is read afresh on each run, so switching it off mid-count leaves the ad up,
        // with no further run queued.
        if (mode == AutoClose::Off) return;
        if (framesLeft > 1) {
            ScheduleAutoClose(serial, framesLeft - 1);
            return;
        }
        End(mode == AutoClose::Complete ? AdOutcome::Complete
            : mode == AutoClose::Skip   ? AdOutcome::Skip
                                        : AdOutcome::Close);
    });
}

// Takes the pending ad out under the lock before posting its callbacks, so a second call finds
// nothing, returns false and cannot call them twice.
bool AdService::End(AdOutcome outcome) {
    std::optional<Pending> ended;
    {
        std::lock_guard lock(mutex_);
        if (!shown_) return false;
        ended = std::move(shown_);
        // A moved-from optional still holds a value, so without this reset the ad would still
        // count as shown.
        shown_.reset();
        screen_.fullScreen.reset();
    }
    // Closing a rewarded video before its end is the same as skipping it.
    const bool watched = outcome == AdOutcome::Complete;
    Debug::Log(std::string("Ads: the ") + AdKindName(ended->kind) + " ad ended" +
               (ended->kind == AdKind::Rewarded ? (watched ? " (watched)." : " (not watched).") : "."));
    // Posted after the pending state is cleared, so a callback that asks for the next ad is not
    // refused because of this one.
    if (ended->onClosed) RunOnMainThread(std::move(ended->onClosed));
    if (ended->onCompleted) RunOnMainThread([cb = std::move(ended->onCompleted), watched] { cb(watched); });
    Changed();
    return true;
}

void AdService::SetReady(AdKind kind, bool ready) {
    std::lock_guard lock(mutex_);
    // Affects later requests only; an ad already on screen stays, and no change notice is sent.
    inventory_[kind] = ready;
}

bool AdService::IsReady(AdKind kind) const {
    std::lock_guard lock(mutex_);
    // An interstitial in the inventory still reports not ready while the cap holds it back.
    return inventory_[kind] && !(kind == AdKind::Interstitial && CappedLocked());
}

Inventory AdService::inventory() const {
    std::lock_guard lock(mutex_);
    return inventory_;
}

void AdService::SetAutoClose(AutoClose mode, int afterFrames) {
    std::lock_guard lock(mutex_);
    autoClose_ = mode;
    // At least 1, because ShowFullScreen takes 0 frames to mean no auto-close.
    autoCloseFrames_ = afterFrames < 1 ? 1 : afterFrames;
}

AutoClose AdService::autoClose() const {
    std::lock_guard lock(mutex_);
    return autoClose_;
}

AdScreen AdService::screen() const {
    std::lock_guard lock(mutex_);
    return screen_;
}

// Only read, so the folder is not created for it.
std::filesystem::path AdService::DefaultSettingsFile() {
    return engine::AppData::Resolve() / kSettingsFileName;
}

// Works on local copies that start from the current settings, so keys absent from the file keep
// their values. It returns false for a missing file, silently, and for a faulty one, with an error
// logged.
bool AdService::LoadSettings(const std::filesystem::path& file) {
    std::error_code ec;
    if (!std::filesystem::exists(file, ec)) return false;
    const std::string where = "Ads: the settings file " + file.filename().string();
    std::ifstream in(file);
    if (!in) {
        Debug::LogError(where + " could not be read; the ad settings stay as they were.");
        return false;
    }
    // With exceptions turned off, bad JSON gives a discarded value, which the next test catches.
    Json j = Json::parse(in, nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
        Debug::LogError(where + " is not a JSON object; the ad settings stay as they were.");
        return false;
    }
    // Check everything before applying anything, so a half-wrong file changes nothing.
    Inventory inv = inventory();
    if (j.contains("inventory")) {
        const Json& i = j["inventory"];
        if (!i.is_object()) {
            Debug::LogError(where + ": \"inventory\" must be an object of kind: true/false.");
            return false;
        }
        for (auto it = i.begin(); it != i.end(); ++it) {
            bool known = false;
            for (size_t k = 0; k < std::size(kKinds); ++k) {
                if (it.key() != kKindKeys[k]) continue;
                known = true;
                if (!it.value().is_boolean()) {
                    Debug::LogError(where + ": inventory." + it.key() + " must be true or false.");
                    return false;
                }
                inv[kKinds[k]] = it.value().get<bool>();
            }
            // An unknown kind rejects the whole file, so a misspelt key is reported instead of
            // being ignored.
            if (!known) {
                Debug::LogError(where + ": unknown ad kind \"" + it.key() +
                                "\" in inventory (banner, mediumRectangle, appOpen, interstitial, rewarded).");
                return false;
            }
        }
    }
    AutoClose mode = autoClose();
    int frames;
    {
        std::lock_guard lock(mutex_);
        frames = autoCloseFrames_;
    }
    if (j.contains("autoClose")) {
        const Json& a = j["autoClose"];
        // A value that is not a string becomes empty text and falls through to the error below.
        const std::string v = a.is_string() ? a.get<std::string>() : "";
        if (v == "off")
            mode = AutoClose::Off;
        else if (v == "close")
            mode = AutoClose::Close;
        else if (v == "complete")
            mode = AutoClose::Complete;
        else if (v == "skip")
            mode = AutoClose::Skip;
        else {
            Debug::LogError(where + ": \"autoClose\" must be one of off, close, complete, skip.");
            return false;
        }
    }
    if (j.contains("autoCloseFrames")) {
        const Json& f = j["autoCloseFrames"];
        // The range is checked in 64 bits before narrowing: 4294967297 would wrap to 1 in a 32-bit
        // int and pass.
        if (!f.is_number_integer() || f.get<int64_t>() < 1 || f.get<int64_t>() > 100000) {
            Debug::LogError(where + ": \"autoCloseFrames\" must be a whole number from 1 to 100000.");
            return false;
        }
        frames = f.get<int>();
    }
    // Stays empty when the key is absent, and the interval in force is then left alone.
    std::optional<double> interval;
    if (j.contains("interstitialInterval")) {
        const Json& v = j["interstitialInterval"];
        if (!v.is_number() || v.get<double>() < 0 || v.get<double>() > 86400) {
            Debug::LogError(where + ": \"interstitialInterval\" must be a number of seconds from 0 to 86400.");
            return false;
        }
        interval = v.get<double>();
    }
    {
        // Held for this block only, since the two setters below lock the same mutex themselves.
        std::lock_guard lock(mutex_);
        inventory_ = inv;
    }
    SetAutoClose(mode, frames);
    if (interval) SetInterstitialInterval(*interval);
    return true;
}

}  // namespace packages::ads
