#pragma once
#include <optional>
#include <string>
#include <vector>

namespace apps {

// What the command line asks of this run.
struct AppOptions {
    bool headless = false;
    bool automation = false;
    bool demo = false;
    bool help = false;
    std::optional<std::string> dataDir;
    // Frames a second at most in a window: 30, 60, 120, or 0 for uncapped; unset follows the display.
    std::optional<int> frameCap;

    // Returns nullopt, with `error` set, for an option it does not know or one missing its value.
    static std::optional<AppOptions> Parse(const std::vector<std::string>& args, std::string& error);
    static const char* Usage();
};

}  // namespace apps
