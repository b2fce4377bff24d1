#pragma once
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace engine {

// The folder where the game keeps what it writes: preferences, the log, analytics, the notification schedule.
//
// In order: the folder given with --data-dir, else $XDG_DATA_HOME/dovrelle, else ~/.local/share/dovrelle.
class AppData {
public:
    // The data folder, created if it does not exist yet. A folder that cannot be created is logged; the path is
    // still returned so that callers report their own failed writes.
    static std::filesystem::path Folder();
    // The folder the rules above pick, without touching the disk.
    static std::filesystem::path Resolve();

    // A relative path is taken from the current folder at the time of the call.
    static void SetOverride(const std::filesystem::path& folder);
    static void ClearOverride();

    // Tests: the player's own data folder, which a test run must never use. A resolution that lands inside it
    // calls `onReach` with that path and gives `instead`, so nothing is written there.
    static void ForbidForTests(const std::filesystem::path& folder, const std::filesystem::path& instead,
                               std::function<void(const std::filesystem::path&)> onReach);

    // Picks "--data-dir DIR" or "--data-dir=DIR" out of the command line and sets the override. Returns false,
    // with an error logged, when the option is given without a folder.
    static bool ApplyCommandLine(const std::vector<std::string>& args);

    static constexpr const char* kAppFolderName = "dovrelle";
};

}  // namespace engine
