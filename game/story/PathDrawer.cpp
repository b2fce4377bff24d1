/*
 * Adds a line renderer to its own object at start and lays the line's two points on two scene
 * objects. Update counts time and calls SetPoints once the interval is reached, so in between the
 * line can trail behind moving objects.
 */
#include "game/story/PathDrawer.h"

#include "engine/scene/Engine.h"
#include "engine/scene/Reflection.h"

namespace game {

void PathDrawer::Start() {
    auto* line = gameObject().AddComponent<engine::LineRenderer>();
    line->material = lineMaterial;
    line->startWidth = lineWidth;
    line->endWidth = lineWidth;
    line->SetPositionCount(2);
    lineRenderer = line;
    SetPoints();
}

void PathDrawer::SetPoints() {
    auto* line = lineRenderer.get();
    if (!line) return;
    // An end whose object is missing keeps the position it had.
    if (auto* s = startObject.get()) line->SetPosition(0, s->transform().position());
    if (auto* e = endObject.get()) line->SetPosition(1, e->transform().position());
}

void PathDrawer::Update() {
    timeSinceLastUpdate += engine::Time::deltaTime();
    if (timeSinceLastUpdate >= updateInterval) {
        SetPoints();
        // The overshoot is dropped: with a 0.1 s interval and 0.04 s frames, refreshes come 0.12 s
        // apart.
        timeSinceLastUpdate = 0;
    }
}

void PathDrawer::Reflect(engine::Reflector<PathDrawer>& r) {
    r.field("startObject", &PathDrawer::startObject)
        .field("endObject", &PathDrawer::endObject)
        .field("updateInterval", &PathDrawer::updateInterval)
        .field("lineWidth", &PathDrawer::lineWidth)
        .field("lineRenderer", &PathDrawer::lineRenderer)
        .field("timeSinceLastUpdate", &PathDrawer::timeSinceLastUpdate);
}

}  // namespace game
