/*
 * Gives the millisecond part of the time, from the injected source when one is set and from the
 * system clock otherwise.
 */
#include "game/puzzle/engine/PuzzleClock.h"

#include <chrono>

namespace game {

namespace {
std::function<int()>& Source() {
    static std::function<int()> source;
    return source;
}
}  // namespace

int PuzzleClock::WallClockMilliseconds() {
    if (auto& s = Source()) {
        int v = s() % 1000;
        // The remainder keeps its sign in C++, so -1 becomes 999.
        return v < 0 ? v + 1000 : v;
    }
    auto now = std::chrono::system_clock::now().time_since_epoch();
    return static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(now).count() % 1000);
}

void PuzzleClock::SetMillisecondSource(std::function<int()> source) {
    Source() = std::move(source);
}

}  // namespace game
