#pragma once
#include "engine/core/Vector2.h"
#include "engine/core/Vector3.h"
#include "engine/scene/Component.h"

namespace scenes {

// Where an element goes on a screen held upright. The builders lay every screen out for a landscape screen; an
// element that must sit elsewhere on a portrait one (a grid with fewer columns, a row turned into a column) gets
// this component with its upright place. It keeps the landscape place it was built with and puts the one that fits
// the screen's shape whenever it is shown and whenever that shape changes. On a UI element it moves the rect; on a
// 3D object (the shop's preview character) its local position and scale.
class PortraitLayout : public engine::Component {
    DV_COMPONENT(PortraitLayout)
public:
    struct Place {
        engine::Vector2 anchorMin{0.5f, 0.5f}, anchorMax{0.5f, 0.5f}, position{}, size{};
    };
    struct Pose {
        engine::Vector3 position{}, scale{1, 1, 1};
    };

    // Gives `go` its upright rect (or pose), taking its present one as the landscape place.
    static PortraitLayout* Add(engine::GameObject& go, const Place& upright);
    static PortraitLayout* Add(engine::GameObject& go, const Pose& upright);
    // The same element, moved to `position` and sized `size` upright under the anchors it has.
    static PortraitLayout* Move(engine::GameObject& go, engine::Vector2 position, engine::Vector2 size);

    static bool Upright();

    void OnEnable() override;
    void LateUpdate() override;
    void Apply();
    bool upright() const { return applied_ == 1; }

    static void Reflect(engine::Reflector<PortraitLayout>& r);

private:
    void Capture();
    bool rect_ = true;
    Place wide_, tall_;
    Pose widePose_, tallPose_;
    int applied_ = -1;  // -1: not yet, 0: landscape, 1: upright
};

}  // namespace scenes
