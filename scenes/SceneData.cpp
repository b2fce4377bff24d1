#include "scenes/SceneData.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace scenes {

namespace {
std::optional<std::filesystem::path> gOverride;

// Line and column of a byte offset, for messages a person can follow into the file.
std::string Place(const std::string& text, size_t offset) {
    size_t line = 1, column = 1;
    for (size_t i = 0; i < offset && i < text.size(); ++i) {
        if (text[i] == '\n') {
            ++line;
            column = 1;
        } else {
            ++column;
        }
    }
    return "line " + std::to_string(line) + ", column " + std::to_string(column);
}
}  // namespace

std::filesystem::path DataFolder() {
    if (gOverride) return *gOverride;
    if (const char* env = std::getenv("DOVRELLE_SCENE_DATA"); env && *env) return env;
#ifdef DV_SCENE_DATA_DIR
    return DV_SCENE_DATA_DIR;
#else
    return std::filesystem::path("scenes") / "data";
#endif
}

void SetDataFolder(std::optional<std::filesystem::path> folder) {
    gOverride = std::move(folder);
}

std::string DataFileLabel(const std::string& name) {
    return "scenes/data/" + name;
}

std::optional<nlohmann::json> ReadDataFile(const std::string& name, std::string& error) {
    const std::string label = DataFileLabel(name);
    std::ifstream in(DataFolder() / name, std::ios::binary);
    if (!in) {
        error = label + ": the file is missing or cannot be read; expected a JSON data file";
        return std::nullopt;
    }
    std::ostringstream buffer;
    buffer << in.rdbuf();
    const std::string text = buffer.str();
    try {
        return nlohmann::json::parse(text);
    } catch (const nlohmann::json::parse_error& e) {
        // The library's own text says what it expected; the place is ours, in lines and columns.
        std::string what = e.what();
        const auto colon = what.rfind(": ");
        if (colon != std::string::npos) what = what.substr(colon + 2);
        const size_t at = e.byte > 0 ? e.byte - 1 : 0;
        error = label + ": " + Place(text, at) + ": " + what;
        return std::nullopt;
    }
}

}  // namespace scenes
