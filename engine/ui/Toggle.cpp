/*
 * Stores a new on state before telling listeners, and stays silent when the value is the one
 * already held.
 */
#include "engine/ui/Toggle.h"

#include "engine/scene/Reflection.h"

namespace engine {

void Toggle::SetIsOn(bool on) {
    if (on == isOn_) return;
    isOn_ = on;
    onValueChanged.Invoke(on);
}

void Toggle::Reflect(Reflector<Toggle>& r) {
    r.field("isOn", &Toggle::isOn_).method("SetIsOn", &Toggle::SetIsOn).method("Click", &Toggle::Click);
}

}  // namespace engine
