/*
 * Wraps engine and minimap calls in free functions, so story components need not touch those types
 * themselves. Missing objects or components are tolerated: setters do nothing and queries return
 * false. No state is kept between calls.
 */
#include "game/story/Platform.h"

#include "engine/animation/Animator.h"
#include "engine/navigation/NavMesh.h"
#include "engine/physics/LayerMask.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/GameObject.h"
#include "packages/minimap/MinimapMarker.h"

namespace game::platform {

void SetBodyFrozen(engine::GameObject* player, bool frozen) {
    if (!player) return;
    // Looks on the player object itself, not below it, unlike AnimatorOf.
    if (auto* body = player->GetComponent<engine::Rigidbody>()) body->isKinematic = frozen;
}
namespace {
engine::Animator* AnimatorOf(engine::GameObject* go) {
    if (!go) return nullptr;
    // An animator on the object itself wins over one further down.
    if (auto* a = go->GetComponent<engine::Animator>()) return a;
    return go->GetComponentInChildren<engine::Animator>(true);
}
}  // namespace

void SetAnimFlag(engine::GameObject* player, const std::string& flag, bool on) {
    // An empty name means there is no flag to set.
    if (flag.empty()) return;
    if (auto* a = AnimatorOf(player)) a->SetBool(flag, on);
}
bool AnimFlag(engine::GameObject* player, const std::string& flag) {
    auto* a = AnimatorOf(player);
    // False means either that the flag is down or that no animator was found.
    return a && a->GetBool(flag);
}
void SetAnimatorBool(engine::Animator* animator, const std::string& flag, bool on) {
    if (animator) animator->SetBool(flag, on);
}
int NameToLayer(const std::string& name) {
    return engine::LayerMask::NameToLayer(name);
}
bool HideMarkerIcon(engine::GameObject* go, bool searchAncestors) {
    if (!go) return false;
    auto* marker = searchAncestors ? go->GetComponentInParent<packages::minimap::MinimapMarker>()
                                   : go->GetComponent<packages::minimap::MinimapMarker>();
    if (!marker) return false;
    marker->ShowIcon(false);
    return true;
}
std::vector<engine::GameObject*> ActiveMarkerObjects() {
    std::vector<engine::GameObject*> out;
    for (auto* m : engine::FindObjectsOfType<packages::minimap::MinimapMarker>())
        if (m->gameObject().activeInHierarchy()) out.push_back(&m->gameObject());
    return out;
}
bool Raycast(engine::Vector3 origin, engine::Vector3 direction, float maxDistance, int layerMask, bool includeTriggers,
             RayHit& hit) {
    engine::RaycastHit h;
    // Zero is passed on as a length of zero; just negative values are replaced.
    const float length = maxDistance < 0 ? engine::Physics::kMaxRayLength : maxDistance;
    // On a miss `hit` is left unwritten, so a caller that reuses one must reset it first.
    if (!engine::Physics::Raycast(origin, direction, length, layerMask, includeTriggers, h) || !h.collider)
        return false;
    // This is the object holding the collider, which may be a child of the one with the behaviour;
    // callers climb the parents when they need that.
    hit.object = &h.collider->gameObject();
    hit.point = h.point;
    hit.normal = h.normal;
    hit.distance = h.distance;
    return true;
}
int DefaultRaycastLayers() {
    return engine::Physics::DefaultRaycastLayers;
}
std::vector<engine::Vector3> CalculatePath(engine::Vector3 start, engine::Vector3 end) {
    engine::NavMeshPath path;
    // AllAreas keeps every area type open to the route.
    engine::NavMesh::CalculatePath(start, end, engine::NavMesh::AllAreas, path);
    return path.corners;
}

}  // namespace game::platform
