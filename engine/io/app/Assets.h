#pragma once
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace engine {

// Where the game's shipped files live (pictures, the tab image, fonts, sounds): the folder set here, else
// $DV_ASSETS_DIR, else the first "assets" folder found beside the executable or above it or above the current
// folder, else the source tree's assets that the build was made from. An assets folder carries LICENSES.md, the
// list every asset is entered in.
class Assets {
public:
    static std::filesystem::path Folder();
    // False, and `error` says which folder and why, when Folder() has no LICENSES.md (a mistyped $DV_ASSETS_DIR):
    // the game refuses to start rather than run without its pictures and sounds.
    static bool CheckFolder(std::string& error);
    static void SetFolder(std::optional<std::filesystem::path> folder);
    // The bytes of assets/<relative>; nothing (and `error` names the file and says why) when it is missing, is a
    // folder, cannot be read, is larger than kMaxFileBytes or the name climbs out of the folder.
    static constexpr uint64_t kMaxFileBytes = 64ull << 20;
    static std::optional<std::vector<uint8_t>> Read(const std::string& relative, std::string& error);
};

}  // namespace engine
