/*
 * Replays a cutscene by switching its director object off and on again, and logs a fixed line for
 * checking that a signal arrives.
 */
#include "game/story/TimelineTesting.h"

#include "engine/core/Debug.h"
#include "engine/scene/Reflection.h"

namespace game {

// With no director set it warns and changes nothing. Otherwise the director ends up active,
// whatever state it was in before.
void TimelineTesting::timelinePlay() {
    auto* director = PD.get();
    if (!director) {
        engine::Debug::LogWarning("TimelineTesting: no director to play");
        return;
    }
    // Re-showing restarts the director's cutscene.
    director->SetActive(false);
    director->SetActive(true);
}

void TimelineTesting::debugMessage() {
    engine::Debug::Log("Signal working");
}

void TimelineTesting::Reflect(engine::Reflector<TimelineTesting>& r) {
    r.field("TAS", &TimelineTesting::TAS)
        .field("PD", &TimelineTesting::PD)
        .method("timelinePlay", &TimelineTesting::timelinePlay)
        .method("debugMessage", &TimelineTesting::debugMessage);
}

}  // namespace game
