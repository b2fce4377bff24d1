#pragma once
#include "engine/scene/Component.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace game {

// The loading bar of a panel that comes and goes (the ad-loading panels): showing the panel calls
// loadingBoolOn, hiding it loadingShutDown, so every showing starts from an empty bar.
class SimpleLoadingScript : public engine::Component {
    DV_COMPONENT(SimpleLoadingScript)
public:
    engine::Ref<engine::Text> loadingText;
    engine::Ref<engine::Image> loadingSliderImage;
    float loadingTextNumber = 1.0f;
    float loadingTextSpeed = 50.0f;
    bool loadingBool = false;
    float time = 0.0f;
    float loadingSpeed = 0.5f;

    void Update() override;
    void loadingBoolOn();
    // Back to an empty bar and 1; the text keeps its last value until the bar runs again.
    void loadingShutDown();

    static void Reflect(engine::Reflector<SimpleLoadingScript>& r);
};

}  // namespace game
