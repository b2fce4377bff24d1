#pragma once

#include <string>

#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"

namespace game {

// Starts a prepared cutscene: the director object plays its timeline when it is shown.
class TimelineTesting : public engine::Component {
    DV_COMPONENT(TimelineTesting)
public:
    std::string TAS;                     // name of the timeline; no behaviour
    engine::Ref<engine::GameObject> PD;  // the director
    void timelinePlay();
    void debugMessage();
    static void Reflect(engine::Reflector<TimelineTesting>& r);
};

}  // namespace game
