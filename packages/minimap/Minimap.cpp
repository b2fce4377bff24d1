/*
 * Registers the marker and the view for reflection and works out where shown markers sit on a
 * round map. Icons takes each offset from the centre on the ground plane, turns it by the target's
 * yaw, scales metres to map units and pulls what lies too far out back to the rim.
 */
#include "packages/minimap/Minimap.h"

#include "engine/scene/Reflection.h"

#include <cmath>

namespace packages::minimap {

using namespace engine;

void MinimapMarker::Reflect(Reflector<MinimapMarker>& r) {
    r.field("iconShown", &MinimapMarker::iconShown)
        .field("iconName", &MinimapMarker::iconName)
        .field("iconColor", &MinimapMarker::iconColor)
        .method("ShowIcon", &MinimapMarker::ShowIcon);
}

void MinimapView::Reflect(Reflector<MinimapView>& r) {
    r.field("target", &MinimapView::target)
        .field("range", &MinimapView::range)
        .field("mapRadius", &MinimapView::mapRadius)
        .field("rotateWithTarget", &MinimapView::rotateWithTarget);
}

std::vector<MinimapIcon> MinimapView::Icons() const {
    std::vector<MinimapIcon> out;
    Vector3 centre = target ? target->position() : transform().position();
    float yaw = target && rotateWithTarget ? target->eulerAngles().y : 0.0f;
    float scale = range > 0 ? mapRadius / range : 0.0f;
    // turning the map with the player keeps "ahead" at the top
    float c = std::cos(-yaw * Mathf::Deg2Rad), s = std::sin(-yaw * Mathf::Deg2Rad);
    for (auto* m : FindObjectsOfType<MinimapMarker>()) {
        if (!m->iconShown) continue;
        Vector3 d = m->transform().position() - centre;
        // With yaw 90, c is 0 and s is -1, so a marker 4 m along +x gives (0, 4), straight up.
        Vector2 p{d.x * c + d.z * s, -d.x * s + d.z * c};
        MinimapIcon icon;
        icon.marker = m;
        icon.mapPosition = Vector2{p.x * scale, p.y * scale};
        float len = std::sqrt(icon.mapPosition.x * icon.mapPosition.x + icon.mapPosition.y * icon.mapPosition.y);
        if (len > mapRadius && len > 0) {
            // One factor for both parts keeps the direction: with mapRadius 100, (120, 160) has
            // length 200 and becomes (60, 80).
            icon.mapPosition = Vector2{icon.mapPosition.x * mapRadius / len, icon.mapPosition.y * mapRadius / len};
            icon.clamped = true;
        }
        out.push_back(icon);
    }
    return out;
}

}  // namespace packages::minimap
