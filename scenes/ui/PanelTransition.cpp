#include "scenes/ui/PanelTransition.h"

#include <algorithm>

#include "engine/scene/GameObject.h"
#include "engine/scene/Reflection.h"
#include "engine/scene/Time.h"
#include "engine/scene/Transform.h"

namespace scenes {

void PanelTransition::Reflect(engine::Reflector<PanelTransition>& r) {
    r.field("duration", &PanelTransition::duration);
}

void PanelTransition::Collect(engine::GameObject& go) {
    if (!go.activeInHierarchy()) return;
    if (&go != &gameObject() && go.GetComponent<PanelTransition>()) return;
    for (auto* g : go.GetComponents<engine::Graphic>())
        if (g->color.a > 0) faded_.push_back({g, g->color.a});
    for (auto* child : go.transform().children()) Collect(child->gameObject());
}

void PanelTransition::OnEnable() {
    Finish();
    if (duration <= 0) return;
    elapsed_ = 0;
    Collect(gameObject());
    Set(kStart);
}

void PanelTransition::Update() {
    if (faded_.empty()) return;
    elapsed_ += engine::Time::unscaledDeltaTime();
    if (elapsed_ >= duration) {
        Finish();
        return;
    }
    const float t = elapsed_ / duration;
    Set(kStart + (1 - kStart) * (1 - (1 - t) * (1 - t)));  // eases out
}

void PanelTransition::OnDisable() {
    Finish();
}

void PanelTransition::Set(float k) {
    for (auto& f : faded_)
        if (auto* g = f.graphic.get()) g->color.a = f.alpha * k;
}

void PanelTransition::Finish() {
    Set(1);
    faded_.clear();
}

}  // namespace scenes
