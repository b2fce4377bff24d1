#include "engine/ui/Slider.h"

#include "engine/scene/Reflection.h"

namespace engine {

void Slider::Reflect(Reflector<Slider>& r) {
    r.field("minValue", &Slider::minValue)
        .field("maxValue", &Slider::maxValue)
        .field("value", &Slider::value_)
        .field("wholeNumbers", &Slider::wholeNumbers)
        .method("SetValue", &Slider::SetValue);
}

void Toggle::Reflect(Reflector<Toggle>& r) {
    r.field("isOn", &Toggle::isOn_).method("SetIsOn", &Toggle::SetIsOn).method("Click", &Toggle::Click);
}

void Scrollbar::Reflect(Reflector<Scrollbar>& r) {
    r.field("value", &Scrollbar::value_).method("SetValue", &Scrollbar::SetValue);
}

void ScrollRect::Reflect(Reflector<ScrollRect>& r) {
    r.field("content", &ScrollRect::content).field("normalizedPosition", &ScrollRect::position_);
}

}  // namespace engine
