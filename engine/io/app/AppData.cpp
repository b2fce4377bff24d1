/*
 * Picks the one folder for written data and creates it on demand. Resolve does the choosing from
 * the override, the environment and the home folder, and Folder adds the disk work on top. The
 * override and the test guard are shared state behind one mutex, and they are read afresh on each
 * call, so a change takes effect from the next call on.
 */
#include "engine/io/app/AppData.h"

#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <system_error>

#include "engine/core/Debug.h"

namespace engine {

namespace fs = std::filesystem;

namespace {
std::mutex gMutex;
std::optional<fs::path> gOverride;

struct Forbidden {
    fs::path folder, instead;
    std::function<void(const fs::path&)> onReach;
};
std::optional<Forbidden> gForbidden;

// Compares whole path components, so /data/gamepad is not inside /data/game, while a folder does
// count as inside itself. The test is on the text of the paths only: symbolic links are not
// followed.
bool Inside(const fs::path& p, const fs::path& folder) {
    const fs::path a = p.lexically_normal(), b = folder.lexically_normal();
    auto [end, _] = std::mismatch(b.begin(), b.end(), a.begin(), a.end());
    return end == b.end();
}

// A variable set to the empty string counts as unset.
const char* Env(const char* name) {
    const char* v = std::getenv(name);
    return v && *v ? v : nullptr;
}

fs::path Home() {
    if (const char* home = Env("HOME")) return home;
    if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir && *pw->pw_dir) return pw->pw_dir;
    // No home at all (a bare service account): keep the data beside the temporary files rather than nowhere.
    std::error_code ec;
    // The error_code overload gives an empty path on failure instead of throwing.
    return fs::temp_directory_path(ec);
}
}  // namespace

fs::path AppData::Resolve() {
    std::optional<fs::path> chosen;
    std::optional<Forbidden> forbidden;
    {
        // Copies are taken so that the lock is released before onReach runs; a callback that calls
        // back into AppData would otherwise deadlock on this mutex.
        std::lock_guard lock(gMutex);
        chosen = gOverride;
        forbidden = gForbidden;
    }
    // A relative XDG_DATA_HOME is invalid by the XDG rules and is ignored.
    if (!chosen) {
        const char* xdg = Env("XDG_DATA_HOME");
        // /srv/data gives /srv/data/dovrelle, whereas an override is used as it stands, with no
        // folder name appended.
        chosen = xdg && fs::path(xdg).is_absolute() ? fs::path(xdg) / kAppFolderName
                                                    : Home() / ".local" / "share" / kAppFolderName;
    }
    // The guard comes after the choice, so it catches an override as well as the default.
    if (forbidden && Inside(*chosen, forbidden->folder)) {
        if (forbidden->onReach) forbidden->onReach(*chosen);
        return forbidden->instead;
    }
    return *chosen;
}

void AppData::ForbidForTests(const fs::path& folder, const fs::path& instead,
                             std::function<void(const fs::path&)> onReach) {
    std::lock_guard lock(gMutex);
    gForbidden = Forbidden{folder, instead, std::move(onReach)};
}

fs::path AppData::Folder() {
    fs::path folder = Resolve();
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) {
        fs::create_directories(folder, ec);
        if (ec) Debug::LogError("Could not create the data folder '" + folder.string() + "': " + ec.message() + ".");
    }
    return folder;
}

void AppData::SetOverride(const fs::path& folder) {
    std::error_code ec;
    fs::path absolute = fs::absolute(folder, ec);
    std::lock_guard lock(gMutex);
    // If the current folder cannot be determined, the path is kept as given.
    gOverride = ec ? folder : absolute;
}

void AppData::ClearOverride() {
    std::lock_guard lock(gMutex);
    gOverride.reset();
}

// When the option is repeated, the last one wins. Each is applied as it is met, so a false return
// leaves an earlier one in force.
bool AppData::ApplyCommandLine(const std::vector<std::string>& args) {
    static const std::string option = "--data-dir";
    for (size_t i = 0; i < args.size(); ++i) {
        std::string value;
        if (args[i] == option) {
            if (i + 1 >= args.size() || args[i + 1].empty()) {
                Debug::LogError("--data-dir needs a folder: --data-dir DIR.");
                return false;
            }
            value = args[++i];
        } else if (args[i].rfind(option + "=", 0) == 0) {
            value = args[i].substr(option.size() + 1);
            if (value.empty()) {
                Debug::LogError("--data-dir needs a folder: --data-dir DIR.");
                return false;
            }
        } else {
            continue;
        }
        SetOverride(value);
    }
    return true;
}

}  // namespace engine
