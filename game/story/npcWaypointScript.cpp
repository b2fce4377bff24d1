/*
 * Registers the mark's radius for reflection under its field name; nothing runs per frame.
 */
#include "game/story/npcWaypointScript.h"

#include "engine/scene/Engine.h"
#include "engine/scene/Reflection.h"

namespace game {

void npcWaypointScript::Reflect(engine::Reflector<npcWaypointScript>& r) {
    r.field("gizmoRadius", &npcWaypointScript::gizmoRadius);
}

}  // namespace game
