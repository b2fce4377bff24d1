#pragma once
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "backends/sdl/FramePacer.h"
#include "backends/sdl/Window.h"
#include "engine/graphics/Texture.h"
#include "engine/scene/Engine.h"

namespace backends::sdl {

class GlRenderer;
class TextRenderer;
class SdlAudio;
class SdlInput;
class AdCard;

struct Options {
    WindowSettings window;
    bool audio = true;
    // Load the first registered scene when none is active yet.
    bool loadFirstScene = true;
    // The folder with fonts/ and sounds/; found next to the program or in the source tree when not given.
    std::optional<std::filesystem::path> assetsDir;
    // Longest frame handed to the engine: a stall (a dragged window, a breakpoint) must not become one huge step.
    float maxFrameTime = 0.1f;
    // Frames a second at most: nullopt follows the display, 0 runs uncapped (see FramePacer).
    std::optional<int> frameCap;
};

// The window front end: a window with its GL renderer, text, sound, input and the ad card, fed frames by the caller
// (RunGame) or by a test one frame at a time.
class WindowFrontEnd {
public:
    explicit WindowFrontEnd(engine::Engine& engine);
    ~WindowFrontEnd();
    WindowFrontEnd(const WindowFrontEnd&) = delete;
    WindowFrontEnd& operator=(const WindowFrontEnd&) = delete;

    // False, with the reason logged and in `error`, when no window can be made (no display, no GL 3.3).
    bool Open(const Options& options, std::string& error);
    void Close();

    // Reads the window's events, runs one engine frame of `dt` real seconds and shows it.
    void Frame(float dt);
    // The window is open and nobody asked to quit.
    bool running() const;
    // The window is shown, not minimised, and the game has the focus: frames at full rate.
    bool foreground() const;
    // The display's refresh rate, 0 when unknown.
    int refreshRate() const;

    // Runs paced frames until the quit path, or for `seconds` of real time when given; returns the frames run.
    int Run(FramePacer& pacer, float maxFrameTime, std::optional<double> seconds = std::nullopt);

    // Draws the current state again and reads it back (no frame passes).
    std::shared_ptr<engine::Texture> Screenshot();
    // The same as PNG bytes; an empty text on success, else what went wrong.
    std::string ScreenshotPng(std::vector<uint8_t>& png);

    Window& window() { return window_; }
    GlRenderer& renderer() { return *renderer_; }
    SdlAudio* audio() { return audio_.get(); }
    AdCard& adCard() { return *adCard_; }

private:
    void PumpEvents();
    void UpdateSizes();

    engine::Engine& engine_;
    Window window_;
    std::unique_ptr<TextRenderer> text_;
    std::shared_ptr<GlRenderer> renderer_;
    std::shared_ptr<SdlAudio> audio_;
    std::unique_ptr<SdlInput> input_;
    std::unique_ptr<AdCard> adCard_;
    bool closed_ = true;
    engine::Orientation appliedOrientation_ = engine::Orientation::Auto;
    bool cursorConfined_ = false;
};

// The game in a window until the quit path: the close button, the game's quit or a signal. Returns the exit code.
int RunGame(engine::Engine& engine, const Options& options);
// RunGame with the default options and a frame cap (what apps/main.cpp calls).
int RunWindow(engine::Engine& engine, std::optional<int> frameCap = std::nullopt);

}  // namespace backends::sdl
