#pragma once

#include "engine/scene/Component.h"
#include "game/story/NavmeshPathDraw.h"

namespace game {

// Keyboard test keys for the path drawer: S stops, A draws, X picks the destination again.
class DrawAndStopInputs : public engine::Component {
    DV_COMPONENT(DrawAndStopInputs)
public:
    engine::Ref<NavmeshPathDraw> navmeshDraw;
    void Update() override;
    static void Reflect(engine::Reflector<DrawAndStopInputs>& r);
};

}  // namespace game
