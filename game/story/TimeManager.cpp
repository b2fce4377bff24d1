/*
 * Sets the engine's time scale to zero, which halts what advances by scaled time, such as Timer.
 */
#include "game/story/TimeManager.h"

#include "engine/scene/Engine.h"
#include "engine/scene/Reflection.h"

namespace game {

void TimeManager::timeStop() {
    engine::Time::SetTimeScale(0);
}

void TimeManager::Reflect(engine::Reflector<TimeManager>& r) {
    r.method("timeStop", &TimeManager::timeStop);
}

}  // namespace game
