/*
 * Keeps the guidance arrow, car button, camera and minimap in step with the story, and builds the
 * parts such a HUD is made of. StoryHud::Update reads the path's destination, the key and the car
 * each frame and pushes the result outwards; a press on the car button only asks the car to
 * change, and Update then shows the outcome. The free functions stand outside that loop: they
 * build buttons, the objective plate, the arrow and the floor plans, and measure contrast.
 */
#include "scenes/StoryHud.h"

#include <algorithm>
#include <cmath>

#include "engine/graphics/Material.h"
#include "engine/graphics/Mesh.h"
#include "engine/graphics/MeshRenderer.h"
#include "engine/graphics/Texture.h"
#include "engine/scene/Reflection.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/story/ArrowNavigation.h"
#include "game/story/GameManager.h"
#include "game/story/NavmeshPathDraw.h"
#include "packages/character/ThirdPersonCamera.h"
#include "packages/vehicle/VehicleEntry.h"

namespace scenes {

using engine::GameObject;
using engine::Vector2;
using engine::Vector3;

// The strings are separate from the member pointers: after a rename the compiler catches a stale
// pointer, but not a stale string.
void StoryHud::Reflect(engine::Reflector<StoryHud>& r) {
    r.field("manager", &StoryHud::manager)
        .field("path", &StoryHud::path)
        .field("arrow", &StoryHud::arrow)
        .field("car", &StoryHud::car)
        .field("carButton", &StoryHud::carButton)
        .field("player", &StoryHud::player)
        .field("camera", &StoryHud::camera)
        .field("minimap", &StoryHud::minimap)
        .method("carButtonFunc", &StoryHud::carButtonFunc);
}

// Nothing is remembered between frames, and a part whose reference is empty is skipped while the
// others go on.
void StoryHud::Update() {
    if (auto* a = arrow.get()) {
        auto* dest = path ? path->destination.get() : nullptr;
        a->Target = dest ? &dest->gameObject() : nullptr;
        // Shown only while there is a destination. Comparing first avoids a SetActive call on
        // frames where nothing changes.
        if (a->gameObject().activeSelf() != (dest != nullptr)) a->gameObject().SetActive(dest != nullptr);
    }
    auto* entry = car.get();
    const bool inside = entry && entry->inside();
    if (auto* button = carButton.get()) {
        const bool keyHeld = manager && manager->keyInHand;
        // Inside the car the button stays up whatever the key says, as it is the way out. Outside
        // it takes both the key and the player in range; without a manager the key counts as not
        // held.
        const bool show = inside || (keyHeld && entry && entry->playerInRange());
        if (button->activeSelf() != show) button->SetActive(show);
        if (auto* label = button->GetComponentInChildren<engine::Text>()) label->text = inside ? "Get out" : "Drive";
    }
    // `inside` can be true only when `entry` is set, so the dereference needs no test of its own.
    engine::Transform* followed = inside ? &entry->transform() : player.get();
    if (auto* cam = camera.get()) cam->target = followed;
    if (auto* map = minimap.get()) map->target = followed;
}

void StoryHud::carButtonFunc() {
    auto* entry = car.get();
    if (!entry) return;
    // Key and range are not tested here; Update shows the button outside the car only when both
    // hold. The result of TryEnter is not read either, as Update goes by inside().
    if (entry->inside())
        entry->Exit();
    else
        entry->TryEnter();
}

// ------------------------------------------------------------------------------------------------ buttons

engine::Button* HudButton(const std::string& name, engine::Transform& parent, const std::string& label,
                          UiKit::Icon icon, Vector2 anchor, Vector2 position, Vector2 size,
                          std::function<void()> onClick) {
    UiKit kit;
    auto* plate = kit.Box(name, parent, anchor, anchor, position, size, kHudPlate);
    auto* button = plate->gameObject().AddComponent<engine::Button>();
    kit.MakePressable(*button);
    // a square button: the icon above, the label under it
    const float side = std::min(size.x * 0.6f, size.y * 0.5f);
    // A 150 by 150 button gets an icon of min(90, 75) = 75, centred 15 + 37.5 = 52.5 below the
    // top, so it ends 90 down.
    kit.IconImage("Icon", plate->transform(), icon, {0.5f, 1}, {0.5f, 1}, {0, -size.y * 0.1f - side / 2}, {side, side},
                  kHudIconInk);
    // On that button the label is 51 high and centred 25.5 + 9 = 34.5 above the bottom, so its top
    // is at 60, just where the icon ends. Changing one of these factors can make the two overlap.
    const float labelHeight = size.y * 0.34f;
    auto* text = UiKit::Label("Label", plate->transform(), label, size.y >= 140 ? Palette::kBody : Palette::kCaption,
                              {0, 0}, {1, 0}, {0, labelHeight / 2 + size.y * 0.06f}, {-8, labelHeight}, kHudInk);
    text->raycastTarget = false;
    // An empty function adds no listener; the caller can still add one through the returned
    // button.
    if (onClick) button->onClick.AddListener(std::move(onClick));
    return button;
}

// Meant for one call per area: each further call adds another plate and icon and narrows the texts
// again.
void StyleObjectiveArea(GameObject& area, GameObject& texts) {
    constexpr float kIconRoom = 64;
    UiKit kit;
    auto* plate =
        kit.Box("ObjectivePlate", area.transform(), {0, 0}, {1, 1}, {0, 0}, {0, 0}, kHudPlate, UiSprites::Box::Flat);
    plate->raycastTarget = false;  // a drag that starts on it still turns the camera
    plate->transform().SetAsFirstSibling();
    kit.IconImage("ObjectiveIcon", area.transform(), UiKit::Icon::Star, {0, 0.5f}, {0, 0.5f}, {kIconRoom / 2 + 4, 0},
                  {40, 40}, kHudIconInk);
    if (auto* rt = texts.GetComponent<engine::RectTransform>()) {
        // With a centred pivot, moving 32 right and losing 64 of width shifts the left edge by 64
        // and leaves the right edge in place.
        rt->anchoredPosition.x += kIconRoom / 2;
        rt->sizeDelta.x -= kIconRoom;
    }
}

// The WCAG contrast ratio: black and white give 1.05 / 0.05 = 21, equal colours give 1, and the
// order of the arguments does not matter. Alpha is ignored, so a see-through colour has to be
// blended with its background first.
float ContrastRatio(engine::Color a, engine::Color b) {
    auto channel = [](float c) {
        c = engine::Mathf::Clamp01(c);
        // Undoes the sRGB curve, because the luminance weights below apply to linear light.
        return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f);
    };
    auto luminance = [&](engine::Color c) {
        return 0.2126f * channel(c.r) + 0.7152f * channel(c.g) + 0.0722f * channel(c.b);
    };
    const float la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05f) / (std::min(la, lb) + 0.05f);
}

// ------------------------------------------------------------------------------------------------ the arrow

game::ArrowNavigation* MakeGuidanceArrow(engine::Transform& parent) {
    // A flat arrowhead with a short shaft, pointing along +z, given some thickness so it reads from every side.
    const std::vector<Vector2> outline = {{-0.07f, -0.3f}, {-0.07f, 0.02f}, {-0.2f, 0.02f}, {0, 0.32f},
                                          {0.2f, 0.02f},   {0.07f, 0.02f},  {0.07f, -0.3f}};
    constexpr float kHalfThick = 0.04f;
    auto mesh = std::make_shared<engine::Mesh>();
    mesh->name = "GuidanceArrow";
    mesh->primitive = engine::PrimitiveType::Custom;
    // Each triangle gets three vertices of its own, so no normal is shared and the faces stay flat
    // with hard edges. The order of a, b and c decides which way the normal points.
    auto tri = [&](Vector3 a, Vector3 b, Vector3 c) {
        const Vector3 n = Vector3::Cross(b - a, c - a).normalized();
        for (const Vector3& p : {a, b, c}) {
            mesh->triangles.push_back(static_cast<uint32_t>(mesh->vertices.size()));
            mesh->vertices.push_back(p);
            mesh->normals.push_back(n);
            mesh->uv.push_back({0, 0});
        }
    };
    auto top = [&](Vector2 p) { return Vector3{p.x, kHalfThick, p.y}; };
    auto bottom = [&](Vector2 p) { return Vector3{p.x, -kHalfThick, p.y}; };
    // faces as convex pieces: the shaft and the head
    const int pieces[2][4] = {{0, 1, 5, 6}, {2, 3, 4, -1}};
    // The outline is concave where head and shaft meet, so a single fan over all seven points
    // would spill outside it. Each piece is fanned from its first point: {0, 1, 5, 6} gives 0-1-5
    // and 0-5-6, while -1 marks a piece of three points.
    for (const auto& piece : pieces) {
        const int n = piece[3] < 0 ? 3 : 4;
        for (int k = 1; k + 1 < n; ++k) {
            const Vector2 a = outline[piece[0]], b = outline[piece[k]], c = outline[piece[k + 1]];
            tri(top(a), top(b), top(c));
            // The swapped order turns the underside's normal down, where the top's points up.
            tri(bottom(a), bottom(c), bottom(b));
        }
    }
    // The modulo joins the last point back to the first, so the rim closes: seven edges, two
    // triangles each.
    for (size_t i = 0; i < outline.size(); ++i) {
        const Vector2 a = outline[i], b = outline[(i + 1) % outline.size()];
        tri(bottom(a), top(a), top(b));
        tri(bottom(a), top(b), bottom(b));
    }
    mesh->RecalculateBounds();
    mesh->Apply();

    auto* go = GameObject::Create("GuidanceArrow", &parent);
    go->transform().SetLocalPosition({0, 2.35f, 0});
    auto* renderer = go->AddComponent<engine::MeshRenderer>();
    renderer->mesh = mesh;
    auto material = engine::Material::Create("guidance_arrow", {1.0f, 0.77f, 0.1f, 1});
    material->emission = {0.9f, 0.55f, 0.05f, 1};  // bright in a dim room too
    material->doubleSided = true;
    renderer->SetMaterial(material);
    renderer->castShadows = false;
    // No target is set here; StoryHud::Update supplies it once the arrow is in its field.
    return go->AddComponent<game::ArrowNavigation>();
}

// ------------------------------------------------------------------------------------------------ the minimap

engine::Color32 MinimapRoomColour(const HouseLayout::Room& room) {
    if (room.name == "Garden") return {92, 150, 70, 255};
    // light, distinct tints, chosen by the room's name so that a room keeps its colour between runs
    static const engine::Color32 kTints[] = {{236, 214, 170, 255}, {196, 220, 236, 255}, {230, 196, 206, 255},
                                             {206, 230, 190, 255}, {226, 226, 236, 255}, {240, 200, 160, 255},
                                             {214, 200, 236, 255}};
    // FNV-1a over the name's bytes, relying on 32-bit wraparound. The unsigned cast keeps bytes
    // above 127 from being sign-extended, which would make the tint depend on the platform's char.
    // With seven tints, two rooms can share one.
    uint32_t h = 2166136261u;
    for (char c : room.name) h = (h ^ static_cast<unsigned char>(c)) * 16777619u;
    return kTints[h % (sizeof(kTints) / sizeof(kTints[0]))];
}

std::vector<packages::minimap::MinimapFloor> MinimapFloorPlans(const HouseLayout& layout, float pixelsPerMetre) {
    std::vector<packages::minimap::MinimapFloor> floors;
    // Written as a negation so that a NaN scale is refused along with zero and negative ones.
    if (layout.rooms.empty() || !(pixelsPerMetre > 0)) return floors;
    float x0 = 1e9f, z0 = 1e9f, x1 = -1e9f, z1 = -1e9f;
    int storeys = 0;
    for (const auto& r : layout.rooms) {
        x0 = std::min(x0, r.min.x);
        z0 = std::min(z0, r.min.y);
        x1 = std::max(x1, r.max.x);
        z1 = std::max(z1, r.max.y);
        storeys = std::max(storeys, r.storey + 1);
    }
    // One area with a metre of margin serves all storeys, so their plans line up. Rooms spanning x
    // 0 to 10 give a width of 12, or 96 pixels at 8 pixels a metre.
    const engine::Rect area{x0 - 1, z0 - 1, x1 - x0 + 2, z1 - z0 + 2};
    const int w = std::max(1, static_cast<int>(std::ceil(area.width * pixelsPerMetre)));
    const int h = std::max(1, static_cast<int>(std::ceil(area.height * pixelsPerMetre)));
    const engine::Color32 outside{22, 28, 40, 230}, wall{40, 36, 34, 255};
    // A storey without rooms still gets a plan, so a plan's index is its storey.
    for (int storey = 0; storey < storeys; ++storey) {
        auto tex = engine::Texture::Create(w, h, outside);
        tex->name = "minimap_floor" + std::to_string(storey);
        for (const auto& r : layout.rooms) {
            if (r.storey != storey) continue;
            // In that example a room from x 0 to 4 covers pixels 8 to 39 and its neighbour starts
            // at 40. Edges off the pixel grid round outwards, so neighbours may overlap there and
            // the later room is drawn on top.
            const int px0 = static_cast<int>(std::floor((r.min.x - area.x) * pixelsPerMetre));
            const int px1 = static_cast<int>(std::ceil((r.max.x - area.x) * pixelsPerMetre)) - 1;
            const int py0 = static_cast<int>(std::floor((r.min.y - area.y) * pixelsPerMetre));
            const int py1 = static_cast<int>(std::ceil((r.max.y - area.y) * pixelsPerMetre)) - 1;
            const engine::Color32 fill = MinimapRoomColour(r);
            const bool open = r.name == "Garden";  // no walls around the garden
            for (int y = py0; y <= py1; ++y)
                for (int x = px0; x <= px1; ++x) {
                    // The wall is one pixel wide inside each room's own bounds, so two touching
                    // rooms show a line of two.
                    const bool edge = x <= px0 || x >= px1 || y <= py0 || y >= py1;
                    tex->SetPixel32(x, y, edge && !open ? wall : fill);
                }
        }
        // Storeys count as 3 high, so the upper plans start at 2.5, 5.5 and so on.
        packages::minimap::MinimapFloor f;
        // an upper storey counts from a little below its floor: the top of the stairs is already upstairs
        f.fromHeight = storey == 0 ? 0.0f : storey * 3.0f - 0.5f;
        f.plan = engine::Sprite::Create(tex, {0, 0, static_cast<float>(w), static_cast<float>(h)});
        f.area = area;
        floors.push_back(f);
    }
    return floors;
}

}  // namespace scenes
