#pragma once

#include <vector>

#include "engine/graphics/LineRenderer.h"
#include "engine/scene/Component.h"

namespace game {

// The result of one path query over the navigation mesh.
struct NavPathResult {
    std::vector<engine::Vector3> corners;
};

// Draws the walkable path from the player to the current objective (the one active minimap marker) as a line,
// redrawn ten times a second, and turns the player toward it on request.
class NavmeshPathDraw : public engine::Component {
    DV_COMPONENT(NavmeshPathDraw)
public:
    engine::Ref<engine::Transform> destination;
    bool recalculatePath = true;
    float recalculationTime = 0.1f;
    int groundLayers = 0;  // layer mask of the floors the path's ends snap to
    NavPathResult path;
    engine::Ref<engine::LineRenderer> lr;
    float time = 0;
    std::vector<engine::Vector3> corners;

    void Awake() override;
    void Start() override;
    void Update() override;

    void findDestinationFunc();
    void Draw();
    void lookFunction();
    void Stop();
    bool stopped() const { return stopped_; }

    static void Reflect(engine::Reflector<NavmeshPathDraw>& r);

    // How the drawn line sits on the floor: a point at most every kLineStep metres along the path, kLineLift above
    // the floor found under it.
    static constexpr float kLineStep = 0.25f;
    static constexpr float kLineLift = 0.1f;
    // Metres a second the dashes run toward the goal.
    static constexpr float kDashSpeed = 1.2f;
    // The points the line is drawn through for a path with these corners: it starts and ends at the path's ends and
    // passes every corner, but follows the floor in between, so it climbs stairs step by step instead of cutting
    // through them.
    std::vector<engine::Vector3> FloorLine(const std::vector<engine::Vector3>& pathCorners) const;

private:
    engine::Vector3 SnapToGround(engine::Vector3 p) const;
    float FloorHeightBelow(engine::Vector3 p, float fallback) const;
    bool stopped_ = false;
};

}  // namespace game
