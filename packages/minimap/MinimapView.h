#pragma once

#include <memory>
#include <vector>

#include "engine/core/Color.h"
#include "engine/core/Rect.h"
#include "engine/graphics/Sprite.h"
#include "engine/scene/Engine.h"
#include "packages/minimap/MinimapMarker.h"

namespace engine {
class Image;
class Shape;
}  // namespace engine

namespace packages::minimap {

// One icon as the minimap draws it: offset from the view's centre in map units, rotated with the target's yaw.
struct MinimapIcon {
    engine::Ref<MinimapMarker> marker;
    engine::Vector2 mapPosition{};
    bool clamped = false;  // outside the range, pinned to the map's edge
};

// One storey's floor plan as seen from above: its picture and the ground it covers (x and z in metres: `area.x`,
// `area.y` the smallest x and z, width along x, height along z). It is the one shown while the target stands at
// `fromHeight` or higher, up to the next storey's.
struct MinimapFloor {
    float fromHeight = 0;
    std::shared_ptr<engine::Sprite> plan;
    engine::Rect area;
};

// The minimap: a top-down window of `range` metres around its centre, which is the target (the player) or, when
// `followTarget` is off, the fixed `centre` (x, z), so that a whole storey stays in view. Map units are the canvas
// units of the view's own rectangle, +x right and +z up. When the view is on a UI element it draws itself there
// each frame: the current storey's plan (only while the map does not turn with the target), the icons of active
// markers (those on other storeys dimmed) and the target as an arrow pointing where it faces.
class MinimapView : public engine::Component {
    DV_COMPONENT(MinimapView)
public:
    engine::Ref<engine::Transform> target;
    float range = 20.0f;       // metres from the centre to the map's edge
    float mapRadius = 100.0f;  // map units (pixels) from the centre to the edge
    bool rotateWithTarget = true;
    bool followTarget = true;
    engine::Vector2 centre{};          // x, z: the middle of the map when it does not follow the target
    std::vector<MinimapFloor> floors;  // lowest first
    float iconSize = 18.0f;            // map units
    engine::Color playerColor{1.0f, 0.85f, 0.1f, 1};

    // Markers on active objects whose icon is shown, in scene order.
    std::vector<MinimapIcon> Icons() const;
    // Where a world point shows on the map, from the map's centre, in map units (not clamped to the edge).
    engine::Vector2 WorldToMap(engine::Vector3 p) const;
    // The storey a height belongs to: an index into `floors`, or -1 when there are none.
    int FloorAt(float height) const;
    // The storey of the target (the first when there is no target).
    int CurrentFloor() const;

    void LateUpdate() override;
    static void Reflect(engine::Reflector<MinimapView>& r);

private:
    engine::Vector3 MapCentre() const;
    float MapYaw() const;
    void Paint();
    engine::Ref<engine::Image> plan_;
    engine::Ref<engine::Shape> player_;
    std::vector<engine::Ref<engine::Image>> icons_;
};

}  // namespace packages::minimap
