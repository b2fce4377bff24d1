#include "game/story/NavmeshPathDraw.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Debug.h"
#include "engine/scene/Engine.h"
#include "engine/scene/Reflection.h"
#include "game/story/GameManager.h"
#include "game/story/Platform.h"

namespace game {

namespace {

// Metres of floor one dash and its gap cover.
constexpr float kDashPeriod = 0.7f;

// The path's material: bright dashes with a dark rim, so the line reads on pale tiles and dark wood alike. Made
// once; a scene that styled the named material itself keeps its own look.
std::shared_ptr<engine::Material> PathMaterial() {
    auto m = engine::Material::Load("material/path_mat");
    if (m->mainTexture) return m;
    constexpr int kW = 32, kH = 8;
    auto tex = engine::Texture::Create(kW, kH);
    tex->name = "path_dash";
    tex->wrapMode = engine::WrapMode::Repeat;
    const engine::Color32 fill{255, 196, 24, 255}, rim{70, 30, 0, 255}, gap{0, 0, 0, 0};
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            const bool dash = x < kW * 5 / 8;  // a dash and a shorter gap
            const bool edge = y == 0 || y == kH - 1 || x == 0 || x == kW * 5 / 8 - 1;
            tex->SetPixel32(x, y, !dash ? gap : edge ? rim : fill);
        }
    m->mainTexture = tex;
    m->alphaMode = engine::AlphaMode::Blend;
    return m;
}

}  // namespace

void NavmeshPathDraw::Awake() {
    lr = GetComponent<engine::LineRenderer>();
    path = NavPathResult{};
    if (auto* line = lr.get()) {
        line->useWorldSpace = true;
        if (!line->material) {
            line->material = PathMaterial();
            line->textureScale = 1.0f / kDashPeriod;
        }
    } else {
        engine::Debug::LogWarning("NavmeshPathDraw: no line on " + gameObject().name + "; the path is not drawn");
    }
    Draw();
}

void NavmeshPathDraw::Start() {
    findDestinationFunc();
    Draw();
}

void NavmeshPathDraw::Update() {
    // The dashes run toward the goal, in scaled time: they stand still while the game is paused.
    if (auto* line = lr.get(); line && line->material) {
        auto& offset = line->material->mainTextureOffset.x;
        offset = engine::Mathf::Repeat(offset - kDashSpeed * line->textureScale * engine::Time::deltaTime(), 1.0f);
    }
    if (!recalculatePath) return;
    if (!stopped_) time += engine::Time::deltaTime();
    if (time >= recalculationTime && !stopped_) {
        time = 0;
        Draw();
    }
}

void NavmeshPathDraw::findDestinationFunc() {
    // Level content keeps one marker active at a time; should there be more, the last one enumerated leads.
    for (auto* go : platform::ActiveMarkerObjects()) destination = &go->transform();
    Draw();
}

engine::Vector3 NavmeshPathDraw::SnapToGround(engine::Vector3 p) const {
    // The floor's own surface, found from a little above the point so that a mark standing on the floor finds
    // that floor. (The floor object's origin would do for a flat scene of single floors; the house's storeys
    // share one origin at ground level, which would send every path upstairs to the room below.)
    constexpr float kAbove = 0.3f;
    platform::RayHit hit;
    if (platform::Raycast(p + engine::Vector3::up() * kAbove, engine::Vector3::down(), -1.0f, groundLayers, true,
                          hit) &&
        hit.object)
        return {p.x, hit.point.y, p.z};
    return p;
}

void NavmeshPathDraw::Draw() {
    auto* dest = destination.get();
    if (!dest) return;
    stopped_ = false;
    const engine::Vector3 end = SnapToGround(dest->position());
    const engine::Vector3 start = SnapToGround(transform().position());
    path.corners = platform::CalculatePath(start, end);
    corners = path.corners;
    if (auto* line = lr.get()) line->SetPositions(FloorLine(corners));
}

float NavmeshPathDraw::FloorHeightBelow(engine::Vector3 p, float fallback) const {
    // From a little above the path, so a point that the mesh's smoothing put inside a step still finds its top.
    constexpr float kProbe = 0.5f, kReach = 1.5f;
    platform::RayHit hit;
    if (platform::Raycast(p + engine::Vector3::up() * kProbe, engine::Vector3::down(), kReach, groundLayers, false,
                          hit))
        return hit.point.y;
    return fallback;
}

std::vector<engine::Vector3> NavmeshPathDraw::FloorLine(const std::vector<engine::Vector3>& pathCorners) const {
    std::vector<engine::Vector3> samples;
    if (pathCorners.size() < 2) return pathCorners;
    for (size_t i = 1; i < pathCorners.size(); ++i) {
        const engine::Vector3 a = pathCorners[i - 1], b = pathCorners[i];
        const float run = std::hypot(b.x - a.x, b.z - a.z);
        const int n = std::max(1, static_cast<int>(std::ceil(run / kLineStep)));
        for (int k = 0; k < n; ++k) samples.push_back(engine::Vector3::Lerp(a, b, static_cast<float>(k) / n));
    }
    samples.push_back(pathCorners.back());
    std::vector<float> floor(samples.size());
    for (size_t i = 0; i < samples.size(); ++i) floor[i] = FloorHeightBelow(samples[i], samples[i].y);
    // Each point takes the highest floor of its neighbours too: between two points at most one step edge rises
    // (points are closer than a step is deep), and a segment whose ends are both at or above it clears it.
    std::vector<engine::Vector3> out(samples.size());
    for (size_t i = 0; i < samples.size(); ++i) {
        float y = floor[i];
        if (i > 0) y = std::max(y, floor[i - 1]);
        if (i + 1 < samples.size()) y = std::max(y, floor[i + 1]);
        out[i] = {samples[i].x, y + kLineLift, samples[i].z};
    }
    return out;
}

void NavmeshPathDraw::lookFunction() {
    auto* gm = GameManager::Instance();
    auto* player = gm ? gm->Player.get() : nullptr;
    if (!player) {
        engine::Debug::LogWarning("NavmeshPathDraw: no player to turn toward the path");
        return;
    }
    if (corners.size() < 4) return;
    auto& t = player->transform();
    const engine::Vector3 c = corners[3];
    t.LookAt(engine::Vector3{c.x, t.position().y, c.z});
}

void NavmeshPathDraw::Stop() {
    stopped_ = true;
    if (auto* line = lr.get()) line->SetPositionCount(0);
}

void NavmeshPathDraw::Reflect(engine::Reflector<NavmeshPathDraw>& r) {
    r.field("destination", &NavmeshPathDraw::destination)
        .field("recalculatePath", &NavmeshPathDraw::recalculatePath)
        .field("recalculationTime", &NavmeshPathDraw::recalculationTime)
        .field("groundLayers", &NavmeshPathDraw::groundLayers)
        .field("lr", &NavmeshPathDraw::lr)
        .field("time", &NavmeshPathDraw::time)
        .field("corners", &NavmeshPathDraw::corners)
        .method("findDestinationFunc", &NavmeshPathDraw::findDestinationFunc)
        .method("Draw", &NavmeshPathDraw::Draw)
        .method("lookFunction", &NavmeshPathDraw::lookFunction)
        .method("Stop", &NavmeshPathDraw::Stop);
}

}  // namespace game
