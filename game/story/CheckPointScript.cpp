/*
 * Raises the wired event whenever an object tagged Player enters; other colliders are ignored.
 */
#include "game/story/CheckPointScript.h"

#include "engine/physics/Collider.h"
#include "engine/scene/Reflection.h"

namespace game {

void CheckPointScript::OnTriggerEnter(engine::Collider& other) {
    Entered(other.gameObject());
}

void CheckPointScript::Entered(engine::GameObject& other) {
    if (other.tag == "Player") UE.Invoke();
}

}  // namespace game
