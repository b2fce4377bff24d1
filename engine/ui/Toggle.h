/*
 * An on/off state that reports its changes through an event.
 */
#pragma once

#include "engine/core/Event.h"
#include "engine/scene/Component.h"

namespace engine {

class Toggle : public Component {
    DV_COMPONENT(Toggle)
public:
    bool interactable = true;
    Event<bool> onValueChanged;
    bool isOn() const { return isOn_; }
    void SetIsOn(bool on);
    void SetIsOnWithoutNotify(bool on) { isOn_ = on; }
    // Goes through SetIsOn, so a click reaches the listeners just as a change from code does.
    void Click() { SetIsOn(!isOn_); }

    static void Reflect(Reflector<Toggle>& r);

private:
    bool isOn_ = false;
};

}  // namespace engine
