#pragma once
#include <memory>

#include "engine/audio/AudioSource.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"

namespace scenes {

// How a button answers a press: it shrinks a little while held and springs back, and every press plays the click
// sound through the canvas's interface source as the finger lands. Times are unscaled, so that it answers on a
// paused screen too.
class ButtonFeel : public engine::Component {
    DV_COMPONENT(ButtonFeel)
public:
    static constexpr float kPressedScale = 0.93f;
    static constexpr float kSpeed = 14.0f;  // fraction of the way to the target per second, roughly

    engine::Ref<engine::AudioSource> clickSource;
    std::shared_ptr<engine::AudioClip> clickClip;

    void Update() override;
    void OnDisable() override;
    // Where the press animation stands: 1 at rest, kPressedScale fully held.
    float scale() const { return scale_; }

    static void Reflect(engine::Reflector<ButtonFeel>& r);

private:
    void Apply(float s);
    float scale_ = 1.0f;
    bool hasBase_ = false, wasHeld_ = false;
    engine::Vector2 baseSize_{}, appliedSize_{};
};

}  // namespace scenes
