#pragma once
#include <string>

#include "engine/render/FrameDescription.h"
#include "engine/scene/Engine.h"

namespace game {

// The player's choice of shadows (off, low, high): kept in the preference store under "ShadowQuality", applied
// to the drawing at once when chosen and again whenever a scene that holds this starts. With no choice made, a
// phone starts with low shadows (its GPU pays most for the shadow map) and a desktop with high ones. The ticks
// beside the three buttons show the choice in force.
class ShadowQualitySetting : public engine::Component {
    DV_COMPONENT(ShadowQualitySetting)
public:
    static constexpr const char* kKey = "ShadowQuality";

    engine::Ref<engine::GameObject> offTick, lowTick, highTick;

    void Awake() override;
    void SetOff() { Choose(engine::ShadowQuality::Off); }
    void SetLow() { Choose(engine::ShadowQuality::Low); }
    void SetHigh() { Choose(engine::ShadowQuality::High); }
    // Stores the choice, applies it and moves the tick.
    void Choose(engine::ShadowQuality quality);

    // The stored choice; the platform's default when there is none or the stored text is not one of ours.
    static engine::ShadowQuality Saved();
    static engine::ShadowQuality PlatformDefault();
    static const char* Name(engine::ShadowQuality quality);

    static void Reflect(engine::Reflector<ShadowQualitySetting>& r);

private:
    void Show(engine::ShadowQuality quality);
};

}  // namespace game
