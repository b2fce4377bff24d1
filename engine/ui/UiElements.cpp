#include <algorithm>
#include <cmath>

#include "engine/scene/Engine.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Icon.h"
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

Rect RectTransform::screenRect() const {
    const Transform* pt = transform().parent();
    RectTransform* parentRt = pt ? pt->gameObject().GetComponent<RectTransform>() : nullptr;
    Rect parent;
    if (parentRt && !gameObject().GetComponent<Canvas>()) {
        parent = parentRt->screenRect();
    } else {
        auto& e = Engine::current();
        parent = {0, 0, static_cast<float>(e.screenWidth), static_cast<float>(e.screenHeight)};
    }
    float s = CanvasScaleOf(gameObject());
    Vector2 aMin{parent.x + anchorMin.x * parent.width, parent.y + anchorMin.y * parent.height};
    Vector2 aMax{parent.x + anchorMax.x * parent.width, parent.y + anchorMax.y * parent.height};
    Vector2 size{aMax.x - aMin.x + sizeDelta.x * s, aMax.y - aMin.y + sizeDelta.y * s};
    Vector2 pivotPos{aMin.x + (aMax.x - aMin.x) * pivot.x + anchoredPosition.x * s,
                     aMin.y + (aMax.y - aMin.y) * pivot.y + anchoredPosition.y * s};
    return {pivotPos.x - pivot.x * size.x, pivotPos.y - pivot.y * size.y, size.x, size.y};
}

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
    if (p == position_) return;
    position_ = p;
    if (GameObject* c = content.get()) {
        auto* crt = c->GetComponent<RectTransform>();
        auto* vrt = GetComponent<RectTransform>();
        if (crt && vrt) {
            Rect view = vrt->rect(), cont = crt->rect();
            float overflowY = std::max(0.0f, cont.height - view.height);
            float overflowX = std::max(0.0f, cont.width - view.width);
            if (vertical) crt->anchoredPosition.y = (1.0f - position_.y) * overflowY;
            if (horizontal) crt->anchoredPosition.x = -position_.x * overflowX;
        }
    }
    if (Scrollbar* sb = verticalScrollbar.get()) sb->SetValue(position_.y);
    onValueChanged.Invoke(position_);
}

void ScrollRect::Drag(Vector2 delta) {
    auto* vrt = GetComponent<RectTransform>();
    GameObject* c = content.get();
    auto* crt = c ? c->GetComponent<RectTransform>() : nullptr;
    if (!vrt || !crt) return;
    Rect view = vrt->rect(), cont = crt->rect();
    float overflowY = std::max(1.0f, cont.height - view.height);
    float overflowX = std::max(1.0f, cont.width - view.width);
    Vector2 p = position_;
    if (vertical) p.y -= delta.y / overflowY;
    if (horizontal) p.x -= delta.x / overflowX;
    SetNormalizedPosition(p);
}

}  // namespace engine
