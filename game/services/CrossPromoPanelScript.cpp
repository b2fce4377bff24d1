/*
 * Moves the scroll bar one step a frame between two turning points, with shiftScrollBool
 * remembering the direction from one frame to the next.
 */
#include "game/services/CrossPromoPanelScript.h"

#include "engine/core/Debug.h"
#include "engine/scene/Engine.h"
#include "engine/scene/Reflection.h"

namespace game {

void CrossPromoPanelScript::Update() {
    if (!scrollBar) {
        // Warned once only, since this runs every frame.
        if (!warnedMissing_) engine::Debug::LogWarning("Cross promo panel has no scroll bar to move.", this);
        warnedMissing_ = true;
        return;
    }
    const float dt = engine::Time::deltaTime();
    float v = scrollBar->value();
    // The step may pass the turning point: at 0.05 with dt 0.04, v becomes 0.03, below the default
    // endValue, and the flag flips so that the next frame climbs.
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

namespace game {

void CrossPromoPanelScript::Reflect(engine::Reflector<CrossPromoPanelScript>& r) {
    r.field("scrollBar", &CrossPromoPanelScript::scrollBar)
        .field("lerpSpeed", &CrossPromoPanelScript::lerpSpeed)
        .field("startValue", &CrossPromoPanelScript::startValue)
        .field("endValue", &CrossPromoPanelScript::endValue)
        .field("shiftScrollBool", &CrossPromoPanelScript::shiftScrollBool);
}

}  // namespace game
