#pragma once
#include "engine/core/Event.h"
#include "engine/scene/Component.h"

namespace engine {

// Raises onClick when the pointer goes down and up over it (or Click is called) while it is interactable.
class Button : public Component {
    DV_COMPONENT(Button)
public:
    Event<> onClick;
    bool interactable = true;
    bool pressed() const { return pressed_; }
    // A click from code, the automation driver or the UI layer.
    void Click();

    static void Reflect(Reflector<Button>& r);

private:
    friend class EventSystem;
    bool pressed_ = false;
};

}  // namespace engine
