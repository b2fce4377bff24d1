#include "scenes/ShopData.h"

#include <nlohmann/json.hpp>

#include "scenes/SceneData.h"

namespace scenes {

using Json = nlohmann::json;

namespace {

constexpr const char* kShopFile = "shop.json";

std::string Place(const std::string& list, size_t i, const std::string& key = "") {
    std::string p = list + "[" + std::to_string(i) + "]";
    return key.empty() ? p : p + "." + key;
}

bool Fail(std::string& error, const std::string& file, const std::string& place, const std::string& expected) {
    error = file + ": at " + place + ": expected " + expected;
    return false;
}

bool ReadItems(const Json& root, const char* list, size_t count, bool firstFree, const std::string& file,
               std::vector<ShopItem>& out, std::string& error) {
    if (!root.contains(list)) return Fail(error, file, list, "a list of " + std::to_string(count) + " items");
    const Json& items = root[list];
    if (!items.is_array() || items.size() != count)
        return Fail(error, file, list, "a list of exactly " + std::to_string(count) + " items");
    for (size_t i = 0; i < items.size(); ++i) {
        const Json& it = items[i];
        if (!it.is_object()) return Fail(error, file, Place(list, i), "an object with name, price and color");
        ShopItem item;
        if (!it.contains("name") || !it["name"].is_string() || it["name"].get<std::string>().empty())
            return Fail(error, file, Place(list, i, "name"), "a name (a non-empty text)");
        item.name = it["name"].get<std::string>();
        if (!it.contains("price") || !it["price"].is_number_integer() || it["price"].get<int64_t>() < 0 ||
            it["price"].get<int64_t>() > 1000000000)
            return Fail(error, file, Place(list, i, "price"), "a whole number of coins from 0 to 1000000000");
        item.price = static_cast<int>(it["price"].get<int64_t>());
        if (firstFree && i == 0 && item.price != 0)
            return Fail(error, file, Place(list, i, "price"), "0, the first item is free");
        if (!it.contains("color") || !it["color"].is_array() || it["color"].size() != 3)
            return Fail(error, file, Place(list, i, "color"), "three numbers from 0 to 1 (red, green, blue)");
        float c[3];
        for (size_t k = 0; k < 3; ++k) {
            const Json& v = it["color"][k];
            if (!v.is_number() || v.get<double>() < 0 || v.get<double>() > 1)
                return Fail(error, file, Place(list, i, "color") + "[" + std::to_string(k) + "]",
                            "a number from 0 to 1");
            c[k] = v.get<float>();
        }
        item.color = {c[0], c[1], c[2], 1};
        out.push_back(std::move(item));
    }
    return true;
}

}  // namespace

std::optional<ShopData> ParseShopData(const Json& doc, const std::string& fileLabel, std::string& error) {
    if (!doc.is_object()) {
        Fail(error, fileLabel, "the top level", "an object with \"shirts\", \"hair\" and \"hats\"");
        return std::nullopt;
    }
    ShopData data;
    if (!ReadItems(doc, "shirts", 5, true, fileLabel, data.shirts, error)) return std::nullopt;
    if (!ReadItems(doc, "hair", 5, true, fileLabel, data.hair, error)) return std::nullopt;
    if (!ReadItems(doc, "hats", 2, false, fileLabel, data.hats, error)) return std::nullopt;
    return data;
}

std::optional<ShopData> LoadShopData(std::string& error) {
    auto doc = ReadDataFile(kShopFile, error);
    if (!doc) return std::nullopt;
    return ParseShopData(*doc, DataFileLabel(kShopFile), error);
}

}  // namespace scenes
