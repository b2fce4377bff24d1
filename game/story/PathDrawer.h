/*
 * Declares a component that keeps two end objects, the line's look and the timer between
 * refreshes.
 */
#pragma once

#include <memory>

#include "engine/graphics/LineRenderer.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"

namespace game {

// A straight line between two objects, refreshed every updateInterval seconds.
class PathDrawer : public engine::Component {
    DV_COMPONENT(PathDrawer)
public:
    engine::Ref<engine::GameObject> startObject, endObject;
    // At zero the timer test passes on every frame.
    float updateInterval = 0.1f;
    // Read once in Start, for both ends; a later change does not reach the line.
    float lineWidth = 0.1f;
    std::shared_ptr<engine::Material> lineMaterial;
    engine::Ref<engine::LineRenderer> lineRenderer;
    float timeSinceLastUpdate = 0;

    void Start() override;
    void Update() override;

    static void Reflect(engine::Reflector<PathDrawer>& r);

private:
    void SetPoints();
};

}  // namespace game
