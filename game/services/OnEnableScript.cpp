/*
 * Raises the wired events when its object is shown or hidden, and brings both outcomes of an ad
 * request to the same continuation. adShow reaches IntAdClosedFunc through the ad's close
 * callback, or directly when no interstitial is ready. callDisableFunc hides the object after
 * disableWaitTime.
 */
#include "game/services/OnEnableScript.h"

#include "engine/core/Debug.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Reflection.h"
#include "game/services/AdShowingScript.h"
#include "packages/ads/AdService.h"

namespace game {

using engine::Debug;
using packages::ads::AdService;

void OnEnableScript::OnEnable() {
    onEnableUE.Invoke();
    Debug::Log("Enabled");
}

void OnEnableScript::OnDisable() {
    onDisableUE.Invoke();
    Debug::Log("Disabled");
}

void OnEnableScript::callDisableFunc() {
    Invoke(disableWaitTime, [this] { disableObjectFunc(); });
}

void OnEnableScript::disableObjectFunc() {
    gameObject().SetActive(false);
}

void OnEnableScript::adShow() {
    auto& ads = AdService::Instance();
    if (ads.IsInterstitialReady()) {
        // The close arrives on a later frame, possibly after the scene has moved on.
        engine::Ref<OnEnableScript> self(this);
        ads.ShowInterstitial([self] {
            if (self) self->IntAdClosedFunc();
        });
        Debug::Log("ad is showing");
    } else {
        // With no ad there will be no close callback, so the waiting flow has to be continued from
        // here.
        IntAdClosedFunc();
        Debug::Log("ad is not showing");
    }
}

void OnEnableScript::IntAdClosedFunc() {
    intAdClosed.Invoke();
    // Cleared after the event, so listeners of intAdClosed run before this method lowers the flag.
    if (auto* flag = AdShowingScript::Instance()) flag->adShowing = false;
}

}  // namespace game

namespace game {

void OnEnableScript::Reflect(engine::Reflector<OnEnableScript>& r) {
    r.field("disableWaitTime", &OnEnableScript::disableWaitTime)
        .method("callDisableFunc", &OnEnableScript::callDisableFunc)
        .method("disableObjectFunc", &OnEnableScript::disableObjectFunc)
        .method("adShow", &OnEnableScript::adShow)
        .method("IntAdClosedFunc", &OnEnableScript::IntAdClosedFunc);
}

}  // namespace game
