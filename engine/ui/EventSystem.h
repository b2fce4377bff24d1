#pragma once
#include "engine/scene/Engine.h"
#include "engine/ui/Slider.h"

namespace engine {

class Graphic;
class ScrollRect;

// The UI layer: finds what the pointer is over, presses and clicks buttons, drags sliders and scroll views.
// It runs right after the frame's input, so that game code in Update already sees this frame's clicks.
class EventSystem : public Subsystem {
public:
    // Created and registered on the current engine on first use.
    static EventSystem& Get();
    // "Is the pointer (or the given touch) over a UI element?"
    static bool IsPointerOverGameObject(int pointerId = -1);
    // The top-most raycast target under a screen point, or null.
    static Graphic* RaycastTop(Vector2 screenPoint);

    void OnInput() override;
    // Screen pixels a press may move and still be a tap.
    static constexpr float kDragThreshold = 12.0f;

private:
    Ref<GameObject> pressed_;
    Ref<GameObject> dragging_;
    Ref<ScrollRect> pendingScroll_;  // the view a press on one of its buttons would drag
    Vector2 lastPointer_{}, downPointer_{};
};

}  // namespace engine
