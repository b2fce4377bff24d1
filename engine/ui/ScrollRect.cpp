/*
 * Turns a normalized scroll position into the content's anchoredPosition, and pointer movement
 * into changes of that position. Dragging, gliding and the scroll bar all go through
 * SetNormalizedPosition, which clamps, lays the content out and then tells the bar and the
 * listeners. While dragging, Drag also measures a speed, which Update uses up as a glide after
 * EndDrag.
 */
#include "engine/ui/ScrollRect.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Mathf.h"
#include "engine/scene/Engine.h"
#include "engine/scene/Reflection.h"
#include "engine/ui/RectTransform.h"

namespace engine {

void ScrollRect::SetNormalizedPosition(Vector2 p) {
    p = {Mathf::Clamp01(p.x), Mathf::Clamp01(p.y)};
    const bool changed = p != position_;
    position_ = p;
    // Runs even for an unchanged position, since the sizes of the view or content may have
    // changed.
    Layout();
    if (!changed) return;
    // The bar has to follow at once: Update would otherwise take its old value for an outside
    // change and undo the move.
    if (Scrollbar* sb = verticalScrollbar.get()) sb->SetValue(position_.y);
    onValueChanged.Invoke(position_);
}

void ScrollRect::Layout() {
    GameObject* c = content.get();
    auto* crt = c ? c->GetComponent<RectTransform>() : nullptr;
    auto* vrt = GetComponent<RectTransform>();
    if (!crt || !vrt) return;
    // In the view's own units: where the content's pivot lands for anchoredPosition 0, and where its edges must be.
    const Rect view = vrt->rect(), cont = crt->rect();
    // Where the anchors put the pivot along one axis: anchors 0 and 1 with pivot 0.5 give the
    // middle of the view.
    auto anchorPivot = [&](int axis) {
        const float lo = axis ? crt->anchorMin.y : crt->anchorMin.x, hi = axis ? crt->anchorMax.y : crt->anchorMax.x;
        const float pv = axis ? crt->pivot.y : crt->pivot.x;
        return axis ? view.y + (lo + (hi - lo) * pv) * view.height : view.x + (lo + (hi - lo) * pv) * view.width;
    };
    if (vertical) {
        const float overflow = std::max(0.0f, cont.height - view.height);
        // With a view 400 high and content 1000 high, overflow is 600: position 1 puts the tops
        // level, position 0 lifts the content by 600 so the bottoms meet. Shorter content has
        // overflow 0 and stays at the top.
        const float top = view.yMax() + (1.0f - position_.y) * overflow;
        crt->anchoredPosition.y = top - (1.0f - crt->pivot.y) * cont.height - anchorPivot(1);
    }
    if (horizontal) {
        const float overflow = std::max(0.0f, cont.width - view.width);
        const float left = view.x - position_.x * overflow;
        crt->anchoredPosition.x = left + crt->pivot.x * cont.width - anchorPivot(0);
    }
}

Vector2 ScrollRect::Overflow() const {
    auto* vrt = GetComponent<RectTransform>();
    GameObject* c = content.get();
    auto* crt = c ? c->GetComponent<RectTransform>() : nullptr;
    if (!vrt || !crt) return {1, 1};
    const Rect view = vrt->rect(), cont = crt->rect();
    // canvas units to screen pixels, as the pointer moves in pixels
    const Rect screen = vrt->screenRect();
    const float sx = view.width > 0 ? screen.width / view.width : 1.0f;
    const float sy = view.height > 0 ? screen.height / view.height : 1.0f;
    // Drag and Update divide by this, so the floor of 1 keeps content that fits from causing a
    // division by zero.
    return {std::max(1.0f, (cont.width - view.width) * sx), std::max(1.0f, (cont.height - view.height) * sy)};
}

void ScrollRect::BeginDrag() {
    dragging_ = true;
    velocity_ = {};
}

void ScrollRect::Drag(Vector2 delta) {
    if (!content.get() || !GetComponent<RectTransform>()) return;
    const Vector2 overflow = Overflow();
    Vector2 p = position_;
    // Moving up 60 pixels over an overflow of 600 lowers the position by 0.1, which raises the
    // content by the same 60 pixels.
    if (vertical) p.y -= delta.y / overflow.y;
    if (horizontal) p.x -= delta.x / overflow.x;
    SetNormalizedPosition(p);
    if (dragging_) {
        // the speed of the last few frames, so that a flick keeps its pace and a finger held still stops it
        const float dt = Engine::current().unscaledDeltaTime();
        if (dt > 0) {
            const Vector2 now{horizontal ? delta.x / dt : 0.0f, vertical ? delta.y / dt : 0.0f};
            // Each frame moves halfway to the new speed: from rest, a steady 800 gives 400, 600,
            // 700.
            velocity_ = velocity_ + (now - velocity_) * 0.5f;
        }
    }
}

void ScrollRect::EndDrag() {
    dragging_ = false;
    if (!inertia) velocity_ = {};
}

void ScrollRect::Update() {
    // a value put on the scroll bar by something else (an auto-scroll) moves the content
    if (Scrollbar* sb = verticalScrollbar.get(); sb && vertical && sb->value() != position_.y)
        SetNormalizedPosition({position_.x, sb->value()});
    const float dt = Engine::current().unscaledDeltaTime();
    if (dragging_ || dt <= 0 || (velocity_.x == 0 && velocity_.y == 0)) {
        Layout();
        return;
    }
    const Vector2 before = position_;
    const Vector2 overflow = Overflow();
    Vector2 p = position_;
    p.y -= velocity_.y * dt / overflow.y;
    p.x -= velocity_.x * dt / overflow.x;
    SetNormalizedPosition(p);
    // an edge stops the glide along its axis
    if (position_.y == before.y || position_.y <= 0 || position_.y >= 1) velocity_.y = 0;
    if (position_.x == before.x || position_.x <= 0 || position_.x >= 1) velocity_.x = 0;
    // Raising the rate to the power of dt makes the slowdown independent of the frame rate: two
    // half-second steps lose as much speed as one whole second.
    const float keep = std::pow(Mathf::Clamp01(decelerationRate), dt);
    velocity_ = velocity_ * keep;
    // Scaling alone would only creep towards zero, so a glide below one pixel a second is ended.
    if (std::abs(velocity_.x) < 1.0f) velocity_.x = 0;
    if (std::abs(velocity_.y) < 1.0f) velocity_.y = 0;
}

// Clears the drag and the glide, so neither resumes when the view is enabled again.
void ScrollRect::OnDisable() {
    dragging_ = false;
    velocity_ = {};
}

void ScrollRect::Reflect(Reflector<ScrollRect>& r) {
    r.field("content", &ScrollRect::content).field("normalizedPosition", &ScrollRect::position_);
}

}  // namespace engine
