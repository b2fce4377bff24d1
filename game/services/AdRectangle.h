#pragma once
#include "engine/scene/Component.h"

namespace game {

// The medium-rectangle ad of a screen. adRectangleBool is per scene: off, the screen never shows one, but it
// can still hide one another screen left up.
class AdRectangle : public engine::Component {
    DV_COMPONENT(AdRectangle)
public:
    bool adRectangleBool = false;

    void LoadAd();      // bottom-right
    void LoadAdLeft();  // bottom-left
    void LoadAdDown();  // bottom centre
    void DestroyBannerView();

    static void Reflect(engine::Reflector<AdRectangle>& r);
};

}  // namespace game
