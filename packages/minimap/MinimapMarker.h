#pragma once

#include <string>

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

}  // namespace packages::minimap
