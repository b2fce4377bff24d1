#pragma once
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Color.h"
#include "engine/graphics/Material.h"
#include "engine/scene/GameObject.h"

namespace engine {
class Engine;
}
namespace game {
class ClothsAssign;
}

namespace scenes {

// One item of the dress-up shop as the data file gives it.
struct ShopItem {
    std::string name;
    int price = 0;
    engine::Color color;
};

// The shop's twelve items: five shirts, five hair styles, two hats. The first shirt and hair style are free.
struct ShopData {
    std::vector<ShopItem> shirts, hair, hats;
};

// Reads the shop's data; on a fault returns nothing and says in `error` which file, where and what was expected.
std::optional<ShopData> ParseShopData(const nlohmann::json& doc, const std::string& fileLabel, std::string& error);
std::optional<ShopData> LoadShopData(std::string& error);

// The character's look: its clothes and hair materials, the textures of every shirt and hair style, the hat models.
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

// Builds the "MainMenu" scene from its data; a data file that cannot be read leaves the scene with nothing but a
// notice, never half-built.
void BuildMainMenuScene();
void RegisterMainMenuScene(engine::Engine& engine, int buildIndex);

}  // namespace scenes
