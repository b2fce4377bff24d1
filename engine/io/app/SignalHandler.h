#pragma once

namespace engine {

// SIGINT and SIGTERM ask the game to quit; the main loop sees the request and leaves through its normal quit path
// (OnApplicationQuit, preferences flushed). The handler only sets a flag: nothing else is safe inside a handler.
// A second signal before the quit path has begun ends the process at once, so a stuck game can still be stopped;
// once the quit path is under way (BeginQuit), further signals wait for it, so the progress it saves is not cut off.
class SignalHandler {
public:
    // Returns false when the handlers could not be installed.
    static bool Install();
    // Puts back the handlers that were there before Install.
    static void Uninstall();
    static bool QuitRequested();
    // The signal that asked, or 0.
    static int Signal();
    // Forgets a request (tests, and a loop that chose to go on).
    static void Clear();
    // The loop has seen the request and is taking the quit path now.
    static void BeginQuit();
};

}  // namespace engine
