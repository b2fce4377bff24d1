#include "scenes/SceneData.h"

#include <cstdlib>
#include <nlohmann/json.hpp>

#include "engine/io/app/FileBytes.h"

namespace scenes {

namespace {
std::optional<std::filesystem::path> gOverride;
// Far above any data file we ship; a larger one is refused before it is parsed.
constexpr uint64_t kMaxDataFileBytes = 16ull << 20;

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
    std::string why;
    const auto bytes = engine::FileBytes::Read(DataFolder() / name, kMaxDataFileBytes, why);
    if (!bytes) {
        error = DataFileLabel(name) + ": " + why + "; expected a JSON data file";
        return std::nullopt;
    }
    return ParseDataText(name, std::string(bytes->begin(), bytes->end()), error);
}

std::optional<nlohmann::json> ParseDataText(const std::string& name, const std::string& text, std::string& error) {
    const std::string label = DataFileLabel(name);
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
    } catch (const nlohmann::json::out_of_range& e) {
        // A number beyond the range of a double (1e400) and the like: the message quotes the text, which places it.
        std::string what = e.what();
        const auto close = what.rfind(']');
        if (close != std::string::npos && close + 2 <= what.size()) what = what.substr(close + 2);
        std::string place = "at the top";
        const auto open = what.find('\''), end = what.rfind('\'');
        if (open != std::string::npos && end > open)
            if (const auto at = text.find(what.substr(open + 1, end - open - 1)); at != std::string::npos)
                place = Place(text, at);
        error = label + ": " + place + ": " + what + "; expected a number within the range of a double";
        return std::nullopt;
    } catch (const std::exception& e) {
        error = label + ": the file cannot be parsed: " + e.what();
        return std::nullopt;
    }
}

}  // namespace scenes
