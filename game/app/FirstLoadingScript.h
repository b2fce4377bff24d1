#pragma once
#include "engine/scene/Component.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/services/AdsInitialize.h"

namespace game {

// The splash's loading bar. Once the scene's start sequence calls callShowOpenAd the bar runs, and 5 s later
// the ad glue takes the game on to the menu.
class FirstLoadingScript : public engine::Component {
    DV_COMPONENT(FirstLoadingScript)
public:
    engine::Ref<engine::Image> loadingBarImage;
    bool loadSceneBool = false;
    engine::Ref<AdsInitialize> adInit;
    float loadingSpeed = 0.2f;
    int loadingSliderValueInt = 0;
    engine::Ref<engine::Text> loadingText;
    engine::Ref<engine::Image> loadingSliderImage;
    float loadingTextNumber = 0.0f;
    float loadingTextSpeed = 20.0f;
    float time = 0.0f;
    bool loadingStart = false;

    static constexpr float kWaitSeconds = 5.0f;

    void Update() override;
    void callShowOpenAd();
    void showOpenAd();

    static void Reflect(engine::Reflector<FirstLoadingScript>& r);
};

}  // namespace game
