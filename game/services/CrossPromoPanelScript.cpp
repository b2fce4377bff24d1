#include "game/services/CrossPromoPanelScript.h"

#include "engine/core/Debug.h"
#include "engine/scene/Engine.h"

namespace game {

void CrossPromoPanelScript::Update() {
    if (!scrollBar) {
        if (!warnedMissing_) engine::Debug::LogWarning("Cross promo panel has no scroll bar to move.", this);
        warnedMissing_ = true;
        return;
    }
    const float dt = engine::Time::deltaTime();
    float v = scrollBar->value();
    if (v > endValue && !shiftScrollBool) {
        v -= lerpSpeed * dt;
        if (v <= endValue) shiftScrollBool = true;
        scrollBar->SetValue(v);
    } else if (v < startValue && shiftScrollBool) {
        v += lerpSpeed * dt;
        if (v >= startValue) shiftScrollBool = false;
        scrollBar->SetValue(v);
    }
}

}  // namespace game
