#pragma once

#include "engine/scene/Component.h"

namespace game {

// Freezes the game time from a scene event; the level manager resumes it.
class TimeManager : public engine::Component {
    DV_COMPONENT(TimeManager)
public:
    void timeStop();
    static void Reflect(engine::Reflector<TimeManager>& r);
};

}  // namespace game
