#include "scenes/ui/ButtonFeel.h"

#include <algorithm>
#include <cmath>

#include "engine/scene/GameObject.h"
#include "engine/scene/Reflection.h"
#include "engine/scene/Time.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"

namespace scenes {

void ButtonFeel::Reflect(engine::Reflector<ButtonFeel>& r) {
    r.field("clickSource", &ButtonFeel::clickSource);
}

void ButtonFeel::Update() {
    auto* button = GetComponent<engine::Button>();
    const bool held = button && button->interactable && button->pressed();
    // The click sounds as the finger lands, which is when a player expects it.
    if (held && !wasHeld_ && clickClip)
        if (auto* source = clickSource.get(); source && source->isActiveAndEnabled()) source->PlayOneShot(clickClip);
    wasHeld_ = held;
    const float target = held ? kPressedScale : 1.0f;
    if (scale_ == target) return;
    const float k = 1.0f - std::exp(-kSpeed * engine::Time::unscaledDeltaTime());
    float s = scale_ + (target - scale_) * k;
    if (std::abs(s - target) < 0.002f) s = target;
    Apply(s);
}

void ButtonFeel::OnDisable() {
    wasHeld_ = false;
    Apply(1.0f);
}

// The size is grown from the button's own, remembered when the press starts; a size the layout set since then
// becomes the new rest size.
void ButtonFeel::Apply(float s) {
    auto* rt = GetComponent<engine::RectTransform>();
    if (!rt) {
        scale_ = s;
        return;
    }
    if (!hasBase_ || rt->sizeDelta != appliedSize_) {
        baseSize_ = rt->sizeDelta;
        hasBase_ = true;
    }
    const engine::Rect r = rt->rect();
    const float restW = r.width / scale_, restH = r.height / scale_;
    rt->sizeDelta = {baseSize_.x + restW * (s - 1), baseSize_.y + restH * (s - 1)};
    appliedSize_ = rt->sizeDelta;
    scale_ = s;
    if (s == 1.0f) {
        rt->sizeDelta = baseSize_;
        hasBase_ = false;
    }
}

}  // namespace scenes
