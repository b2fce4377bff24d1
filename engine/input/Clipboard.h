#pragma once
#include <functional>
#include <string>

namespace engine {

// The system clipboard's text. A window backend hands in the platform's clipboard; with none (headless runs,
// tests) the text is kept in the process, so copy and paste still work between fields.
class Clipboard {
public:
    struct Platform {
        std::function<std::string()> get;
        std::function<bool(const std::string&)> set;
    };
    // An empty platform puts the in-process clipboard back.
    static void SetPlatform(Platform platform);
    static std::string GetText();
    // Returns whether the clipboard took the text.
    static bool SetText(const std::string& text);
    // Back to an empty in-process clipboard. Tests only.
    static void ResetForTests();
};

}  // namespace engine
