/*
 * Turns the shop's JSON into a checked ShopData, or into one error message. LoadShopData reads the
 * file and passes the document to ParseShopData, which runs ReadItems once for each list through a
 * shared DataReader. That reader carries the fault back, and its text becomes the caller's error.
 */
#include "scenes/ShopData.h"

#include <nlohmann/json.hpp>

#include "scenes/DataReader.h"
#include "scenes/SceneData.h"

namespace scenes {

namespace {

constexpr const char* kShopFile = "shop.json";
constexpr int kMaxPrice = 1000000000;

// Appends to `out` item by item, so a fault midway leaves the earlier items there; ParseShopData
// then drops the whole ShopData.
bool ReadItems(DataReader& in, const DataNode& root, const char* list, size_t count, bool firstFree,
               std::vector<ShopItem>& out) {
    const DataNode items = in.Field(root, list);
    size_t n = 0;
    if (!in.List(items, n, count, count, "a list of exactly " + std::to_string(count) + " items")) return false;
    for (size_t i = 0; i < n; ++i) {
        const DataNode it = in.Item(items, i);
        ShopItem item;
        float c[3];
        if (!in.Object(it, "an object with name, price and color") ||
            !in.Text(in.Field(it, "name"), item.name, "a name (a non-empty text)") ||
            !in.Integer(in.Field(it, "price"), item.price, 0, kMaxPrice,
                        "a whole number of coins from 0 to " + std::to_string(kMaxPrice)))
            return false;
        // Only index 0 is held to a price of 0, and only in lists read with firstFree; later items
        // may be free too.
        if (firstFree && i == 0 && item.price != 0) return in.Fail(in.Field(it, "price"), "0, the first item is free");
        const DataNode color = in.Field(it, "color");
        size_t parts = 0;
        if (!in.List(color, parts, 3, 3, "three numbers from 0 to 1 (red, green, blue)")) return false;
        for (size_t k = 0; k < 3; ++k)
            if (!in.Number(in.Item(color, k), c[k], 0, 1, "a number from 0 to 1")) return false;
        // The file gives no alpha, so each color is made opaque.
        item.color = {c[0], c[1], c[2], 1};
        out.push_back(std::move(item));
    }
    return true;
}

}  // namespace

std::optional<ShopData> ParseShopData(const nlohmann::json& doc, std::string& error) {
    DataReader in(kShopFile);
    const DataNode root = in.Root(doc);
    ShopData data;
    // The || chain stops at the first fault, so later lists are not read after it.
    if (!in.Object(root, "an object with \"shirts\", \"hair\" and \"hats\"") ||
        !ReadItems(in, root, "shirts", 5, true, data.shirts) || !ReadItems(in, root, "hair", 5, true, data.hair) ||
        !ReadItems(in, root, "hats", 2, false, data.hats)) {
        error = in.error();
        return std::nullopt;
    }
    return data;
}

std::optional<ShopData> LoadShopData(std::string& error) {
    auto doc = ReadDataFile(kShopFile, error);
    if (!doc) return std::nullopt;
    return ParseShopData(*doc, error);
}

}  // namespace scenes
