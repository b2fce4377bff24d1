#pragma once
#include <memory>
#include <vector>

#include "engine/graphics/Material.h"
#include "engine/graphics/Texture.h"
#include "engine/scene/GameObject.h"
#include "scenes/ShopData.h"

namespace game {
class ClothsAssign;
}

namespace scenes {

// The character's look: its clothes and hair materials, the textures of every shirt and hair style, the hat models.
// The menu's preview and every story level's player are the same character.
struct CharacterModel {
    std::shared_ptr<engine::Material> clothes, hair;
    std::vector<std::shared_ptr<engine::Texture>> shirtTextures, hairTextures;
    std::vector<engine::Ref<engine::GameObject>> hats;
};
// Builds the character under `root`, skinned to the humanoid rig under `rig` (built under `root`, with an animator,
// when null), the hats hidden.
CharacterModel BuildCharacterModel(engine::GameObject& root, const ShopData& shop, engine::Transform* rig = nullptr);
// Gives a level's player the character model and the dresser that puts on the saved outfit when the level starts.
// A shop file that cannot be read is logged and leaves the player undressed; null then.
game::ClothsAssign* AddDressedPlayerModel(engine::GameObject& player);

}  // namespace scenes
