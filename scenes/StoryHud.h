#pragma once
// The story level's guidance and buttons around the level manager: the arrow over the player, the minimap's
// floor plans, the hand, door and car buttons with their icons, and the camera that follows the player or the car.
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Color.h"
#include "engine/scene/Engine.h"
#include "packages/minimap/MinimapView.h"
#include "scenes/House.h"
#include "scenes/ui/Palette.h"
#include "scenes/ui/UiKit.h"

namespace engine {
class Button;
}
namespace game {
class GameManager;
class NavmeshPathDraw;
class ArrowNavigation;
}  // namespace game
namespace packages::vehicle {
class VehicleEntry;
}
namespace packages::character {
class ThirdPersonCamera;
}

namespace scenes {

// Per frame: points the arrow at the path's destination, offers the car button beside the car while the key is
// held (and "Get out" inside), and moves the camera and the minimap onto the car while the player drives.
class StoryHud : public engine::Component {
    DV_COMPONENT(StoryHud)
public:
    engine::Ref<game::GameManager> manager;
    engine::Ref<game::NavmeshPathDraw> path;
    engine::Ref<game::ArrowNavigation> arrow;
    engine::Ref<packages::vehicle::VehicleEntry> car;
    engine::Ref<engine::GameObject> carButton;
    engine::Ref<engine::Transform> player;
    engine::Ref<packages::character::ThirdPersonCamera> camera;
    engine::Ref<packages::minimap::MinimapView> minimap;

    void Update() override;
    // The car button: in when outside, out when inside.
    void carButtonFunc();
    static void Reflect(engine::Reflector<StoryHud>& r);
};

// The look of every in-level button: a dark plate, a light icon and a light label below it.
inline constexpr engine::Color kHudPlate = Palette::kBar;
inline constexpr engine::Color kHudInk = Palette::kPaper;
inline constexpr engine::Color kHudIconInk = Palette::kHighlight;

// A HUD button made with the UI kit's parts: a plate with the icon in its upper part and the label under it.
// `onClick` may be empty.
engine::Button* HudButton(const std::string& name, engine::Transform& parent, const std::string& label,
                          UiKit::Icon icon, engine::Vector2 anchor, engine::Vector2 position, engine::Vector2 size,
                          std::function<void()> onClick);

// The objective area: a dark plate behind the texts and the objective icon at its left; `texts` (the parent of
// every level's objective texts, stretched over the area) moves right to make room for the icon.
void StyleObjectiveArea(engine::GameObject& area, engine::GameObject& texts);

// The arrow that floats over the player and points at the next objective, as a child of `parent` (the path's
// object, so that it shows and hides with the path).
game::ArrowNavigation* MakeGuidanceArrow(engine::Transform& parent);

// The minimap's floor plans of the house, one per storey (the ground floor with the garden), drawn from the
// rooms of the layout at `pixelsPerMetre`; every storey's plan covers the same ground.
std::vector<packages::minimap::MinimapFloor> MinimapFloorPlans(const HouseLayout& layout, float pixelsPerMetre = 8);
// The colour a room has on the minimap's plan.
engine::Color32 MinimapRoomColour(const HouseLayout::Room& room);

// W3C contrast ratio of two colours (their alpha ignored), 1 to 21.
float ContrastRatio(engine::Color a, engine::Color b);

}  // namespace scenes
