#pragma once
#include <cstdint>
#include <vector>

#include "engine/input/Input.h"

namespace backends::sdl {

// Turns finger down/move/up events into the engine's per-frame touches: a small finger id that stays with the
// finger, movement summed over the frame, a phase, and a tap count that grows when a finger comes down again
// quickly near where the last tap lifted. Positions are engine screen pixels (origin bottom-left).
class TouchTracker {
public:
    static constexpr double kMultiTapSeconds = 0.35;
    static constexpr float kMultiTapDistance = 40.0f;  // pixels

    void Down(int64_t finger, engine::Vector2 position, double time);
    void Move(int64_t finger, engine::Vector2 position);
    void Up(int64_t finger, engine::Vector2 position, double time);
    void CancelAll();

    // The touches of the coming frame. A finger that went down and up between two frames is reported as Began,
    // then Ended on the next frame, so no tap is ever lost.
    std::vector<engine::Touch> TakeFrame();
    // Something is (or was, last frame) on the screen: the frame's touches should be handed on.
    bool active() const { return !fingers_.empty() || reportedLastFrame_; }

private:
    struct Finger {
        int64_t sdlId;
        int id;
        engine::Vector2 position, delta;
        int tapCount;
        bool began = true, ended = false, canceled = false;
    };
    Finger* Find(int64_t sdlId);
    int FreeId() const;
    std::vector<Finger> fingers_;
    bool reportedLastFrame_ = false;
    double lastTapTime_ = -1e9;
    engine::Vector2 lastTapPosition_{};
    int lastTapCount_ = 0;
};

}  // namespace backends::sdl
