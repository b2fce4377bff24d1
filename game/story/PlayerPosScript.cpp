/*
 * Moves the player, found through the level manager, onto a mark object, setting position and
 * rotation in one call.
 */
#include "game/story/PlayerPosScript.h"

#include "engine/core/Debug.h"
#include "engine/scene/Reflection.h"
#include "game/story/GameManager.h"

namespace game {

void PlayerPosScript::SetPosAndRot() {
    auto* gm = GameManager::Instance();
    auto* player = gm ? gm->Player.get() : nullptr;
    auto* mark = playerPos.get();
    // A missing level manager also leaves player null, so this one test covers all three absences
    // before anything moves.
    if (!player || !mark) {
        engine::Debug::LogWarning("PlayerPosScript: the player or its mark is missing; nothing moves");
        return;
    }
    player->transform().SetPositionAndRotation(mark->transform().position(), mark->transform().rotation());
}

void PlayerPosScript::Reflect(engine::Reflector<PlayerPosScript>& r) {
    r.field("playerPos", &PlayerPosScript::playerPos).method("SetPosAndRot", &PlayerPosScript::SetPosAndRot);
}

}  // namespace game
