#pragma once
#include <vector>

#include "engine/core/Vector2.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Ref.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"

namespace scenes {

// Fades a panel in whenever it is shown: every graphic under it (down to the panels that fade themselves) starts
// nearly clear and reaches its own alpha after `duration` seconds of unscaled time, so that a pause menu shown
// with time stopped fades in too; each alpha is given back exactly. A panel with a `slide` also brings its content
// in from that far off (the backdrop stays put), as the menu's screens do when the player goes on to the next one;
// each element ends exactly where it was placed.
class PanelTransition : public engine::Component {
    DV_COMPONENT(PanelTransition)
public:
    float duration = 0.18f;
    // Canvas pixels the content starts away from its place; zero: a fade only.
    engine::Vector2 slide{};
    // Where the fade starts: not zero, because a clear graphic would let a click through in the first frame.
    static constexpr float kStart = 0.05f;

    void OnEnable() override;
    void Update() override;
    void OnDisable() override;
    bool running() const { return !faded_.empty() || !slid_.empty(); }
    // 0 at the start of the fade, 1 at its end (and while no fade runs).
    float progress() const { return running() ? elapsed_ / duration : 1.0f; }

    static void Reflect(engine::Reflector<PanelTransition>& r);

private:
    struct Faded {
        engine::Ref<engine::Graphic> graphic;
        float alpha;
    };
    struct Slid {
        engine::Ref<engine::RectTransform> rect;
        engine::Vector2 home, at;  // where it ends, and where the last step put it
    };
    void Collect(engine::GameObject& go);
    void Set(float k);
    void Offset(engine::Vector2 offset);
    void Shield(bool on);
    // clear to the eye, but a graphic with no alpha at all would let the pointer through
    static constexpr float kShieldAlpha = 0.004f;
    engine::Ref<engine::GameObject> shield_;
    void Finish();
    std::vector<Faded> faded_;
    std::vector<Slid> slid_;
    float elapsed_ = 0;
};

}  // namespace scenes
