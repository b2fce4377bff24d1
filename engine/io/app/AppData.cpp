#include "engine/io/app/AppData.h"

#include <pwd.h>
#include <unistd.h>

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

const char* Env(const char* name) {
    const char* v = std::getenv(name);
    return v && *v ? v : nullptr;
}

fs::path Home() {
    if (const char* home = Env("HOME")) return home;
    if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir && *pw->pw_dir) return pw->pw_dir;
    // No home at all (a bare service account): keep the data beside the temporary files rather than nowhere.
    std::error_code ec;
    return fs::temp_directory_path(ec);
}
}  // namespace

fs::path AppData::Resolve() {
    {
        std::lock_guard lock(gMutex);
        if (gOverride) return *gOverride;
    }
    // A relative XDG_DATA_HOME is invalid by the XDG rules and is ignored.
    if (const char* xdg = Env("XDG_DATA_HOME"); xdg && fs::path(xdg).is_absolute())
        return fs::path(xdg) / kAppFolderName;
    return Home() / ".local" / "share" / kAppFolderName;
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
    gOverride = ec ? folder : absolute;
}

void AppData::ClearOverride() {
    std::lock_guard lock(gMutex);
    gOverride.reset();
}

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
