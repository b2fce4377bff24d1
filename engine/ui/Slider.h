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

class Toggle : public Component {
    DV_COMPONENT(Toggle)
public:
    bool interactable = true;
    Event<bool> onValueChanged;
    bool isOn() const { return isOn_; }
    void SetIsOn(bool on);
    void SetIsOnWithoutNotify(bool on) { isOn_ = on; }
    void Click() { SetIsOn(!isOn_); }

    static void Reflect(Reflector<Toggle>& r);

private:
    bool isOn_ = false;
};

class Scrollbar : public Component {
    DV_COMPONENT(Scrollbar)
public:
    float size = 0.2f;
    Event<float> onValueChanged;
    float value() const { return value_; }
    void SetValue(float v);
    static void Reflect(Reflector<Scrollbar>& r);

private:
    float value_ = 0;
};

// Scrolls `content` inside its own rectangle; normalized positions are 0..1 (0 = bottom/left).
class ScrollRect : public Component {
    DV_COMPONENT(ScrollRect)
public:
    Ref<GameObject> content;
    bool horizontal = false, vertical = true;
    Ref<Scrollbar> verticalScrollbar;
    Event<Vector2> onValueChanged;
    Vector2 normalizedPosition() const { return position_; }
    void SetNormalizedPosition(Vector2 p);
    // Moves the content by a pointer drag of `delta` screen pixels.
    void Drag(Vector2 delta);

    static void Reflect(Reflector<ScrollRect>& r);

private:
    Vector2 position_{0, 1};
};

}  // namespace engine
