#pragma once
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"

namespace game {

// A lock button: remembers the number it was pressed with and opens its offer panel.
class LockScript : public engine::Component {
    DV_COMPONENT(LockScript)
public:
    int lockNumber = 0;
    engine::Ref<engine::GameObject> watchAdPanel;

    void buttonClick(int num);

    static void Reflect(engine::Reflector<LockScript>& r);
};

}  // namespace game
