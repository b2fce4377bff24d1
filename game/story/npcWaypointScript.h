#pragma once

#include "engine/scene/Component.h"

namespace game {

// A waypoint mark for walking characters; the radius only sizes its mark in the editor views.
class npcWaypointScript : public engine::Component {
    DV_COMPONENT(npcWaypointScript)
public:
    float gizmoRadius = 0.3f;
    static void Reflect(engine::Reflector<npcWaypointScript>& r);
};

}  // namespace game
