#include "scenes/ui/PanelTransition.h"

#include <algorithm>

#include "engine/scene/GameObject.h"
#include "engine/scene/Reflection.h"
#include "engine/scene/Time.h"
#include "engine/scene/Transform.h"
#include "engine/ui/Image.h"

namespace scenes {

void PanelTransition::Reflect(engine::Reflector<PanelTransition>& r) {
    r.field("duration", &PanelTransition::duration).field("slide", &PanelTransition::slide);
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
    if (slide.x != 0 || slide.y != 0) {
        for (auto* child : transform().children())
            if (auto* rt = child->gameObject().GetComponent<engine::RectTransform>();
                rt && &child->gameObject() != shield_.get())
                slid_.push_back({rt, rt->anchoredPosition, rt->anchoredPosition});
        Offset(slide);
        Shield(true);
    }
}

// While the content moves, a clear cover over it takes the presses: a tap would otherwise go down on a button
// and come up beside it, and be lost without a word. The cover is made once and kept hidden in between.
void PanelTransition::Shield(bool on) {
    if (!on) {
        if (auto* g = shield_.get(); g && g->activeSelf()) g->SetActive(false);
        return;
    }
    if (!shield_) {
        auto* go = engine::GameObject::Create("SlideShield", &transform());
        go->AddComponent<engine::RectTransform>()->Stretch();
        go->AddComponent<engine::Image>()->color = {0, 0, 0, kShieldAlpha};
        shield_ = go;
    }
    shield_->transform().SetAsLastSibling();
    shield_->SetActive(true);
}

void PanelTransition::Update() {
    if (!running()) return;
    elapsed_ += engine::Time::unscaledDeltaTime();
    if (elapsed_ >= duration) {
        Finish();
        return;
    }
    const float t = elapsed_ / duration;
    const float eased = 1 - (1 - t) * (1 - t);
    Set(kStart + (1 - kStart) * eased);
    Offset(slide * (1 - eased));
}

void PanelTransition::OnDisable() {
    Finish();
}

void PanelTransition::Set(float k) {
    for (auto& f : faded_)
        if (auto* g = f.graphic.get()) g->color.a = f.alpha * k;
}

// Puts each element at its place plus the offset, the place it had when the panel was shown; one placed anew
// meanwhile (the screen turned upright, say) keeps its new place as the one it ends at.
void PanelTransition::Offset(engine::Vector2 offset) {
    for (auto& s : slid_) {
        auto* rt = s.rect.get();
        if (!rt) continue;
        if (rt->anchoredPosition.x != s.at.x || rt->anchoredPosition.y != s.at.y) s.home = rt->anchoredPosition;
        rt->anchoredPosition = s.home + offset;
        s.at = rt->anchoredPosition;
    }
}

void PanelTransition::Finish() {
    Set(1);
    Offset({0, 0});
    Shield(false);
    faded_.clear();
    slid_.clear();
}

}  // namespace scenes
