#pragma once
#include "engine/scene/Component.h"
#include "engine/ui/Scrollbar.h"

namespace game {

// Keeps the cross-promotion list gliding down to endValue and back up to startValue, so every tile passes by.
class CrossPromoPanelScript : public engine::Component {
    DV_COMPONENT(CrossPromoPanelScript)
public:
    engine::Ref<engine::Scrollbar> scrollBar;
    float lerpSpeed = 0.5f;         // scroll-bar units per second
    float startValue = 0.4479773f;  // upper turning point
    float endValue = 0.03919359f;   // lower turning point
    bool shiftScrollBool = false;   // true while gliding back up

    void Update() override;

    static void Reflect(engine::Reflector<CrossPromoPanelScript>& r);

private:
    bool warnedMissing_ = false;
};

}  // namespace game
