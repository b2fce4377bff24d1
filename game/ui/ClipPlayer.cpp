/*
 * Advances a clip's play time by the frame time and holds it at the end.
 */
#include "game/ui/ClipPlayer.h"

#include <algorithm>

#include "engine/scene/Engine.h"
#include "engine/scene/Reflection.h"

namespace game {

void ClipPlayer::Update() {
    if (!clip) return;
    // A time already past the clip's length stays where it is.
    time = std::min(time + engine::Time::deltaTime(), std::max(clip->length, time));
}

}  // namespace game

namespace game {

void ClipPlayer::Reflect(engine::Reflector<ClipPlayer>& r) {
    r.field("time", &ClipPlayer::time);
}

}  // namespace game
