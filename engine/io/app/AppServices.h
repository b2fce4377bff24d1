#pragma once
#include <functional>
#include <string>
#include <vector>

namespace engine {

enum class Orientation { Portrait, Landscape, Auto };

// What the game asks of the device around it: open a web page, vibrate, screen orientation, keep the cursor in
// the window, quit. Requests are stored here; a backend reads them and acts where it can.
class AppServices {
public:
    // Headless runs (tests, bots, the automation driver) only log what would have happened. Headless is the
    // default, so nothing in a test ever starts a browser; the window backend turns it off.
    static void SetHeadless(bool headless);
    static bool Headless();

    // Opens an http:// or https:// address in the desktop's browser. Anything else (file:, javascript:, a bare
    // word, an address with spaces or control characters) is refused with a warning. Returns whether the address
    // was accepted and handed on.
    static bool OpenURL(const std::string& url);
    static bool IsOpenableUrl(const std::string& url);
    // Every accepted address, in order (what a headless run "opened").
    static std::vector<std::string> OpenedUrls();
    // Replaces the launch of xdg-open; receives the argument list. Pass nullptr to launch for real.
    static void SetUrlLauncher(std::function<bool(const std::vector<std::string>& argv)> launcher);

    static void Vibrate();
    static int VibrateCount();

    static void RequestOrientation(Orientation orientation);
    static Orientation RequestedOrientation();

    static void SetCursorConfined(bool confined);
    static bool CursorConfined();

    // The game asked to quit; the main loop checks this after each frame.
    static void Quit();
    static bool QuitRequested();

    // SIGINT/SIGTERM set a flag that the main loop polls (see SignalHandler).
    static bool InstallSignalHandlers();
    static bool QuitRequestedBySignal();

    // Back to a fresh start: headless, nothing opened, no requests. Tests only.
    static void ResetForTests();
};

}  // namespace engine
