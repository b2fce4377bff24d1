/*
 * Turns SIGINT and SIGTERM into a flag that the main loop polls. The handler touches only
 * lock-free atomics, and the loop must call BeginQuit when it starts to leave, since until then a
 * second signal ends the process.
 */
#include "engine/io/app/SignalHandler.h"

#include <atomic>
#include <csignal>

namespace engine {

namespace {
std::atomic<int> gSignal{0};
static_assert(std::atomic<int>::is_always_lock_free, "the signal flag must be lock-free to be set in a handler");

struct sigaction gPreviousInt, gPreviousTerm;
bool gInstalled = false;

std::atomic<bool> gQuitting{false};

extern "C" void OnQuitSignal(int sig) {
    if (gSignal.exchange(sig) != 0 && !gQuitting.load()) {
        // Asked twice: the loop is not getting there, so stop the way the signal normally stops a process.
        std::signal(sig, SIG_DFL);
        // The signal is blocked while its own handler runs, so the raised one takes effect when
        // the handler returns.
        std::raise(sig);
    }
}
}  // namespace

bool SignalHandler::Install() {
    // Installing twice would save our own handler as the previous one, and Uninstall could then
    // never restore the original.
    if (gInstalled) return true;
    struct sigaction action {};
    action.sa_handler = OnQuitSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    if (sigaction(SIGINT, &action, &gPreviousInt) != 0) return false;
    if (sigaction(SIGTERM, &action, &gPreviousTerm) != 0) {
        // Both handlers are installed or neither is.
        sigaction(SIGINT, &gPreviousInt, nullptr);
        return false;
    }
    gInstalled = true;
    return true;
}

void SignalHandler::Uninstall() {
    if (!gInstalled) return;
    sigaction(SIGINT, &gPreviousInt, nullptr);
    sigaction(SIGTERM, &gPreviousTerm, nullptr);
    gInstalled = false;
}

bool SignalHandler::QuitRequested() {
    return gSignal.load() != 0;
}
int SignalHandler::Signal() {
    return gSignal.load();
}
void SignalHandler::Clear() {
    gSignal.store(0);
    gQuitting.store(false);
}
void SignalHandler::BeginQuit() {
    gQuitting.store(true);
}

}  // namespace engine
