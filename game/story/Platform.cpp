#include "game/story/Platform.h"

#include "engine/physics/LayerMask.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/GameObject.h"

namespace game::platform {

void SetBodyFrozen(engine::GameObject* player, bool frozen) {
    if (!player) return;
    if (auto* body = player->GetComponent<engine::Rigidbody>()) body->isKinematic = frozen;
}
void SetAnimFlag(engine::GameObject*, const std::string&, bool) {}
bool AnimFlag(engine::GameObject*, const std::string&) { return false; }
void SetAnimatorBool(engine::Animator*, const std::string&, bool) {}
int NameToLayer(const std::string& name) { return engine::LayerMask::NameToLayer(name); }
bool HideMarkerIcon(engine::GameObject*, bool) { return false; }
std::vector<engine::GameObject*> ActiveMarkerObjects() { return {}; }
bool Raycast(engine::Vector3 origin, engine::Vector3 direction, float maxDistance, int layerMask,
             bool includeTriggers, RayHit& hit) {
    engine::RaycastHit h;
    const float length = maxDistance < 0 ? engine::Physics::kMaxRayLength : maxDistance;
    if (!engine::Physics::Raycast(origin, direction, length, layerMask, includeTriggers, h) || !h.collider)
        return false;
    hit.object = &h.collider->gameObject();
    hit.point = h.point;
    hit.normal = h.normal;
    hit.distance = h.distance;
    return true;
}
int DefaultRaycastLayers() { return engine::Physics::DefaultRaycastLayers; }
std::vector<engine::Vector3> CalculatePath(engine::Vector3, engine::Vector3) { return {}; }

}  // namespace game::platform
