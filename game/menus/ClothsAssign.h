#pragma once
#include <memory>
#include <vector>

#include "engine/graphics/Material.h"
#include "engine/graphics/Texture.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"

namespace game {

// Dresses the level scene's player character in the outfit saved by the shop.
class ClothsAssign : public engine::Component {
    DV_COMPONENT(ClothsAssign)
public:
    std::vector<std::shared_ptr<engine::Texture>> playerShirts;
    std::vector<std::shared_ptr<engine::Texture>> playerHair;
    std::shared_ptr<engine::Material> playerMat;
    std::shared_ptr<engine::Material> playerMatHair;
    std::vector<engine::Ref<engine::GameObject>> hats;

    void Start() override;
    void clothsAssignFunc();

    static void Reflect(engine::Reflector<ClothsAssign>& r);
};

}  // namespace game
