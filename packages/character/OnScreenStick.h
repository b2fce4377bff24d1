#pragma once
#include "engine/core/Vector2.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"

namespace engine {
class RectTransform;
}

namespace packages::character {

class ThirdPersonController;

// The thumb stick drawn on the screen, round. A touch that begins on its base (the disc inside its rectangle, or
// a mouse press there when no finger holds it) takes it; while held, the knob follows the finger up to the rim and
// the controller's stick reads the knob's offset: 0 inside the dead zone, rising to 1 at the rim, never more.
// Letting go, or the stick being hidden (a cutscene), puts the knob back in the centre and stops the player.
// Other fingers are left alone, so a second finger can press a button or look around while the first walks.
class OnScreenStick : public engine::Component {
    DV_COMPONENT(OnScreenStick)
public:
    engine::Ref<ThirdPersonController> controller;
    engine::Ref<engine::RectTransform> knob;  // moved inside the base; optional
    float radius = 0;                         // canvas pixels the knob may travel; 0: half the base's width
    float deadZone = 0.15f;                   // fraction of the radius that still reads as 0

    // Reads this frame's input once (the controller calls it before reading its stick, so there is no frame
    // of lag whatever the update order).
    void Poll();
    engine::Vector2 value() const { return value_; }
    bool held() const { return owner_ != Owner::None; }
    // Where the base sits on the screen and how far the knob travels there, in screen pixels.
    engine::Vector2 screenCentre() const;
    float screenRadius() const;

    static void Reflect(engine::Reflector<OnScreenStick>& r);
    void Update() override { Poll(); }
    void OnDisable() override;

private:
    enum class Owner { None, Finger, Mouse };
    void Release();
    void Apply(engine::Vector2 screenOffset);
    Owner owner_ = Owner::None;
    int finger_ = -1;
    engine::Vector2 value_{};
    int64_t polledFrame_ = -1;
};

}  // namespace packages::character
