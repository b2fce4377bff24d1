/*
 * Holds the game's requests to the desktop as process-wide state that other code can set and
 * query. One mutex guards everything except the quit flag, which is atomic, and the signal state,
 * which SignalHandler keeps. Opening a page is the only request carried out here: the address is
 * checked, recorded, then logged, given to a replacement launcher or passed to xdg-open. In the
 * last case a detached thread waits for the process and fills in the shared answer.
 */
#include "engine/io/app/AppServices.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <thread>

#include "engine/core/Debug.h"
#include "engine/core/TestResets.h"
#include "engine/io/app/SignalHandler.h"

// POSIX leaves this declaration to the program. It is passed on so that the opener inherits the
// session's environment, such as DISPLAY.
extern char** environ;

namespace engine {

// Tests start from launch values.
[[maybe_unused]] const bool kTestResetRegistered = engine::RegisterTestReset(&AppServices::ResetForTests);

namespace {
std::mutex gMutex;
bool gHeadless = true;
// Grows with each accepted address until ResetForTests empties it.
std::vector<std::string> gOpened;
// Empty means that xdg-open is started for real.
std::function<bool(const std::vector<std::string>&)> gLauncher;
int gVibrations = 0;
Orientation gOrientation = Orientation::Auto;
bool gCursorConfined = false;
std::atomic<bool> gQuit{false};

// The address as it may appear in a log line: control characters would break the line apart.
std::string Printable(const std::string& url) {
    // Caps the log line: a 1000-byte address shows its first 300 bytes followed by "...".
    std::string out = url.substr(0, 300);
    for (char& c : out)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
    return url.size() > 300 ? out + "..." : out;
}

bool StartsWithNoCase(const std::string& s, const char* prefix) {
    const size_t n = std::strlen(prefix);
    if (s.size() < n) return false;
    for (size_t i = 0; i < n; ++i)
        if (std::tolower(static_cast<unsigned char>(s[i])) != prefix[i]) return false;
    return true;
}

// Starts xdg-open with the address as its one argument: no shell ever sees it.
bool LaunchXdgOpen(const std::vector<std::string>& args, std::shared_ptr<UrlOpening> opening) {
    // The pointers borrow from `args`, which must stay unchanged until the spawn call returns. The
    // list has to end with a null pointer.
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);

    // Standard input and output may be the automation driver's channel; the helper must not read or write them.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Descriptor 2 is not redirected, so the opener's error messages still go where the game's do.
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    // posix_spawnp returns the error number itself rather than setting errno, which is why `rc`
    // goes to strerror below.
    const int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
        Debug::LogWarning(std::string("Could not start ") + argv[0] + " to open the page: " + std::strerror(rc) + ".");
        return false;
    }
    // Reap it when it ends so it does not linger as a zombie; it is usually quick. Its exit status says whether a
    // browser took the page (the opener exits with an error when it finds none).
    std::thread([pid, opening] {
        // The lambda holds its own shared_ptr, so the answer has somewhere to go even if the
        // caller has dropped the opening.
        int status = 0;
        pid_t r;
        while ((r = waitpid(pid, &status, 0)) < 0 && errno == EINTR) {
        }
        // Only a normal exit with status 0 counts as opened; an opener killed by a signal, or a
        // failed wait, gives Failed.
        const bool ok = r == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
        opening->Answer(ok ? UrlOpenAnswer::Opened : UrlOpenAnswer::Failed);
    }).detach();
    return true;
}
}  // namespace

void AppServices::SetHeadless(bool headless) {
    std::lock_guard lock(gMutex);
    gHeadless = headless;
}

bool AppServices::Headless() {
    std::lock_guard lock(gMutex);
    return gHeadless;
}

bool AppServices::IsOpenableUrl(const std::string& url) {
    // Index of the first character after "://", where the host must begin.
    size_t rest;
    if (StartsWithNoCase(url, "https://"))
        rest = 8;
    else if (StartsWithNoCase(url, "http://"))
        rest = 7;
    else
        return false;
    // The cast keeps bytes from 0x80 up from turning negative and being taken for control
    // characters; they are accepted.
    for (char ch : url)
        if (const auto c = static_cast<unsigned char>(ch); c <= 0x20 || c == 0x7f) return false;
    // There must be a host before any path, query or fragment.
    const size_t hostEnd = url.find_first_of("/?#", rest);
    return (hostEnd == std::string::npos ? url.size() : hostEnd) > rest;
}

bool AppServices::OpenURL(const std::string& url) {
    // Pending counts as success, because xdg-open normally reports only after this returns. A
    // caller that needs the final result must keep the object from OpenURLWatched.
    return OpenURLWatched(url)->answer() != UrlOpenAnswer::Failed;
}

std::shared_ptr<const UrlOpening> AppServices::OpenURLWatched(const std::string& url) {
    auto opening = std::make_shared<UrlOpening>();
    if (!IsOpenableUrl(url)) {
        Debug::LogWarning("OpenURL refused '" + Printable(url) + "': only http:// and https:// addresses are opened.");
        opening->Answer(UrlOpenAnswer::Failed);
        return opening;
    }
    std::function<bool(const std::vector<std::string>&)> launcher;
    bool headless;
    {
        // The address is recorded before any launch, so it stays in the list even when the launch
        // fails. The launcher is copied out and called without the lock, which lets it use
        // AppServices itself.
        std::lock_guard lock(gMutex);
        gOpened.push_back(url);
        headless = gHeadless;
        launcher = gLauncher;
    }
    if (headless) {
        Debug::Log("OpenURL: " + url);
        opening->Answer(UrlOpenAnswer::Opened);
        return opening;
    }
    // The address is an argument of its own, so characters such as & or ; in it need no quoting.
    const std::vector<std::string> argv{"xdg-open", url};
    if (launcher)
        opening->Answer(launcher(argv) ? UrlOpenAnswer::Opened : UrlOpenAnswer::Failed);
    else if (!LaunchXdgOpen(argv, opening))
        opening->Answer(UrlOpenAnswer::Failed);
    return opening;
}

std::vector<std::string> AppServices::OpenedUrls() {
    std::lock_guard lock(gMutex);
    return gOpened;
}

void AppServices::SetUrlLauncher(std::function<bool(const std::vector<std::string>&)> launcher) {
    std::lock_guard lock(gMutex);
    gLauncher = std::move(launcher);
}

void AppServices::Vibrate() {
    {
        std::lock_guard lock(gMutex);
        ++gVibrations;
    }
    Debug::Log("Vibrate");
}

int AppServices::VibrateCount() {
    std::lock_guard lock(gMutex);
    return gVibrations;
}

void AppServices::RequestOrientation(Orientation orientation) {
    std::lock_guard lock(gMutex);
    gOrientation = orientation;
}

Orientation AppServices::RequestedOrientation() {
    std::lock_guard lock(gMutex);
    return gOrientation;
}

void AppServices::SetCursorConfined(bool confined) {
    std::lock_guard lock(gMutex);
    gCursorConfined = confined;
}

bool AppServices::CursorConfined() {
    std::lock_guard lock(gMutex);
    return gCursorConfined;
}

void AppServices::Quit() {
    // Stays set until ResetForTests; nothing else here withdraws a quit request.
    gQuit = true;
}
bool AppServices::QuitRequested() {
    return gQuit.load();
}

bool AppServices::InstallSignalHandlers() {
    return SignalHandler::Install();
}
bool AppServices::QuitRequestedBySignal() {
    return SignalHandler::QuitRequested();
}

void AppServices::ResetForTests() {
    std::lock_guard lock(gMutex);
    gHeadless = true;
    gOpened.clear();
    gLauncher = nullptr;
    gVibrations = 0;
    gOrientation = Orientation::Auto;
    gCursorConfined = false;
    gQuit = false;
    // Forgets a received signal but leaves installed handlers in place.
    SignalHandler::Clear();
}

}  // namespace engine
