#include "engine/ui/EventSystem.h"

#include <functional>

#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Slider.h"
#include "engine/ui/TextField.h"
#include "engine/ui/Toggle.h"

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
        // A scroll view shows its list only within itself, so the rest of the list (scrolled over the buttons
        // around it, say) must not catch the pointer either.
        if (auto* sr = g.GetComponent<ScrollRect>(); sr && sr->enabled())
            if (auto* rt = g.GetComponent<RectTransform>(); rt && !rt->screenRect().Contains(p)) return;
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

namespace {

// The nearest object up the tree that reacts to the pointer.
GameObject* HandlerOf(Graphic* g) {
    for (Transform* t = g ? &g->transform() : nullptr; t; t = t->parent()) {
        GameObject& go = t->gameObject();
        if (go.GetComponent<Button>() || go.GetComponent<Toggle>() || go.GetComponent<Slider>() ||
            go.GetComponent<ScrollRect>() || go.GetComponent<TextField>())
            return &go;
    }
    return nullptr;
}

ScrollRect* ScrollOf(GameObject* h) {
    for (Transform* t = h ? &h->transform() : nullptr; t; t = t->parent())
        if (auto* sr = t->gameObject().GetComponent<ScrollRect>(); sr && sr->isActiveAndEnabled()) return sr;
    return nullptr;
}

}  // namespace

TextField* EventSystem::focusedField() const {
    TextField* f = focused_.get();
    return f && f->focused() ? f : nullptr;
}

bool EventSystem::IsEditingText() {
    if (!Engine::hasCurrent()) return false;
    auto* s = Engine::current().GetSubsystem<EventSystem>();
    return s && s->focusedField();
}

void EventSystem::SetFocused(TextField* field, TextField* only) {
    TextField* was = focused_.get();
    if (!field && only && was != only) return;
    if (was == field) return;
    focused_ = field;
    if (was) was->Blur();
}

void EventSystem::Edit() {
    auto& in = Engine::current().input();
    TextField* f = focusedField();
    if (f && !f->isActiveAndEnabled()) {
        f->Blur();
        f = nullptr;
    }
    if (f) {
        // editing keys before the frame's typed text: a frame rarely holds both, and a key that ends the editing
        // (Enter) leaves the rest of the frame's keys to the game
        for (const KeyPress& k : in.keyPresses()) {
            if (focusedField() != f) break;
            f->HandleKey(k);
        }
        if (focusedField() == f && !in.typedText().empty()) f->Insert(in.typedText());
        f->Refresh();
    }
    f = focusedField();
    in.textInputWanted = f != nullptr;
    if (f)
        if (auto* rt = f->GetComponent<RectTransform>()) in.textInputRect = rt->screenRect();
}

EventSystem::Pointer* EventSystem::Find(int id) {
    for (auto& p : pointers_)
        if (p.id == id) return &p;
    return nullptr;
}

bool EventSystem::HeldByOther(const GameObject* go, const Pointer* except) const {
    for (const auto& p : pointers_)
        if (&p != except && p.pressed.get() == go) return true;
    return false;
}

void EventSystem::OnInput() {
    auto& in = Engine::current().input();
    // A phone reports its fingers as a mouse too: the mouse starts a press only while no finger is down, and a
    // press it already holds is seen through to its release.
    {
        const Vector2 p{in.mousePosition().x, in.mousePosition().y};
        const bool down = in.GetMouseButtonDown(0) && in.touchCount() == 0;
        Pointer* m = Find(kMousePointer);
        if (down && !m) {
            pointers_.push_back({});
            m = &pointers_.back();
        }
        if (m) Route(*m, p, down, in.GetMouseButtonUp(0) || !in.GetMouseButton(0), false);
    }
    for (const Touch& t : in.touches()) {
        const bool down = t.phase == TouchPhase::Began;
        Pointer* f = Find(t.fingerId);
        if (down && !f) {
            pointers_.push_back({});
            f = &pointers_.back();
            f->id = t.fingerId;
        }
        if (f)
            Route(*f, t.position, down, t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled,
                  t.phase == TouchPhase::Canceled);
    }
    // A finger the input no longer lists has gone without an end (focus lost): let go of what it held, no click.
    for (auto& p : pointers_) {
        if (p.id == kMousePointer) continue;
        bool listed = false;
        for (const Touch& t : in.touches()) listed = listed || t.fingerId == p.id;
        if (!listed) Route(p, p.last, false, true, true);
    }
    std::erase_if(pointers_, [](const Pointer& p) { return !p.pressed && !p.dragging && !p.pendingScroll; });
    Edit();
}

void EventSystem::Route(Pointer& ptr, Vector2 p, bool down, bool up, bool canceled) {
    if (down) {
        GameObject* h = HandlerOf(RaycastTop(p));
        ptr.pressed = h;
        ptr.dragging = h;
        ptr.last = p;
        ptr.down = p;
        ptr.pendingScroll = nullptr;
        // a press anywhere but on the field being edited ends its editing; a press on a field starts it
        TextField* field = h ? h->GetComponent<TextField>() : nullptr;
        if (field && !field->interactable) field = nullptr;
        if (TextField* f = focusedField(); f && f != field) f->Blur();
        if (field) {
            const auto& in = Engine::current().input();
            const bool extend = field->focused() && (in.GetKey(KeyCode::LeftShift) || in.GetKey(KeyCode::RightShift));
            field->Focus();
            field->PointerDown(p, extend);
        }
        if (h) {
            if (auto* b = h->GetComponent<Button>()) b->pressed_ = true;
            if (auto* sr = h->GetComponent<ScrollRect>())
                sr->BeginDrag();
            else if (!h->GetComponent<Slider>())
                ptr.pendingScroll = ScrollOf(h);
        }
    }
    // A press on a button inside a scroll view that moves further than a tap becomes a drag of the view, and the
    // button is not clicked when the pointer comes up.
    if (ScrollRect* sr = ptr.pendingScroll.get(); sr && (p - ptr.down).magnitude() > kDragThreshold) {
        if (GameObject* pr = ptr.pressed.get())
            if (auto* b = pr->GetComponent<Button>(); b && !HeldByOther(pr, &ptr)) b->pressed_ = false;
        ptr.pressed = nullptr;
        ptr.pendingScroll = nullptr;
        ptr.dragging = &sr->gameObject();
        sr->BeginDrag();
        ptr.last = ptr.down;
    }
    if (GameObject* d = ptr.dragging.get()) {
        if (auto* f = d->GetComponent<TextField>(); f && f->focused() && !down && !canceled) f->PointerDrag(p);
        if (auto* s = d->GetComponent<Slider>(); s && s->interactable && !canceled) {
            Rect r = d->GetComponent<RectTransform>() ? d->GetComponent<RectTransform>()->screenRect() : Rect{};
            if (r.width > 0)
                s->SetValue(s->minValue + Mathf::Clamp01((p.x - r.x) / r.width) * (s->maxValue - s->minValue));
        }
        // the frame the pointer lets go reports no movement of its own; it must not halve a flick's speed
        if (auto* sr = d->GetComponent<ScrollRect>(); sr && !(up && p == ptr.last)) sr->Drag(p - ptr.last);
    }
    ptr.last = p;
    if (up) {
        if (GameObject* d = ptr.dragging.get())
            if (auto* sr = d->GetComponent<ScrollRect>()) sr->EndDrag();
        ptr.pendingScroll = nullptr;
        GameObject* pr = ptr.pressed.get();
        ptr.pressed = nullptr;
        ptr.dragging = nullptr;
        if (pr)
            if (auto* b = pr->GetComponent<Button>(); b && !HeldByOther(pr, &ptr)) b->pressed_ = false;
        if (pr && !canceled && pr == HandlerOf(RaycastTop(p))) {
            if (auto* b = pr->GetComponent<Button>())
                b->Click();
            else if (auto* t = pr->GetComponent<Toggle>(); t && t->interactable)
                t->Click();
        }
    }
}

}  // namespace engine
