#pragma once

#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"

namespace game {

// An arrow that always looks at its target.
class ArrowNavigation : public engine::Component {
    DV_COMPONENT(ArrowNavigation)
public:
    engine::Ref<engine::GameObject> Target;
    void Update() override;
    static void Reflect(engine::Reflector<ArrowNavigation>& r);
};

}  // namespace game
