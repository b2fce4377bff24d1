#pragma once
#include <filesystem>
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

    // Picks "--data-dir DIR" or "--data-dir=DIR" out of the command line and sets the override. Returns false,
    // with an error logged, when the option is given without a folder.
    static bool ApplyCommandLine(const std::vector<std::string>& args);

    static constexpr const char* kAppFolderName = "dovrelle";
};

}  // namespace engine
