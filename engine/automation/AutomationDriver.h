#pragma once
#include <functional>
#include <iosfwd>
#include <map>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <stdexcept>
#include <string>
#include <vector>

namespace engine {

class Engine;
class LogCapture;

// The automation driver: one JSON request a line in, one JSON answer a line out, in order.
//
//   {"cmd": "step", "frames": 10, "id": 7}   ->   {"id": 7, "ok": true, "frame": 10, "time": ..., "timeScale": 1}
//
// Every request gets exactly one answer; anything wrong with a request (not JSON, unknown command, bad argument,
// nothing at a path) is answered with {"ok": false, "error": "..."} and the driver carries on. docs/automation.md
// lists the commands.
class AutomationDriver {
public:
    using Json = nlohmann::json;
    // Fills `answer` (ok is set by the driver) or throws AutomationError with the text for the caller.
    using Command = std::function<void(const Json& request, Json& answer)>;
    // Takes a picture of the current frame as PNG bytes; returns an empty text on success, else what went wrong.
    // The driver writes the file itself, inside the data folder.
    using ScreenshotHook = std::function<std::string(std::vector<uint8_t>& png)>;

    explicit AutomationDriver(Engine& engine);
    ~AutomationDriver();
    AutomationDriver(const AutomationDriver&) = delete;
    AutomationDriver& operator=(const AutomationDriver&) = delete;

    // Answers one request line (without its newline). Never throws.
    std::string Handle(const std::string& line);

    // Serves requests from `in` until the end of input or `quit`; blank lines are skipped. A line longer than
    // kMaxLineBytes is not read: it is answered with an error and skipped. Returns 0.
    int Run(std::istream& in, std::ostream& out);
    // The same on file descriptors, checking `stop` between lines and between the frames of a `step` (a signal
    // asked the game to quit) so neither a blocked read nor a long step holds up the quit path. Returns 0.
    int RunFd(int inFd, std::ostream& out, const std::function<bool()>& stop);

    static constexpr size_t kMaxLineBytes = 4u << 20;

    // True once `quit` has been served: the caller leaves its loop and exits 0.
    bool quitRequested() const { return quit_; }

    // Adds or replaces a command (the game's own tools can extend the driver).
    void AddCommand(const std::string& name, Command command);

    // How `step` advances one frame. A window front end steps its window (events, the frame, the picture shown);
    // without one the engine's own frame runs.
    using FrameStepper = std::function<void(float dt)>;
    void SetFrameStepper(FrameStepper stepper);

    // Set by a renderer that can take pictures (the window backend); headless runs have none.
    static void SetScreenshotHook(ScreenshotHook hook);

    // The frame time `step` uses when the request gives none.
    static constexpr float kDefaultFrameTime = 1.0f / 60.0f;

private:
    void AddBuiltInCommands();
    // The built-in commands, one function each (docs/automation.md describes them).
    void LoadCommand(const Json& request, Json& answer);
    void SceneCommand(const Json& request, Json& answer);
    void StepCommand(const Json& request, Json& answer);
    void TimeCommand(const Json& request, Json& answer);
    void PointerCommand(const Json& request, Json& answer);
    void TouchCommand(const Json& request, Json& answer);
    void KeyCommand(const Json& request, Json& answer);
    void TextCommand(const Json& request, Json& answer);
    void FocusCommand(const Json& request, Json& answer);
    void ClickCommand(const Json& request, Json& answer);
    void CallCommand(const Json& request, Json& answer);
    void GetCommand(const Json& request, Json& answer);
    void FindCommand(const Json& request, Json& answer);
    void PrefsCommand(const Json& request, Json& answer);
    void LogCommand(const Json& request, Json& answer);
    void ScreenshotCommand(const Json& request, Json& answer);
    void QuitCommand(const Json& request, Json& answer);
    // Cuts input into lines and serves each complete one.
    void Take(const char* data, size_t size, std::ostream& out);
    void EndLine(std::ostream& out);
    std::string line_;
    bool overlong_ = false;
    std::function<bool()> stop_;
    Engine& engine_;
    std::shared_ptr<LogCapture> log_;
    std::map<std::string, Command> commands_;
    FrameStepper stepper_;
    bool quit_ = false;
};

// Thrown by a command to answer {"ok": false, "error": what()}.
class AutomationError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace engine
