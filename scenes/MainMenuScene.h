#pragma once
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Color.h"

namespace engine {
class Engine;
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

// Builds the "MainMenu" scene from its data; a data file that cannot be read leaves the scene with nothing but a
// notice, never half-built.
void BuildMainMenuScene();
void RegisterMainMenuScene(engine::Engine& engine, int buildIndex);

}  // namespace scenes
