#include <algorithm>
#include <cmath>

#include "engine/scene/Engine.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Icon.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"

namespace engine {

float Canvas::scaleFactor() const {
    if (referenceResolution.x <= 0 || referenceResolution.y <= 0) return 1.0f;
    auto& e = Engine::current();
    float sw = e.screenWidth / referenceResolution.x, sh = e.screenHeight / referenceResolution.y;
    // halfway between matching width and height, in log space
    return std::exp((std::log(sw) + std::log(sh)) * 0.5f);
}

void Canvas::Awake() { EventSystem::Get(); }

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
    Vector2 size{aMax.x - aMin.x + sizeDelta.x * s, aMax.y - aMin.y + sizeDelta.y * s};
    Vector2 pivotPos{aMin.x + (aMax.x - aMin.x) * pivot.x + anchoredPosition.x * s,
                     aMin.y + (aMax.y - aMin.y) * pivot.y + anchoredPosition.y * s};
    return {pivotPos.x - pivot.x * size.x, pivotPos.y - pivot.y * size.y, size.x, size.y};
}

Rect RectTransform::screenRect() const { return ScreenRectScaled(*this, CanvasScaleOf(gameObject())); }

Rect RectTransform::rect() const {
    Rect sr = screenRect();
    float s = CanvasScaleOf(gameObject());
    return {-pivot.x * sr.width / s, -pivot.y * sr.height / s, sr.width / s, sr.height / s};
}

RectTransform* Graphic::rectTransform() const { return GetComponent<RectTransform>(); }
Canvas* Graphic::canvas() const { return GetComponentInParent<Canvas>(); }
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
            std::string tag = close == std::string::npos ? "" : text.substr(i + 1, close - i - 1);
            std::string bare = tag.empty() ? "" : (tag[0] == '/' ? tag.substr(1) : tag);
            bare = bare.substr(0, bare.find('='));
            // an inline icon is a picture, not a word
            const bool icon = bare == "icon" && tag[0] != '/' && IconNamed(tag.substr(tag.find('=') + 1));
            if (bare == "b" || bare == "i" || bare == "color" || bare == "size" || bare == "br" || icon) {
                if (bare == "br") out += '\n';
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

void Slider::SetValueWithoutNotify(float v) {
    if (wholeNumbers) v = std::round(v);
    value_ = std::clamp(v, std::min(minValue, maxValue), std::max(minValue, maxValue));
}

void Slider::SetValue(float v) {
    float before = value_;
    SetValueWithoutNotify(v);
    if (value_ != before) onValueChanged.Invoke(value_);
}

void Toggle::SetIsOn(bool on) {
    if (on == isOn_) return;
    isOn_ = on;
    onValueChanged.Invoke(on);
}

void Scrollbar::SetValue(float v) {
    v = Mathf::Clamp01(v);
    if (v == value_) return;
    value_ = v;
    onValueChanged.Invoke(v);
}

void ScrollRect::SetNormalizedPosition(Vector2 p) {
    p = {Mathf::Clamp01(p.x), Mathf::Clamp01(p.y)};
    const bool changed = p != position_;
    position_ = p;
    Layout();
    if (!changed) return;
    if (Scrollbar* sb = verticalScrollbar.get()) sb->SetValue(position_.y);
    onValueChanged.Invoke(position_);
}

void ScrollRect::Layout() {
    GameObject* c = content.get();
    auto* crt = c ? c->GetComponent<RectTransform>() : nullptr;
    auto* vrt = GetComponent<RectTransform>();
    if (!crt || !vrt) return;
    // In the view's own units: where the content's pivot lands for anchoredPosition 0, and where its edges must be.
    const Rect view = vrt->rect(), cont = crt->rect();
    auto anchorPivot = [&](int axis) {
        const float lo = axis ? crt->anchorMin.y : crt->anchorMin.x, hi = axis ? crt->anchorMax.y : crt->anchorMax.x;
        const float pv = axis ? crt->pivot.y : crt->pivot.x;
        return axis ? view.y + (lo + (hi - lo) * pv) * view.height : view.x + (lo + (hi - lo) * pv) * view.width;
    };
    if (vertical) {
        const float overflow = std::max(0.0f, cont.height - view.height);
        const float top = view.yMax() + (1.0f - position_.y) * overflow;
        crt->anchoredPosition.y = top - (1.0f - crt->pivot.y) * cont.height - anchorPivot(1);
    }
    if (horizontal) {
        const float overflow = std::max(0.0f, cont.width - view.width);
        const float left = view.x - position_.x * overflow;
        crt->anchoredPosition.x = left + crt->pivot.x * cont.width - anchorPivot(0);
    }
}

Vector2 ScrollRect::Overflow() const {
    auto* vrt = GetComponent<RectTransform>();
    GameObject* c = content.get();
    auto* crt = c ? c->GetComponent<RectTransform>() : nullptr;
    if (!vrt || !crt) return {1, 1};
    const Rect view = vrt->rect(), cont = crt->rect();
    // canvas units to screen pixels, as the pointer moves in pixels
    const Rect screen = vrt->screenRect();
    const float sx = view.width > 0 ? screen.width / view.width : 1.0f;
    const float sy = view.height > 0 ? screen.height / view.height : 1.0f;
    return {std::max(1.0f, (cont.width - view.width) * sx), std::max(1.0f, (cont.height - view.height) * sy)};
}

void ScrollRect::BeginDrag() {
    dragging_ = true;
    velocity_ = {};
}

void ScrollRect::Drag(Vector2 delta) {
    if (!content.get() || !GetComponent<RectTransform>()) return;
    const Vector2 overflow = Overflow();
    Vector2 p = position_;
    if (vertical) p.y -= delta.y / overflow.y;
    if (horizontal) p.x -= delta.x / overflow.x;
    SetNormalizedPosition(p);
    if (dragging_) {
        // the speed of the last few frames, so that a flick keeps its pace and a finger held still stops it
        const float dt = Engine::current().unscaledDeltaTime();
        if (dt > 0) {
            const Vector2 now{horizontal ? delta.x / dt : 0.0f, vertical ? delta.y / dt : 0.0f};
            velocity_ = velocity_ + (now - velocity_) * 0.5f;
        }
    }
}

void ScrollRect::EndDrag() {
    dragging_ = false;
    if (!inertia) velocity_ = {};
}

void ScrollRect::Update() {
    // a value put on the scroll bar by something else (an auto-scroll) moves the content
    if (Scrollbar* sb = verticalScrollbar.get(); sb && vertical && sb->value() != position_.y)
        SetNormalizedPosition({position_.x, sb->value()});
    const float dt = Engine::current().unscaledDeltaTime();
    if (dragging_ || dt <= 0 || (velocity_.x == 0 && velocity_.y == 0)) {
        Layout();
        return;
    }
    const Vector2 before = position_;
    const Vector2 overflow = Overflow();
    Vector2 p = position_;
    p.y -= velocity_.y * dt / overflow.y;
    p.x -= velocity_.x * dt / overflow.x;
    SetNormalizedPosition(p);
    // an edge stops the glide along its axis
    if (position_.y == before.y || position_.y <= 0 || position_.y >= 1) velocity_.y = 0;
    if (position_.x == before.x || position_.x <= 0 || position_.x >= 1) velocity_.x = 0;
    const float keep = std::pow(Mathf::Clamp01(decelerationRate), dt);
    velocity_ = velocity_ * keep;
    if (std::abs(velocity_.x) < 1.0f) velocity_.x = 0;
    if (std::abs(velocity_.y) < 1.0f) velocity_.y = 0;
}

void ScrollRect::OnDisable() {
    dragging_ = false;
    velocity_ = {};
}

}  // namespace engine
