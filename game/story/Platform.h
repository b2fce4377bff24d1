#pragma once
#include <string>
#include <vector>

#include "engine/core/Quaternion.h"
#include "engine/core/Vector3.h"

namespace engine {
class GameObject;
class Animator;
}  // namespace engine

// What the story components ask of physics, navigation, animation and the minimap, in one place.
namespace game::platform {

// Freezing switches the player's physics body to kinematic (moved only by code and animation).
void SetBodyFrozen(engine::GameObject* player, bool frozen);
// Raises or clears a boolean flag of the player's animator (on the player or below it).
void SetAnimFlag(engine::GameObject* player, const std::string& flag, bool on);
bool AnimFlag(engine::GameObject* player, const std::string& flag);
void SetAnimatorBool(engine::Animator* animator, const std::string& flag, bool on);
// Layer index of a named layer; -1 when no layer has that name.
int NameToLayer(const std::string& name);

// Hides the minimap icon of the marker on `go` or, when searchAncestors, on its nearest ancestor that has one.
// Returns whether a marker was found.
bool HideMarkerIcon(engine::GameObject* go, bool searchAncestors);
// Objects carrying a minimap marker, in the scene's enumeration order, active ones only.
std::vector<engine::GameObject*> ActiveMarkerObjects();

struct RayHit {
    engine::GameObject* object = nullptr;
    engine::Vector3 point{};
    engine::Vector3 normal{0, 1, 0};
    float distance = 0;
};
// maxDistance < 0: unlimited.
bool Raycast(engine::Vector3 origin, engine::Vector3 direction, float maxDistance, int layerMask, bool includeTriggers,
             RayHit& hit);
// The default ray layers (every layer but "Ignore Raycast").
int DefaultRaycastLayers();

// Corner points of a path over the navigation mesh; empty when there is none.
std::vector<engine::Vector3> CalculatePath(engine::Vector3 start, engine::Vector3 end);

}  // namespace game::platform
