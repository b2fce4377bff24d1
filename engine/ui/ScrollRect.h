#pragma once

#include "engine/core/Event.h"
#include "engine/scene/Component.h"
#include "engine/ui/Scrollbar.h"

namespace engine {

// Scrolls `content` inside its own rectangle; normalized positions are 0..1 (0 = bottom/left). At 1 the content's
// top edge sits on the view's top edge (at 0 its bottom on the view's bottom), whatever the content's pivot and
// anchors. A drag moves the content with the pointer; a released drag glides on and slows down (inertia), in
// unscaled time so that a paused game's menus scroll alike. The vertical scroll bar follows, and a value set on the
// bar (by code or a script) moves the content.
class ScrollRect : public Component {
    DV_COMPONENT(ScrollRect)
public:
    Ref<GameObject> content;
    bool horizontal = false, vertical = true;
    Ref<Scrollbar> verticalScrollbar;
    bool inertia = true;
    float decelerationRate = 0.135f;  // the share of its speed a glide keeps after one second
    Event<Vector2> onValueChanged;
    Vector2 normalizedPosition() const { return position_; }
    void SetNormalizedPosition(Vector2 p);
    // A drag by the pointer: BeginDrag, then Drag with each frame's movement in screen pixels, then EndDrag.
    void BeginDrag();
    void Drag(Vector2 delta);
    void EndDrag();
    bool dragging() const { return dragging_; }
    // Screen pixels a second the content moves with (while dragged) or glides at (after).
    Vector2 velocity() const { return velocity_; }
    void StopMovement() { velocity_ = {}; }

    void Update() override;
    void OnDisable() override;
    static void Reflect(Reflector<ScrollRect>& r);

private:
    void Layout();
    // How far the content can move, in screen pixels (at least 1).
    Vector2 Overflow() const;
    Vector2 position_{0, 1};
    Vector2 velocity_{};
    bool dragging_ = false;
};

}  // namespace engine
