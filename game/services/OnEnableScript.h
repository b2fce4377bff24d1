#pragma once
#include "engine/core/Event.h"
#include "engine/scene/Component.h"

namespace game {

// The on-activation component of ad-loading panels and other timed panels: showing the panel runs onEnableUE
// (usually adShow, and callDisableFunc where the panel vanishes by itself), hiding it runs onDisableUE.
class OnEnableScript : public engine::Component {
    DV_COMPONENT(OnEnableScript)
public:
    engine::Event<> onEnableUE;
    engine::Event<> onDisableUE;
    // The flow that continues once the panel's interstitial has closed, or at once when there was none.
    engine::Event<> intAdClosed;
    float disableWaitTime = 0.0f;

    void OnEnable() override;
    void OnDisable() override;

    void callDisableFunc();
    void disableObjectFunc();
    void adShow();
    void IntAdClosedFunc();

    static void Reflect(engine::Reflector<OnEnableScript>& r);
};

}  // namespace game
