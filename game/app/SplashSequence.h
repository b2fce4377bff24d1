#pragma once
#include "engine/scene/Component.h"
#include "game/app/FirstLoadingScript.h"
#include "game/services/AdsInitialize.h"

namespace game {

// The splash screen's start sequence: starts the bar at once and, shortly before the bar's wait is over,
// offers the app-open ad. A shown app-open ad covers the game, which holds still behind it (time scale 0)
// until it closes and the ad glue opens the menu; with no ad ready the bar's own wait opens the menu.
class SplashSequence : public engine::Component {
    DV_COMPONENT(SplashSequence)
public:
    engine::Ref<FirstLoadingScript> firstLoading;
    engine::Ref<AdsInitialize> adInit;
    // Seconds after the start; before the bar's wait ends, so the menu is never opened under a shown ad.
    float appOpenAdAt = 4.5f;

    void Start() override;
    void OnDestroy() override;

    static void Reflect(engine::Reflector<SplashSequence>& r);

private:
    engine::Sequence Run();
    void Release();
    bool holding_ = false;
};

}  // namespace game
