#include "backends/sdl/FramePacer.h"

#include <chrono>
#include <thread>

namespace backends::sdl {

namespace {
double SteadySeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}
void SleepSeconds(double s) {
    std::this_thread::sleep_for(std::chrono::duration<double>(s));
}
}  // namespace

FramePacer::FramePacer(Settings settings, Clock clock, Sleeper sleeper)
    : settings_(settings),
      clock_(clock ? std::move(clock) : Clock(SteadySeconds)),
      sleeper_(sleeper ? std::move(sleeper) : Sleeper(SleepSeconds)) {}

void FramePacer::Begin() {
    frameStart_ = clock_();
}

double FramePacer::interval(bool foreground) const {
    if (!foreground) return settings_.backgroundHz > 0 ? 1.0 / settings_.backgroundHz : 0.0;
    if (settings_.capHz == 0) return 0.0;
    const int refresh = settings_.refreshHz > 0 ? settings_.refreshHz : 60;
    return 1.0 / (settings_.capHz ? *settings_.capHz : refresh);
}

void FramePacer::EndFrame(bool foreground) {
    const double now = clock_();
    const double wait = interval(foreground);
    // A frame that already lasted its interval (a swap that waited for the display, slow drawing) goes on at once.
    if (wait <= 0 || now - frameStart_ >= wait) {
        frameStart_ = now;
        return;
    }
    const double due = frameStart_ + wait;
    sleeper_(due - now);
    // The next frame starts at its due time, not when the sleep happened to end, so that the average rate holds at
    // the cap; a sleep that overran by a whole interval starts afresh instead of racing to catch up.
    const double after = clock_();
    frameStart_ = after - due < wait ? due : after;
}

}  // namespace backends::sdl
