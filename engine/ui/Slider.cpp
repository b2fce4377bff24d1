/*
 * Keeps a slider's value inside its range and announces real changes.
 */
#include "engine/ui/Slider.h"

#include <algorithm>
#include <cmath>

#include "engine/scene/Reflection.h"

namespace engine {

void Slider::SetValueWithoutNotify(float v) {
    if (wholeNumbers) v = std::round(v);
    // std::clamp needs its bounds in order, so min and max also allow a reversed range.
    value_ = std::clamp(v, std::min(minValue, maxValue), std::max(minValue, maxValue));
}

void Slider::SetValue(float v) {
    float before = value_;
    SetValueWithoutNotify(v);
    // Compares after clamping: at the maximum, a larger value raises nothing.
    if (value_ != before) onValueChanged.Invoke(value_);
}

void Slider::Reflect(Reflector<Slider>& r) {
    r.field("minValue", &Slider::minValue)
        .field("maxValue", &Slider::maxValue)
        .field("value", &Slider::value_)
        .field("wholeNumbers", &Slider::wholeNumbers)
        .method("SetValue", &Slider::SetValue);
}

}  // namespace engine
