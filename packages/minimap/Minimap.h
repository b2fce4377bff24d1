#pragma once
#include <string>
#include <vector>

#include "engine/core/Color.h"
#include "engine/scene/Engine.h"

namespace packages::minimap {

// Marks an object for the minimap. The icon can be hidden while the marker stays (a finished objective).
class MinimapMarker : public engine::Component {
    DV_COMPONENT(MinimapMarker)
public:
    bool iconShown = true;
    std::string iconName = "marker";
    engine::Color iconColor = engine::Color::white();

    void ShowIcon(bool show) { iconShown = show; }
    static void Reflect(engine::Reflector<MinimapMarker>& r);
};

// One icon as the minimap draws it: offset from the view's centre in map units, rotated with the target's yaw.
struct MinimapIcon {
    engine::Ref<MinimapMarker> marker;
    engine::Vector2 mapPosition{};
    bool clamped = false;  // outside the range, pinned to the map's edge
};

// The minimap: a top-down window of `range` metres around `target` (the player).
class MinimapView : public engine::Component {
    DV_COMPONENT(MinimapView)
public:
    engine::Ref<engine::Transform> target;
    float range = 20.0f;        // metres from the centre to the map's edge
    float mapRadius = 100.0f;   // map units (pixels) from the centre to the edge
    bool rotateWithTarget = true;

    // Markers on active objects whose icon is shown, in scene order.
    std::vector<MinimapIcon> Icons() const;
    static void Reflect(engine::Reflector<MinimapView>& r);
};

}  // namespace packages::minimap
