/*
 * Finds the folder of shipped files and reads single files from it by relative name. Folder runs
 * the search again on each call unless SetFolder has fixed the answer, and both CheckFolder and
 * Read go through it. Reading itself is left to FileBytes, whose reason is put after the asset's
 * name.
 */
#include "engine/io/app/Assets.h"

#include <cstdlib>

#include "engine/io/app/FileBytes.h"

namespace engine {

namespace fs = std::filesystem;

namespace {
std::optional<fs::path> gFolder;

// A folder counts as the assets folder when it carries the licence list that every asset is entered in.
bool IsAssetsFolder(const fs::path& p) {
    std::error_code ec;
    return fs::is_regular_file(p / "LICENSES.md", ec);
}

// Tries `start` and at most five folders above it. From /opt/game/bin it looks for assets in
// /opt/game/bin, /opt/game, /opt and /, then stops because the root is its own parent.
std::optional<fs::path> SearchUp(fs::path start) {
    for (int up = 0; up < 6 && !start.empty(); ++up) {
        if (IsAssetsFolder(start / "assets")) return start / "assets";
        if (start == start.parent_path()) break;
        start = start.parent_path();
    }
    return std::nullopt;
}
}  // namespace

fs::path Assets::Folder() {
    if (gFolder) return *gFolder;
    // Taken as it is, never passed over for another folder: CheckFolder tells when it is not an assets folder.
    if (const char* env = std::getenv("DV_ASSETS_DIR"); env && *env) return env;
    std::error_code ec;
    // The link names the running executable, so the result does not depend on where the game was
    // started from.
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (!ec)
        if (auto found = SearchUp(exe.parent_path())) return *found;
    // If the current folder cannot be read the path is empty, and SearchUp then finds nothing.
    if (auto found = SearchUp(fs::current_path(ec))) return *found;
#ifdef DV_SOURCE_ASSETS
    return DV_SOURCE_ASSETS;
#else
    return "assets";
#endif
}

bool Assets::CheckFolder(std::string& error) {
    const fs::path folder = Folder();
    if (IsAssetsFolder(folder)) return true;
    const char* env = std::getenv("DV_ASSETS_DIR");
    // A folder set in code outranks the variable, so the variable is blamed only when it made the
    // choice.
    const std::string what = !gFolder && env && *env ? "DV_ASSETS_DIR points at " : "the assets folder ";
    error = what + folder.string() + ", which has no LICENSES.md: it is not the game's assets folder";
    return false;
}

void Assets::SetFolder(std::optional<fs::path> folder) {
    gFolder = std::move(folder);
}

std::optional<std::vector<uint8_t>> Assets::Read(const std::string& relative, std::string& error) {
    fs::path rel(relative);
    // An absolute name has to be refused because joining it with / would discard the assets
    // folder. The ".." test is on the raw text, so a name like "a..b.png" is refused too.
    if (relative.empty() || rel.is_absolute() || relative.find("..") != std::string::npos) {
        error = "assets/" + relative + ": not a name inside the assets folder";
        return std::nullopt;
    }
    std::string why;
    auto bytes = FileBytes::Read(Folder() / rel, kMaxFileBytes, why);
    if (!bytes) error = "assets/" + relative + ": " + why;
    return bytes;
}

}  // namespace engine
