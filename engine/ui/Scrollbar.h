/*
 * Keeps a scroll bar's value, changed in code through SetValue so that listeners on onValueChanged
 * hear of it.
 */
#pragma once

#include "engine/core/Event.h"
#include "engine/scene/Component.h"

namespace engine {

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

}  // namespace engine
