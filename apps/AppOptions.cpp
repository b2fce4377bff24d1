/*
 * Reads the command-line words from left to right in one pass and stops at the first bad one, with
 * `error` set and no options returned. A repeated option overwrites its earlier value. Asking for
 * help does not end the pass, so a wrong word after it is still an error.
 */
#include "apps/AppOptions.h"

namespace apps {

std::optional<AppOptions> AppOptions::Parse(const std::vector<std::string>& args, std::string& error) {
    AppOptions o;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--headless") {
            o.headless = true;
        } else if (a == "--automation") {
            o.automation = true;
        } else if (a == "--demo") {
            o.demo = true;
        } else if (a == "--help" || a == "-h") {
            o.help = true;
        } else if (a == "--data-dir") {
            // The next word is taken whatever it looks like, so `--data-dir --demo` names a folder
            // called "--demo".
            if (i + 1 >= args.size() || args[i + 1].empty()) {
                error = "--data-dir needs a folder";
                return std::nullopt;
            }
            o.dataDir = args[++i];
        } else if (a.rfind("--data-dir=", 0) == 0) {
            // 11 is the length of "--data-dir=", so "--data-dir=/tmp/x" leaves "/tmp/x".
            o.dataDir = a.substr(11);
            if (o.dataDir->empty()) {
                error = "--data-dir needs a folder";
                return std::nullopt;
            }
        } else if (a == "--frame-cap") {
            // A missing value becomes an empty string, which matches no choice below and ends in
            // the error.
            const std::string value = i + 1 < args.size() ? args[++i] : "";
            if (value == "uncapped" || value == "0") {
                o.frameCap = 0;
            } else if (value == "30" || value == "60" || value == "120") {
                // The value is one of three literals here, so stoi cannot throw.
                o.frameCap = std::stoi(value);
            } else {
                error = "--frame-cap needs 30, 60, 120 or uncapped";
                return std::nullopt;
            }
        } else {
            error = "unknown option " + a;
            return std::nullopt;
        }
    }
    // Checked after the loop so that the order of the two flags does not matter.
    if (o.automation && o.demo) {
        error = "--automation and --demo cannot be combined";
        return std::nullopt;
    }
    return o;
}

const char* AppOptions::Usage() {
    return "usage: dovrelle [--headless] [--automation | --demo] [--data-dir DIR] [--frame-cap N]\n"
           "  --headless     no window; frames advance at a fixed 1/60 s as fast as the CPU allows\n"
           "  --automation   serve the JSON-lines automation driver on standard input and output\n"
           "  --demo         run the scene flow headless, printing each scene change, then exit\n"
           "  --data-dir DIR keep preferences, the log, analytics and reminders in DIR\n"
           "  --frame-cap N  frames a second at most in a window: 30, 60, 120 or uncapped (default: the display's)\n";
}

}  // namespace apps
