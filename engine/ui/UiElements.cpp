/*
 * Works out where UI elements lie on the screen and what text they show. A rectangle is resolved
 * from the outermost one inwards: the canvas takes the whole screen, and each child places itself
 * within its parent by its anchors, with offsets in canvas units multiplied by the canvas scale.
 * Graphics answer questions about their rectangle and canvas by looking them up on their object
 * and its parents.
 */
#include <algorithm>
#include <cmath>

#include "engine/scene/Engine.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Icon.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace engine {

float Canvas::scaleFactor() const {
    if (referenceResolution.x <= 0 || referenceResolution.y <= 0) return 1.0f;
    auto& e = Engine::current();
    // With a 1920x1080 reference on a 3840x1080 screen the ratios are 2 and 1, and the result is
    // their geometric mean, about 1.41.
    float sw = e.screenWidth / referenceResolution.x, sh = e.screenHeight / referenceResolution.y;
    // halfway between matching width and height, in log space
    return std::exp((std::log(sw) + std::log(sh)) * 0.5f);
}

void Canvas::Awake() {
    EventSystem::Get();
}

static float CanvasScaleOf(const GameObject& go) {
    auto* c = go.GetComponentInParent<Canvas>();
    return c ? c->scaleFactor() : 1.0f;
}

// The canvas scale is the same all the way up to the canvas, so it is found once and handed up the parents
// (finding it at each level made a deep element's rectangle cost the square of its depth).
static Rect ScreenRectScaled(const RectTransform& rt, float s) {
    const Transform* pt = rt.transform().parent();
    RectTransform* parentRt = pt ? pt->gameObject().GetComponent<RectTransform>() : nullptr;
    Rect parent;
    // The walk up ends at the canvas itself or where the parent has no RectTransform; there the
    // whole screen stands in as the parent.
    if (parentRt && !rt.gameObject().GetComponent<Canvas>()) {
        parent = ScreenRectScaled(*parentRt, s);
    } else {
        auto& e = Engine::current();
        parent = {0, 0, static_cast<float>(e.screenWidth), static_cast<float>(e.screenHeight)};
    }
    const Vector2 anchorMin = rt.anchorMin, anchorMax = rt.anchorMax, sizeDelta = rt.sizeDelta,
                  anchoredPosition = rt.anchoredPosition, pivot = rt.pivot;
    Vector2 aMin{parent.x + anchorMin.x * parent.width, parent.y + anchorMin.y * parent.height};
    Vector2 aMax{parent.x + anchorMax.x * parent.width, parent.y + anchorMax.y * parent.height};
    // Anchors are fractions of the parent and already in pixels here; only the offset needs the
    // scale. With both anchors at 0.5, a sizeDelta of 100 at scale 2 gives 200 pixels.
    Vector2 size{aMax.x - aMin.x + sizeDelta.x * s, aMax.y - aMin.y + sizeDelta.y * s};
    Vector2 pivotPos{aMin.x + (aMax.x - aMin.x) * pivot.x + anchoredPosition.x * s,
                     aMin.y + (aMax.y - aMin.y) * pivot.y + anchoredPosition.y * s};
    return {pivotPos.x - pivot.x * size.x, pivotPos.y - pivot.y * size.y, size.x, size.y};
}

Rect RectTransform::screenRect() const {
    return ScreenRectScaled(*this, CanvasScaleOf(gameObject()));
}

Rect RectTransform::rect() const {
    Rect sr = screenRect();
    float s = CanvasScaleOf(gameObject());
    // Canvas units with the origin at the pivot, so the screen scale is divided out again.
    return {-pivot.x * sr.width / s, -pivot.y * sr.height / s, sr.width / s, sr.height / s};
}

RectTransform* Graphic::rectTransform() const {
    return GetComponent<RectTransform>();
}
Canvas* Graphic::canvas() const {
    return GetComponentInParent<Canvas>();
}
Rect Graphic::screenRect() const {
    auto* rt = rectTransform();
    return rt ? rt->screenRect() : Rect{};
}

std::string Text::plainText() const {
    if (!richText) return text;
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '<') {
            size_t close = text.find('>', i);
            // A '<' that is never closed gives an empty tag, matches nothing below and stays in
            // the text as typed.
            std::string tag = close == std::string::npos ? "" : text.substr(i + 1, close - i - 1);
            std::string bare = tag.empty() ? "" : (tag[0] == '/' ? tag.substr(1) : tag);
            bare = bare.substr(0, bare.find('='));
            // an inline icon is a picture, not a word
            const bool icon = bare == "icon" && tag[0] != '/' && IconNamed(tag.substr(tag.find('=') + 1));
            if (bare == "b" || bare == "i" || bare == "color" || bare == "size" || bare == "br" || icon) {
                if (bare == "br") out += '\n';
                // The loop's own increment then steps past the '>'.
                i = close;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

void Button::Click() {
    if (!interactable || !isActiveAndEnabled()) return;
    onClick.Invoke();
}

}  // namespace engine
