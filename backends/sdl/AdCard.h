#pragma once
#include <optional>

#include "engine/core/Rect.h"
#include "packages/ads/AdService.h"

namespace backends::sdl {

class GlRenderer;

// The local ad network's pictures on screen: a full-screen card for the app-open ad and interstitials (with a
// close button) and for rewarded videos (a countdown, a skip button that reports "not watched", and a close button
// once the video has run), plus grey placeholders where a banner or a medium rectangle would be.
class AdCard {
public:
    static constexpr double kRewardedSeconds = 5.0;

    explicit AdCard(packages::ads::AdService& service) : service_(service) {}

    // Reads what the service shows; `now` is real seconds.
    void Update(double now, int screenW, int screenH);
    // True while a full-screen ad has the screen: the game gets no pointer buttons then.
    bool blocking() const { return shown_.has_value(); }
    // A pointer press or release at engine screen pixels. Returns whether the card took it.
    bool Pointer(engine::Vector2 p, bool down);
    void Draw(GlRenderer& r) const;

    // The card's buttons, for the drawing and for tests that press them.
    engine::Rect closeButton() const;
    engine::Rect skipButton() const;
    bool closeAvailable() const;
    bool skipAvailable() const;
    int secondsLeft() const;

private:
    packages::ads::AdService& service_;
    packages::ads::AdScreen screen_;
    std::optional<packages::ads::AdKind> shown_;
    double shownAt_ = 0, now_ = 0;
    int w_ = 1280, h_ = 720;
    enum class Press { None, Close, Skip } pressed_ = Press::None;
    float unit() const;
};

}  // namespace backends::sdl
