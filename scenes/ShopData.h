#pragma once
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Color.h"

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
std::optional<ShopData> ParseShopData(const nlohmann::json& doc, std::string& error);
std::optional<ShopData> LoadShopData(std::string& error);

}  // namespace scenes
