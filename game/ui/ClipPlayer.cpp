#include "game/ui/ClipPlayer.h"

#include <algorithm>

#include "engine/scene/Engine.h"

namespace game {

void ClipPlayer::Update() {
    if (!clip) return;
    time = std::min(time + engine::Time::deltaTime(), std::max(clip->length, time));
}

}  // namespace game
