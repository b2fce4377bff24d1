#include "scenes/CharacterModel.h"

#include "engine/animation/Animator.h"
#include "engine/core/Debug.h"
#include "game/menus/ClothsAssign.h"
#include "packages/character/HumanoidBody.h"

namespace scenes {

using engine::Color;
using engine::GameObject;

namespace {

// A small cloth pattern in the item's colour: a lighter band keeps the swatches apart from flat materials.
std::shared_ptr<engine::Texture> ClothTexture(const std::string& name, Color c) {
    auto t = engine::Texture::Create(16, 16);
    t->name = name;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            const float k = (y / 4) % 2 ? 1.0f : 0.82f;
            t->SetPixel(x, y, {c.r * k, c.g * k, c.b * k, 1});
        }
    t->Apply();
    return t;
}

}  // namespace

// The player character: one body skinned to the rig (shirt, trousers and skin), the hair and the two hats (hidden)
// as meshes bound to the same bones.
CharacterModel BuildCharacterModel(GameObject& root, const ShopData& shop, engine::Transform* rig) {
    using packages::character::HumanoidBody;
    CharacterModel m;
    m.clothes = engine::Material::Create("PlayerClothes");
    m.hair = engine::Material::Create("PlayerHair");
    auto skin = engine::Material::Create("PlayerSkin", {0.96f, 0.8f, 0.66f, 1});
    auto trousers = engine::Material::Create("PlayerTrousers", {0.2f, 0.25f, 0.4f, 1});
    if (!rig) {
        // the menu's preview: a rig of its own, posed by its own animator
        if (!root.GetComponent<engine::Animator>()) root.AddComponent<engine::Animator>();
        engine::HumanoidRig::Build(root);
        rig = &root.transform();
    }
    auto part = [&](const std::string& name, bool active) {
        GameObject* go = GameObject::Create(name, &root.transform());
        go->layer = root.layer;
        go->SetActive(active);
        return go;
    };
    // one body, its submeshes in HumanoidBody's part order: shirt, trousers, skin (the shirt first, as the
    // shop's checks look at a renderer's first material)
    GameObject* body = part("Body", true);
    HumanoidBody::Attach(*body, *rig, HumanoidBody::BodyMesh(*rig, body->transform()), {m.clothes, trousers, skin});
    GameObject* hair = part("Hair", true);
    HumanoidBody::Attach(*hair, *rig, HumanoidBody::HairMesh(*rig, hair->transform()), {m.hair});
    const HumanoidBody::Hat shapes[] = {HumanoidBody::Hat::Cap, HumanoidBody::Hat::SunHat};
    for (size_t i = 0; i < shop.hats.size() && i < 2; ++i) {
        GameObject* hat = part("Hat" + std::to_string(i), false);
        HumanoidBody::Attach(*hat, *rig, HumanoidBody::HatMesh(shapes[i], *rig, hat->transform()),
                             {engine::Material::Create("Hat" + std::to_string(i), shop.hats[i].color)});
        m.hats.push_back(hat);
    }
    for (size_t i = 0; i < shop.shirts.size(); ++i)
        m.shirtTextures.push_back(ClothTexture("Shirt" + std::to_string(i), shop.shirts[i].color));
    for (size_t i = 0; i < shop.hair.size(); ++i)
        m.hairTextures.push_back(ClothTexture("Hair" + std::to_string(i), shop.hair[i].color));
    return m;
}

game::ClothsAssign* AddDressedPlayerModel(GameObject& player) {
    std::string error;
    auto shop = LoadShopData(error);
    if (!shop) {
        // The level plays on; only the outfit is missing.
        engine::Debug::LogError("The player's outfit: " + error);
        return nullptr;
    }
    GameObject* model = GameObject::Create("PlayerModel", &player.transform());
    const CharacterModel parts = BuildCharacterModel(*model, *shop, &player.transform());
    auto* dresser = player.AddComponent<game::ClothsAssign>();
    dresser->playerShirts = parts.shirtTextures;
    dresser->playerHair = parts.hairTextures;
    dresser->playerMat = parts.clothes;
    dresser->playerMatHair = parts.hair;
    dresser->hats = parts.hats;
    return dresser;
}

}  // namespace scenes
