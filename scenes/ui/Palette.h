#pragma once
#include "engine/core/Color.h"

namespace scenes {

// The few colours and text sizes every screen is drawn with. Each text colour is paired with the surfaces it may
// sit on so that it stays readable (a contrast of at least 4.5:1, checked by the UI tests): light text on the dark
// and saturated surfaces, ink on the light and gold ones.
class Palette {
public:
    // text
    static constexpr engine::Color kPaper{0.98f, 0.97f, 0.94f, 1};  // light text on dark surfaces
    static constexpr engine::Color kInk{0.10f, 0.11f, 0.17f, 1};    // dark text on light and gold surfaces
    static constexpr engine::Color kMuted{0.78f, 0.82f, 0.9f, 1};   // secondary text on dark surfaces
    // surfaces
    static constexpr engine::Color kBackdrop{0.04f, 0.06f, 0.11f, 0.8f};  // dims the screen behind a panel
    static constexpr engine::Color kSurface{0.14f, 0.18f, 0.29f, 0.97f};  // cards and dialogs
    static constexpr engine::Color kSurfaceRaised{0.22f, 0.27f, 0.4f, 1};
    static constexpr engine::Color kBar{0.09f, 0.11f, 0.19f, 0.92f};  // HUD bars
    static constexpr engine::Color kCream{0.99f, 0.95f, 0.87f, 1};    // light screens
    static constexpr engine::Color kSky{0.55f, 0.75f, 0.95f, 1};
    // buttons
    static constexpr engine::Color kPrimary{0.15f, 0.36f, 0.76f, 1};
    static constexpr engine::Color kAccent{1.0f, 0.76f, 0.22f, 1};
    static constexpr engine::Color kSuccess{0.13f, 0.47f, 0.25f, 1};
    static constexpr engine::Color kNeutral{0.3f, 0.33f, 0.43f, 1};
    static constexpr engine::Color kDanger{0.7f, 0.18f, 0.2f, 1};
    // marks
    static constexpr engine::Color kCoin{1.0f, 0.8f, 0.18f, 1};
    static constexpr engine::Color kLockShade{0.07f, 0.08f, 0.13f, 0.86f};
    static constexpr engine::Color kHighlight{1.0f, 0.84f, 0.3f, 1};
    static constexpr engine::Color kTick{0.4f, 0.88f, 0.45f, 1};
    static constexpr engine::Color kShadow{0, 0, 0, 0.35f};

    // The type scale, in canvas pixels.
    static constexpr int kDisplay = 80;
    static constexpr int kTitle = 52;
    static constexpr int kHeading = 38;
    static constexpr int kBody = 30;
    static constexpr int kButton = 28;
    static constexpr int kCaption = 22;
};

}  // namespace scenes
