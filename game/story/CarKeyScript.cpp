/*
 * Sets keyInHand on the level manager whenever the key's object is enabled; without a manager it
 * only warns.
 */
#include "game/story/CarKeyScript.h"

#include "engine/core/Debug.h"
#include "engine/scene/Engine.h"
#include "engine/scene/Reflection.h"
#include "game/story/GameManager.h"

namespace game {

void CarKeyScript::OnEnable() {
    if (auto* gm = GameManager::Instance())
        gm->keyInHand = true;
    else
        engine::Debug::LogWarning("CarKeyScript: no level manager to hand the key to");
}

}  // namespace game
