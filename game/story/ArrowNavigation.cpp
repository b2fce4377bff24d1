/*
 * Turns the arrow towards the target's current position each frame; without a target it keeps its
 * last rotation.
 */
#include "game/story/ArrowNavigation.h"

#include "engine/scene/Engine.h"
#include "engine/scene/Reflection.h"

namespace game {

void ArrowNavigation::Update() {
    if (auto* t = Target.get()) transform().LookAt(t->transform().position());
}

void ArrowNavigation::Reflect(engine::Reflector<ArrowNavigation>& r) {
    r.field("Target", &ArrowNavigation::Target);
}

}  // namespace game
