#pragma once

#include "engine/core/Event.h"
#include "engine/scene/Component.h"

namespace engine {

class Slider : public Component {
    DV_COMPONENT(Slider)
public:
    float minValue = 0, maxValue = 1;
    bool wholeNumbers = false;
    bool interactable = true;
    Event<float> onValueChanged;

    float value() const { return value_; }
    // Clamped to the range (and rounded for whole numbers); raises onValueChanged when it changes.
    void SetValue(float v);
    void SetValueWithoutNotify(float v);
    float normalizedValue() const { return maxValue > minValue ? (value_ - minValue) / (maxValue - minValue) : 0; }

    static void Reflect(Reflector<Slider>& r);

private:
    float value_ = 0;
};

}  // namespace engine
