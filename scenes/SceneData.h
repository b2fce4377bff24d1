#pragma once
#include <filesystem>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>

namespace scenes {

// Where the builders find their data files (levels, prices, links, ...): the folder set here, else the one in
// DOVRELLE_SCENE_DATA, else the source tree's scenes/data that the build was made from.
std::filesystem::path DataFolder();
// Empty: back to the default. Tests and tools point it elsewhere.
void SetDataFolder(std::optional<std::filesystem::path> folder);

// Reads data file `name` of the data folder as JSON. On failure returns nothing and `error` names the file, the
// place and what was expected, e.g. "scenes/data/links.json: line 3, column 14: expected a value".
std::optional<nlohmann::json> ReadDataFile(const std::string& name, std::string& error);
// The same for the text of data file `name` already in memory.
std::optional<nlohmann::json> ParseDataText(const std::string& name, const std::string& text, std::string& error);

// "scenes/data/" + name: how messages name a data file, the same on every machine.
std::string DataFileLabel(const std::string& name);

}  // namespace scenes
