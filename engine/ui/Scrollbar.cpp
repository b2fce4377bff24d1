/*
 * Clamps the bar's value to 0..1 and raises onValueChanged only when the clamped value differs
 * from the stored one.
 */
#include "engine/ui/Scrollbar.h"

#include "engine/core/Mathf.h"
#include "engine/scene/Reflection.h"

namespace engine {

void Scrollbar::SetValue(float v) {
    v = Mathf::Clamp01(v);
    if (v == value_) return;
    value_ = v;
    onValueChanged.Invoke(v);
}

void Scrollbar::Reflect(Reflector<Scrollbar>& r) {
    r.field("value", &Scrollbar::value_).method("SetValue", &Scrollbar::SetValue);
}

}  // namespace engine
