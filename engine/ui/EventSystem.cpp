#include "engine/ui/EventSystem.h"

#include <functional>

#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"

namespace engine {

EventSystem& EventSystem::Get() {
    auto& e = Engine::current();
    if (auto* s = e.GetSubsystem<EventSystem>()) return *s;
    auto s = std::make_shared<EventSystem>();
    e.AddSubsystem(s);
    return *s;
}

// Draw order: canvases by sorting order, then depth-first in sibling order; later is on top.
Graphic* EventSystem::RaycastTop(Vector2 p) {
    std::vector<Canvas*> canvases;
    for (auto* c : Engine::current().FindObjectsOfType<Canvas>())
        if (!c->transform().parent() || !c->transform().parent()->gameObject().GetComponentInParent<Canvas>())
            canvases.push_back(c);
    std::stable_sort(canvases.begin(), canvases.end(),
                     [](Canvas* a, Canvas* b) { return a->sortingOrder < b->sortingOrder; });
    Graphic* top = nullptr;
    std::function<void(GameObject&)> walk = [&](GameObject& g) {
        if (!g.activeInHierarchy()) return;
        for (auto* gr : g.GetComponents<Graphic>())
            if (gr->raycastTarget && gr->isActiveAndEnabled() && gr->color.a > 0.0f && gr->screenRect().Contains(p))
                top = gr;
        for (auto* ch : g.transform().children()) walk(ch->gameObject());
    };
    for (auto* c : canvases) walk(c->gameObject());
    return top;
}

bool EventSystem::IsPointerOverGameObject(int pointerId) {
    auto& in = Engine::current().input();
    Vector2 p{in.mousePosition().x, in.mousePosition().y};
    if (pointerId >= 0)
        for (auto& t : in.touches())
            if (t.fingerId == pointerId) p = t.position;
    return RaycastTop(p) != nullptr;
}

void EventSystem::OnInput() {
    auto& in = Engine::current().input();
    Vector2 p{in.mousePosition().x, in.mousePosition().y};
    bool down = in.GetMouseButtonDown(0), up = in.GetMouseButtonUp(0);
    if (in.touchCount() > 0) {
        Touch t = in.GetTouch(0);
        p = t.position;
        down = t.phase == TouchPhase::Began;
        up = t.phase == TouchPhase::Ended;
    }
    auto handlerOf = [](Graphic* g) -> GameObject* {
        // the nearest object up the tree that reacts to the pointer
        for (Transform* t = g ? &g->transform() : nullptr; t; t = t->parent()) {
            GameObject& go = t->gameObject();
            if (go.GetComponent<Button>() || go.GetComponent<Toggle>() || go.GetComponent<Slider>() ||
                go.GetComponent<ScrollRect>())
                return &go;
        }
        return nullptr;
    };
    auto scrollOf = [](GameObject* h) -> ScrollRect* {
        for (Transform* t = h ? &h->transform() : nullptr; t; t = t->parent())
            if (auto* sr = t->gameObject().GetComponent<ScrollRect>(); sr && sr->isActiveAndEnabled()) return sr;
        return nullptr;
    };
    if (down) {
        GameObject* h = handlerOf(RaycastTop(p));
        pressed_ = h;
        dragging_ = h;
        lastPointer_ = p;
        downPointer_ = p;
        pendingScroll_ = nullptr;
        if (h) {
            if (auto* b = h->GetComponent<Button>()) b->pressed_ = true;
            if (auto* sr = h->GetComponent<ScrollRect>())
                sr->BeginDrag();
            else if (!h->GetComponent<Slider>())
                pendingScroll_ = scrollOf(h);
        }
    }
    // A press on a button inside a scroll view that moves further than a tap becomes a drag of the view, and the
    // button is not clicked when the pointer comes up.
    if (ScrollRect* sr = pendingScroll_.get(); sr && (p - downPointer_).magnitude() > kDragThreshold) {
        if (GameObject* pr = pressed_.get())
            if (auto* b = pr->GetComponent<Button>()) b->pressed_ = false;
        pressed_ = nullptr;
        pendingScroll_ = nullptr;
        dragging_ = &sr->gameObject();
        sr->BeginDrag();
        lastPointer_ = downPointer_;
    }
    if (GameObject* d = dragging_.get()) {
        if (auto* s = d->GetComponent<Slider>(); s && s->interactable) {
            Rect r = d->GetComponent<RectTransform>() ? d->GetComponent<RectTransform>()->screenRect() : Rect{};
            if (r.width > 0) s->SetValue(s->minValue + Mathf::Clamp01((p.x - r.x) / r.width) * (s->maxValue - s->minValue));
        }
        // the frame the pointer lets go reports no movement of its own; it must not halve a flick's speed
        if (auto* sr = d->GetComponent<ScrollRect>(); sr && !(up && p == lastPointer_)) sr->Drag(p - lastPointer_);
    }
    lastPointer_ = p;
    if (up) {
        if (GameObject* d = dragging_.get())
            if (auto* sr = d->GetComponent<ScrollRect>()) sr->EndDrag();
        pendingScroll_ = nullptr;
        GameObject* h = handlerOf(RaycastTop(p));
        GameObject* pr = pressed_.get();
        if (pr)
            if (auto* b = pr->GetComponent<Button>()) b->pressed_ = false;
        if (pr && pr == h) {
            if (auto* b = h->GetComponent<Button>()) b->Click();
            else if (auto* t = h->GetComponent<Toggle>(); t && t->interactable) t->Click();
        }
        pressed_ = nullptr;
        dragging_ = nullptr;
    }
}

}  // namespace engine
