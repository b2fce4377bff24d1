#include "game/story/Platform.h"

#include "engine/scene/GameObject.h"

namespace game::platform {

void SetBodyFrozen(engine::GameObject*, bool) {}
void SetAnimFlag(engine::GameObject*, const std::string&, bool) {}
bool AnimFlag(engine::GameObject*, const std::string&) { return false; }
void SetAnimatorBool(engine::Animator*, const std::string&, bool) {}
int NameToLayer(const std::string& name) { return name == "Grocery" ? 8 : -1; }
bool HideMarkerIcon(engine::GameObject*, bool) { return false; }
std::vector<engine::GameObject*> ActiveMarkerObjects() { return {}; }
bool Raycast(engine::Vector3, engine::Vector3, float, int, bool, RayHit&) { return false; }
int DefaultRaycastLayers() { return ~(1 << 2); }
std::vector<engine::Vector3> CalculatePath(engine::Vector3, engine::Vector3) { return {}; }

}  // namespace game::platform
