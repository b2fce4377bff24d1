#pragma once
#include <functional>
#include <optional>

namespace backends::sdl {

// Keeps the window's frames at a steady rate without spinning the processor: a frame that ends sooner than the cap
// (or the display's refresh rate) allows waits for its time. Where the swap waits for the display (vsync that
// really paces), frames already last that long and the pacer never waits; where it does not (a virtual display, a
// driver with vsync off, a laptop on battery), the pacer's waits hold the rate. Each frame is measured, so a display
// that starts or stops pacing is followed at once. In the background it drops to a low rate.
class FramePacer {
public:
    struct Settings {
        // Frames a second at most: nullopt follows the display's refresh rate, 0 runs uncapped (no waits at all).
        std::optional<int> capHz;
        // The display's refresh rate; 0 when unknown (then 60 is assumed).
        int refreshHz = 0;
        // The rate while the window is hidden, minimised or out of focus.
        int backgroundHz = 10;
    };
    using Clock = std::function<double()>;        // seconds, steady
    using Sleeper = std::function<void(double)>;  // sleeps about that many seconds

    explicit FramePacer(Settings settings, Clock clock = {}, Sleeper sleeper = {});

    // Marks the start of a frame; call once before the first frame.
    void Begin();
    // Ends the frame: waits if the next frame is not due yet, and starts the next one. `foreground` is false while
    // the window is hidden, minimised or out of focus.
    void EndFrame(bool foreground);

    // The shortest time from the start of one frame to the next, in seconds; 0 when nothing holds frames.
    double interval(bool foreground) const;

private:
    Settings settings_;
    Clock clock_;
    Sleeper sleeper_;
    double frameStart_ = 0;
};

}  // namespace backends::sdl
