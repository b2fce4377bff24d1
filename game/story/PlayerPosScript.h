#pragma once

#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"

namespace game {

// Puts the player on its mark whenever it is shown.
class PlayerPosScript : public engine::Component {
    DV_COMPONENT(PlayerPosScript)
public:
    engine::Ref<engine::GameObject> playerPos;
    void OnEnable() override { SetPosAndRot(); }
    void SetPosAndRot();
    static void Reflect(engine::Reflector<PlayerPosScript>& r);
};

}  // namespace game
