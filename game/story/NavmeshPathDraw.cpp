#include "game/story/NavmeshPathDraw.h"

#include "engine/core/Debug.h"
#include "engine/input/Input.h"
#include "engine/scene/Engine.h"
#include "game/story/GameManager.h"
#include "game/story/Platform.h"
#include "engine/scene/Reflection.h"

namespace game {

void NavmeshPathDraw::Awake() {
    lr = GetComponent<engine::LineRenderer>();
    path = NavPathResult{};
    if (auto* line = lr.get()) {
        line->useWorldSpace = true;
        if (!line->material) line->material = engine::Material::Load("material/path_mat");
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
    platform::RayHit hit;
    if (platform::Raycast(p, engine::Vector3::down(), -1.0f, groundLayers, true, hit) && hit.object)
        return {p.x, hit.object->transform().position().y, p.z};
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
    if (auto* line = lr.get()) line->SetPositions(corners);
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

void PathDrawer::Start() {
    auto* line = gameObject().AddComponent<engine::LineRenderer>();
    line->material = lineMaterial;
    line->startWidth = lineWidth;
    line->endWidth = lineWidth;
    line->SetPositionCount(2);
    lineRenderer = line;
    SetPoints();
}

void PathDrawer::SetPoints() {
    auto* line = lineRenderer.get();
    if (!line) return;
    if (auto* s = startObject.get()) line->SetPosition(0, s->transform().position());
    if (auto* e = endObject.get()) line->SetPosition(1, e->transform().position());
}

void PathDrawer::Update() {
    timeSinceLastUpdate += engine::Time::deltaTime();
    if (timeSinceLastUpdate >= updateInterval) {
        SetPoints();
        timeSinceLastUpdate = 0;
    }
}

void ArrowNavigation::Update() {
    if (auto* t = Target.get()) transform().LookAt(t->transform().position());
}

void moveObstacle::Update() {
    transform().Rotate(engine::Vector3{0, speed * engine::Time::deltaTime(), 0});
}

void DrawAndStopInputs::Update() {
    auto* draw = navmeshDraw.get();
    if (!draw) return;
    if (engine::Input::GetKeyDown(engine::KeyCode::S)) draw->Stop();
    if (engine::Input::GetKeyDown(engine::KeyCode::A)) draw->Draw();
    if (engine::Input::GetKeyDown(engine::KeyCode::X)) draw->findDestinationFunc();
}

}  // namespace game

namespace game {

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

void PathDrawer::Reflect(engine::Reflector<PathDrawer>& r) {
    r.field("startObject", &PathDrawer::startObject)
        .field("endObject", &PathDrawer::endObject)
        .field("updateInterval", &PathDrawer::updateInterval)
        .field("lineWidth", &PathDrawer::lineWidth)
        .field("lineRenderer", &PathDrawer::lineRenderer)
        .field("timeSinceLastUpdate", &PathDrawer::timeSinceLastUpdate);
}

void ArrowNavigation::Reflect(engine::Reflector<ArrowNavigation>& r) { r.field("Target", &ArrowNavigation::Target); }

void moveObstacle::Reflect(engine::Reflector<moveObstacle>& r) { r.field("speed", &moveObstacle::speed); }

void npcWaypointScript::Reflect(engine::Reflector<npcWaypointScript>& r) {
    r.field("gizmoRadius", &npcWaypointScript::gizmoRadius);
}

void DrawAndStopInputs::Reflect(engine::Reflector<DrawAndStopInputs>& r) {
    r.field("navmeshDraw", &DrawAndStopInputs::navmeshDraw);
}

}  // namespace game
