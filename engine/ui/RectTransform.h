#pragma once
#include "engine/core/Rect.h"
#include "engine/scene/Component.h"

namespace engine {

// Layout of a UI element inside its parent's rectangle (or the screen, for a canvas's top elements).
// Anchors are fractions of the parent's rectangle; the pivot sits at the anchors' pivot point plus
// anchoredPosition; the size is the anchors' span plus sizeDelta. Units are canvas pixels.
class RectTransform : public Component {
    DV_COMPONENT(RectTransform)
public:
    Vector2 anchorMin{0.5f, 0.5f};
    Vector2 anchorMax{0.5f, 0.5f};
    Vector2 anchoredPosition{};
    Vector2 sizeDelta{100, 100};
    Vector2 pivot{0.5f, 0.5f};

    // The rectangle in screen pixels (origin bottom-left), after the canvas scale.
    Rect screenRect() const;
    // The rectangle in the parent's units, relative to the pivot.
    Rect rect() const;
    void SetAnchors(Vector2 min, Vector2 max) {
        anchorMin = min;
        anchorMax = max;
    }
    // Fills the parent completely.
    void Stretch() {
        anchorMin = {0, 0};
        anchorMax = {1, 1};
        sizeDelta = {0, 0};
        anchoredPosition = {0, 0};
    }

    static void Reflect(Reflector<RectTransform>& r);
};

}  // namespace engine
