#pragma once
#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "engine/ui/Graphic.h"

namespace scenes {

// Fades a panel in whenever it is shown: every graphic under it (down to the panels that fade themselves) starts
// nearly clear and reaches its own alpha after `duration` seconds of unscaled time, so that a pause menu shown
// with time stopped fades in too. Only alpha is touched, and it is given back exactly.
class PanelTransition : public engine::Component {
    DV_COMPONENT(PanelTransition)
public:
    float duration = 0.18f;
    // Where the fade starts: not zero, because a clear graphic would let a click through in the first frame.
    static constexpr float kStart = 0.05f;

    void OnEnable() override;
    void Update() override;
    void OnDisable() override;
    bool running() const { return !faded_.empty(); }
    // 0 at the start of the fade, 1 at its end (and while no fade runs).
    float progress() const { return running() ? elapsed_ / duration : 1.0f; }

    static void Reflect(engine::Reflector<PanelTransition>& r);

private:
    struct Faded {
        engine::Ref<engine::Graphic> graphic;
        float alpha;
    };
    void Collect(engine::GameObject& go);
    void Set(float k);
    void Finish();
    std::vector<Faded> faded_;
    float elapsed_ = 0;
};

}  // namespace scenes
