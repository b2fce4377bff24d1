#pragma once
#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine {

enum class Orientation { Portrait, Landscape, Auto };

// How an attempt to open a web page went: still under way, handed to a browser, or no browser could take it.
enum class UrlOpenAnswer { Pending, Opened, Failed };

// One attempt to open a page. The desktop's opener reports from its own process, so the answer may come a moment
// after the request; it is read on the main thread, whichever thread wrote it.
class UrlOpening {
public:
    UrlOpenAnswer answer() const { return answer_.load(); }
    void Answer(UrlOpenAnswer a) { answer_.store(a); }

private:
    std::atomic<UrlOpenAnswer> answer_{UrlOpenAnswer::Pending};
};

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
    // The same, with the answer to come: Failed at once for a refused address or an opener that cannot start,
    // Failed later when the opener ends with an error (no browser took the page), Opened when it ends well.
    static std::shared_ptr<const UrlOpening> OpenURLWatched(const std::string& url);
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
