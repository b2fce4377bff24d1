/*
 * Turns world positions into map positions and paints the map as child UI objects. WorldToMap is
 * the one conversion, built on MapCentre and MapYaw, and the plan, the icons and the player's
 * arrow are all placed through it, so they stay in line. LateUpdate calls Paint, which makes its
 * parts when first needed, keeps them in plan_, icons_ and player_, and afterwards only moves,
 * recolours or hides them.
 */
#include "packages/minimap/MinimapView.h"

#include <cmath>

#include "engine/scene/Reflection.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Shape.h"
#include "packages/minimap/MinimapMarker.h"

namespace packages::minimap {

using namespace engine;

namespace {

RectTransform* Place(GameObject& go, Vector2 at, Vector2 size) {
    auto* rt = go.GetComponent<RectTransform>();
    if (!rt) rt = go.AddComponent<RectTransform>();
    // Anchored at the parent's middle, because WorldToMap measures from the map's centre.
    rt->SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
    rt->anchoredPosition = at;
    rt->sizeDelta = size;
    return rt;
}

}  // namespace

void MinimapView::Reflect(Reflector<MinimapView>& r) {
    r.field("target", &MinimapView::target)
        .field("range", &MinimapView::range)
        .field("mapRadius", &MinimapView::mapRadius)
        .field("rotateWithTarget", &MinimapView::rotateWithTarget)
        .field("followTarget", &MinimapView::followTarget)
        .field("centre", &MinimapView::centre)
        .field("iconSize", &MinimapView::iconSize);
}

Vector3 MinimapView::MapCentre() const {
    // centre.y holds a world z; the height can be 0 because WorldToMap ignores it.
    if (!followTarget) return {centre.x, 0, centre.y};
    return target ? target->position() : transform().position();
}

float MinimapView::MapYaw() const {
    return target && rotateWithTarget ? target->eulerAngles().y : 0.0f;
}

Vector2 MinimapView::WorldToMap(Vector3 p) const {
    const Vector3 d = p - MapCentre();
    const float scale = range > 0 ? mapRadius / range : 0.0f;
    // turning the map with the player keeps "ahead" at the top
    const float yaw = MapYaw(), c = std::cos(-yaw * Mathf::Deg2Rad), s = std::sin(-yaw * Mathf::Deg2Rad);
    // With range 20 and mapRadius 100 the scale is 5: at yaw 90 a point 4 m along +x lands at (0,
    // 20). A range of 0 or less puts every point at the centre.
    return Vector2{(d.x * c + d.z * s) * scale, (-d.x * s + d.z * c) * scale};
}

int MinimapView::FloorAt(float height) const {
    int found = floors.empty() ? -1 : 0;
    // The last storey that starts at or below the height wins, which is why floors must run lowest
    // first. With storeys from 0 and 3, a height of 3.1 gives 1, and a height below the first
    // still gives 0.
    for (size_t i = 0; i < floors.size(); ++i)
        if (height >= floors[i].fromHeight) found = static_cast<int>(i);
    return found;
}

int MinimapView::CurrentFloor() const {
    // a little above the feet, so standing on the top step already counts as upstairs
    return FloorAt(target ? target->position().y + 0.3f : 0.0f);
}

std::vector<MinimapIcon> MinimapView::Icons() const {
    std::vector<MinimapIcon> out;
    for (auto* m : FindObjectsOfType<MinimapMarker>()) {
        if (!m->iconShown) continue;
        MinimapIcon icon;
        icon.marker = m;
        icon.mapPosition = WorldToMap(m->transform().position());
        float len = std::sqrt(icon.mapPosition.x * icon.mapPosition.x + icon.mapPosition.y * icon.mapPosition.y);
        if (len > mapRadius && len > 0) {
            icon.mapPosition = Vector2{icon.mapPosition.x * mapRadius / len, icon.mapPosition.y * mapRadius / len};
            icon.clamped = true;
        }
        out.push_back(icon);
    }
    return out;
}

void MinimapView::LateUpdate() {
    // Without a RectTransform nothing is painted, but Icons and WorldToMap still answer.
    if (GetComponent<RectTransform>()) Paint();
}

void MinimapView::Paint() {
    // the parts are made on first use, under the view's own element
    if (!plan_) {
        auto* go = GameObject::Create("MinimapPlan", &transform());
        Place(*go, {}, {0, 0});
        plan_ = go->AddComponent<Image>();
        plan_->raycastTarget = false;
    }
    const int floor = CurrentFloor();
    const MinimapFloor* f = floor >= 0 ? &floors[static_cast<size_t>(floor)] : nullptr;
    // The plan is placed but never turned, so it would not match the icons on a turning map.
    const bool showPlan = f && f->plan && !rotateWithTarget;
    plan_->gameObject().SetActive(showPlan);
    if (showPlan) {
        const Rect a = f->area;
        // The middle of the covered ground: an area from x -5 with width 20 is centred on x 5.
        const Vector2 mid = WorldToMap({a.x + a.width / 2, 0, a.y + a.height / 2});
        const float scale = range > 0 ? mapRadius / range : 0.0f;
        Place(plan_->gameObject(), mid, {a.width * scale, a.height * scale});
        plan_->sprite = f->plan;
    }

    const auto icons = Icons();
    // The pool only grows; when fewer markers show, the loop below hides the spare images and
    // keeps them for later.
    while (icons_.size() < icons.size()) {
        auto* go = GameObject::Create("MinimapIcon", &transform());
        Place(*go, {}, {iconSize, iconSize});
        auto* img = go->AddComponent<Image>();
        img->raycastTarget = false;
        icons_.push_back(img);
    }
    for (size_t i = 0; i < icons_.size(); ++i) {
        Image* img = icons_[i].get();
        if (!img) continue;
        const bool used = i < icons.size();
        img->gameObject().SetActive(used);
        if (!used) continue;
        Place(img->gameObject(), icons[i].mapPosition, {iconSize, iconSize});
        // The marker's height gets the same 0.3 lift as the target's in CurrentFloor, so both
        // change storey at the same step. With no floors both are -1 and nothing is dimmed.
        Color c = icons[i].marker ? icons[i].marker->iconColor : Color::white();
        // a destination on another storey shows faintly, so the player knows to take the stairs
        if (icons[i].marker && FloorAt(icons[i].marker->transform().position().y + 0.3f) != floor) c.a *= 0.45f;
        img->color = c;
        img->sprite = nullptr;
    }

    // the player last, over everything: an arrowhead along its facing
    if (!player_) {
        auto* go = GameObject::Create("MinimapPlayer", &transform());
        Place(*go, {}, {iconSize * 1.2f, iconSize * 1.2f});
        auto* s = go->AddComponent<Shape>();
        s->raycastTarget = false;
        // Two halves share the edge from the tip to the notch at (0.5, 0.3), which makes the
        // hollow back of the arrowhead.
        s->AddTriangle({0.5f, 1.0f}, {0.92f, 0.05f}, {0.5f, 0.3f});
        s->AddTriangle({0.5f, 1.0f}, {0.5f, 0.3f}, {0.08f, 0.05f});
        player_ = s;
    }
    // Repeated on each paint, since icons made after the arrow would otherwise come later among
    // the children and cover it.
    player_->transform().SetAsLastSibling();
    const Vector3 at = target ? target->position() : MapCentre();
    Place(player_->gameObject(), WorldToMap(at), {iconSize * 1.2f, iconSize * 1.2f});
    player_->color = playerColor;
    // On a turning map the facing is already up, so the arrow turns only when the map does not.
    player_->rotation = target && !rotateWithTarget ? target->eulerAngles().y : 0.0f;
}

}  // namespace packages::minimap
