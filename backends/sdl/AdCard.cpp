/*
 * Turns the ad service's state into a drawn card and its button presses into an outcome for the
 * service. Update has to come first in a frame: it copies the time, the screen size and the
 * service's state into members, and the countdown, the button rectangles, Pointer and Draw all
 * work from that snapshot. Ending an ad does not clear the card here; it stays until a later
 * Update reads a changed state.
 */
#include "backends/sdl/AdCard.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "backends/sdl/GlRenderer.h"
#include "packages/ads/AdLayout.h"

namespace backends::sdl {

using engine::Color;
using engine::Rect;
using packages::ads::AdKind;
using packages::ads::AdOutcome;

// The scale is 1 when the shorter side is 720 pixels and 1.5 at 1080; below 360 it stays at 0.5.
float AdCard::unit() const {
    return std::max(0.5f, static_cast<float>(std::min(w_, h_)) / 720.0f);
}

void AdCard::Update(double now, int w, int h) {
    now_ = now;
    w_ = std::max(1, w);
    h_ = std::max(1, h);
    screen_ = service_.screen();
    // A change of kind, also to no ad at all, restarts the countdown and drops a half-made press,
    // so a press begun on one card cannot end the next.
    if (screen_.fullScreen != shown_) {
        shown_ = screen_.fullScreen;
        shownAt_ = now;
        pressed_ = Press::None;
    }
}

int AdCard::secondsLeft() const {
    if (shown_ != AdKind::Rewarded) return 0;
    // Rounded up, so 4.2 s into the video 0.8 s are left and 1 is shown; 0 appears only once the
    // full time has run.
    return std::max(0, static_cast<int>(std::ceil(kRewardedSeconds - (now_ - shownAt_))));
}

bool AdCard::closeAvailable() const {
    return shown_.has_value() && (shown_ != AdKind::Rewarded || secondsLeft() == 0);
}
bool AdCard::skipAvailable() const {
    return shown_ == AdKind::Rewarded && secondsLeft() > 0;
}

// At 1280x720 this is {1192, 632, 64, 64} and the skip button is {1076, 24, 180, 64}, at the other
// end of the y axis.
Rect AdCard::closeButton() const {
    float u = unit(), s = 64 * u, m = 24 * u;
    return {w_ - m - s, h_ - m - s, s, s};
}

Rect AdCard::skipButton() const {
    float u = unit(), bw = 180 * u, bh = 64 * u, m = 24 * u;
    return {w_ - m - bw, m, bw, bh};
}

bool AdCard::Pointer(engine::Vector2 p, bool down) {
    if (!shown_) return false;
    Press at = Press::None;
    if (closeAvailable() && closeButton().Contains(p))
        at = Press::Close;
    else if (skipAvailable() && skipButton().Contains(p))
        at = Press::Skip;
    // A press outside both buttons is stored as None, so sliding onto a button before letting go
    // does nothing. A press on Skip released after the countdown has ended does nothing either, as
    // Skip is no longer there.
    if (down) {
        pressed_ = at;
    } else {
        // a press counts only where it began, as with the game's own buttons
        if (at != Press::None && at == pressed_) {
            if (at == Press::Skip)
                service_.End(AdOutcome::Skip);
            else
                service_.End(shown_ == AdKind::Rewarded ? AdOutcome::Complete : AdOutcome::Close);
        }
        pressed_ = Press::None;
    }
    // Presses beside the buttons are taken too, which keeps them from the game underneath.
    return true;
}

void AdCard::Draw(GlRenderer& r) const {
    const float u = unit(), W = static_cast<float>(w_), H = static_cast<float>(h_);
    const Color grey{0.82f, 0.82f, 0.84f, 1}, dark{0.2f, 0.2f, 0.24f, 1}, ink{0.1f, 0.1f, 0.12f, 1};
    // The placeholders are drawn first so that a full-screen card covers them.
    if (screen_.bannerVisible) {
        const Rect b = packages::ads::AdLayout::Banner(w_, h_, screen_);
        r.FillRect(b, dark);
        // Inset by 2 pixels on each side, which leaves the dark fill showing as a border.
        r.FillRect({b.x + 2, b.y + 2, b.width - 4, b.height - 4}, grey);
        r.DrawLabel("Ad banner", b, 20 * u, ink);
    }
    if (screen_.rectangleVisible) {
        const Rect b = packages::ads::AdLayout::MediumRectangle(w_, h_, screen_);
        r.FillRect(b, dark);
        r.FillRect({b.x + 2, b.y + 2, b.width - 4, b.height - 4}, grey);
        r.DrawLabel("Ad\nmedium rectangle", b, 22 * u, ink);
    }
    if (!shown_) return;
    r.FillRect({0, 0, W, H}, {0.05f, 0.05f, 0.08f, 0.94f});
    Rect card{W * 0.15f, H * 0.18f, W * 0.7f, H * 0.64f};
    Color face = *shown_ == AdKind::Rewarded  ? Color{0.95f, 0.78f, 0.3f, 1}
                 : *shown_ == AdKind::AppOpen ? Color{0.45f, 0.72f, 0.95f, 1}
                                              : Color{0.6f, 0.85f, 0.6f, 1};
    r.FillRect(card, face);
    // The app-open card greets no one: it can be the very first thing a new player sees.
    const char* title = *shown_ == AdKind::Rewarded ? "Rewarded video" : "Advertisement";
    r.DrawLabel(std::string("<b>") + title + "</b>", {card.x, card.center().y, card.width, card.height * 0.4f}, 44 * u,
                ink);
    std::string line = *shown_ == AdKind::Rewarded
                           ? (secondsLeft() > 0 ? "Reward in " + std::to_string(secondsLeft()) + " s" : "Reward earned")
                           : std::string("A word from a sponsor");
    r.DrawLabel(line, {card.x, card.y, card.width, card.height * 0.5f}, 30 * u, ink);
    if (closeAvailable()) {
        Rect c = closeButton();
        r.FillDisc(c, {0.95f, 0.95f, 0.95f, 1});
        r.DrawLabel("<b>X</b>", c, 30 * u, ink);
    }
    if (skipAvailable()) {
        Rect s = skipButton();
        r.FillRect(s, {0.95f, 0.95f, 0.95f, 1});
        r.DrawLabel("Skip", s, 28 * u, ink);
    }
}

}  // namespace backends::sdl
