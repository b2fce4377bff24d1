#pragma once
#include <vector>

#include "engine/scene/Engine.h"
#include "engine/ui/ScrollRect.h"

namespace engine {

class Graphic;
class ScrollRect;
class TextField;

// The UI layer: finds what the pointer is over, presses and clicks buttons, drags sliders and scroll views.
// It runs right after the frame's input, so that game code in Update already sees this frame's clicks.
// Every finger is a pointer of its own, and the mouse one more: each press stays with the element it began on
// until its own finger lifts, so a button can be tapped while another finger holds a slider or the stick.
class EventSystem : public Subsystem {
public:
    // Created and registered on the current engine on first use.
    static EventSystem& Get();
    // "Is the pointer (or the given touch) over a UI element?"
    static bool IsPointerOverGameObject(int pointerId = -1);
    // The top-most raycast target under a screen point, or null.
    static Graphic* RaycastTop(Vector2 screenPoint);

    void OnInput() override;
    // The text field that has the keyboard, if any; the keyboard's text and editing keys go to it.
    TextField* focusedField() const;
    // Whether a text field has the keyboard (game shortcuts on letter keys should stand aside).
    static bool IsEditingText();
    // Gives the keyboard to `field` (the one before loses it); null with `only` set takes it from that one only.
    void SetFocused(TextField* field, TextField* only = nullptr);
    // Screen pixels a press may move and still be a tap.
    static constexpr float kDragThreshold = 12.0f;
    // The pointer id the mouse goes by (fingers have ids from 0 up).
    static constexpr int kMousePointer = -1;

private:
    struct Pointer {
        int id = kMousePointer;
        Ref<GameObject> pressed;
        Ref<GameObject> dragging;
        Ref<ScrollRect> pendingScroll;  // the view a press on one of its buttons would drag
        Vector2 last{}, down{};
    };
    // One pointer's frame: where it is, whether it went down or came up (or was called off) this frame.
    void Route(Pointer& ptr, Vector2 p, bool down, bool up, bool canceled);
    Pointer* Find(int id);
    // Whether another pointer than `except` still holds this object pressed.
    bool HeldByOther(const GameObject* go, const Pointer* except) const;
    // The focused field's share of the frame: its typed text and editing keys, and the screen keyboard's request.
    void Edit();
    std::vector<Pointer> pointers_;
    Ref<TextField> focused_;
};

}  // namespace engine
