/*
 * Turns its object by speed times the frame's delta time, so the turn rate does not depend on
 * frame rate.
 */
#include "game/story/moveObstacle.h"

#include "engine/scene/Engine.h"
#include "engine/scene/Reflection.h"

namespace game {

void moveObstacle::Update() {
    transform().Rotate(engine::Vector3{0, speed * engine::Time::deltaTime(), 0});
}

void moveObstacle::Reflect(engine::Reflector<moveObstacle>& r) {
    r.field("speed", &moveObstacle::speed);
}

}  // namespace game
