#pragma once
#include "engine/scene/Component.h"

namespace game {

// The ad glue that lives for the whole run: created in the first scenes, it carries the app-open ad on the way
// from the splash to the menu and the top banner.
class AdsInitialize : public engine::Component {
    DV_COMPONENT(AdsInitialize)
public:
    void Awake() override;

    // App-open ad when one is ready, "MainMenu" when it closes; without one, "MainMenu" at once from the splash.
    void callLoadAdAndShow();
    void sceneLoad();
    // The splash's wait is over.
    void ShowAd();
    void showBanner();

    static void Reflect(engine::Reflector<AdsInitialize>& r);
};

}  // namespace game
