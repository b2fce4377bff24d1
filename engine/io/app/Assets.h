#pragma once
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace engine {

// Where the game's shipped files live (pictures, the tab image, fonts, sounds): the folder set here, else
// $DV_ASSETS_DIR, else the first "assets" folder found beside the executable or above it or above the current
// folder, else the source tree's assets that the build was made from.
class Assets {
public:
    static std::filesystem::path Folder();
    static void SetFolder(std::optional<std::filesystem::path> folder);
    // The bytes of assets/<relative>; nothing (and `error` names the file and says why) when it is missing, is a
    // folder, cannot be read, is larger than kMaxFileBytes or the name climbs out of the folder.
    static constexpr uint64_t kMaxFileBytes = 64ull << 20;
    static std::optional<std::vector<uint8_t>> Read(const std::string& relative, std::string& error);
};

}  // namespace engine
