#pragma once
#include <functional>

namespace game {

// The wall clock that scattering seeds its random draws from (the millisecond part, 0..999). Tests put a fixed
// source in so that a scatter can be replayed.
class PuzzleClock {
public:
    static int WallClockMilliseconds();
    // nullptr goes back to the real clock.
    static void SetMillisecondSource(std::function<int()> source);
};

}  // namespace game
