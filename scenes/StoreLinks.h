#pragma once
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>

namespace scenes {

// The store pages the menu and the loading screen open, from scenes/data/links.json:
//   {"storePage": "https://...", "publisherPage": "https://...", "promotedGamePage": "https://..."}
struct StoreLinks {
    std::string storePage;         // this game's own page (rate us)
    std::string publisherPage;     // every game of ours
    std::string promotedGamePage;  // one other game of ours, offered on the loading screen
};

inline constexpr const char* kStoreLinksFile = "links.json";

// Nothing, with `error` naming the file, the key and what was expected, when the file is missing or wrong.
std::optional<StoreLinks> LoadStoreLinks(std::string& error);
std::optional<StoreLinks> ParseStoreLinks(const nlohmann::json& doc, std::string& error);

}  // namespace scenes
