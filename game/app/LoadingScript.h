#pragma once
#include <string>

#include "engine/scene/Component.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/services/AdRectangle.h"

namespace game {

// The screen in front of every level: 7 s of loading bar, then the level scene of the stored "Mode".
class LoadingScript : public engine::Component {
    DV_COMPONENT(LoadingScript)
public:
    static inline int value = 0;  // kept from the first version of this screen; nothing reads it
    engine::Ref<engine::Text> loadingText;
    engine::Ref<engine::Image> loadingSliderImage;
    float loadingTextNumber = 0.0f;
    float loadingTextSpeed = 15.0f;
    float time = 0.0f;
    float loadingSpeed = 0.15f;
    engine::Ref<AdRectangle> adRectangle;
    std::string Mode;
    // The store page of another game of ours; the scene sets it from its data file.
    std::string promotedGamePageUrl;
    // Says so when the store page found no browser to open it.
    engine::Ref<engine::GameObject> noBrowserNotice;

    static constexpr float kWaitSeconds = 7.0f;

    void Start() override;
    void Update() override;
    void loadLevel();
    void openPromotedGamePage();

    static void ResetForTests() { value = 0; }

    static void Reflect(engine::Reflector<LoadingScript>& r);
};

}  // namespace game
