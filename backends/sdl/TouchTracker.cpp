/*
 * Collects finger events between frames and turns them into one touch per finger when TakeFrame is
 * called. Down, Move and Up only edit the list of fingers; TakeFrame picks the phases, zeroes the
 * movement and removes fingers already reported as lifted. Up also records the tap that the next
 * Down compares with.
 */
#include "backends/sdl/TouchTracker.h"

#include <algorithm>

namespace backends::sdl {

TouchTracker::Finger* TouchTracker::Find(int64_t sdlId) {
    // Lifted fingers are passed over, so an SDL id used again before the next TakeFrame starts a
    // new finger.
    for (auto& f : fingers_)
        if (f.sdlId == sdlId && !f.ended) return &f;
    return nullptr;
}

int TouchTracker::FreeId() const {
    for (int id = 0;; ++id)
        if (std::none_of(fingers_.begin(), fingers_.end(), [id](const Finger& f) { return f.id == id; })) return id;
}

void TouchTracker::Down(int64_t finger, engine::Vector2 p, double time) {
    if (Find(finger)) return;  // a repeated down of a finger already held changes nothing
    int taps = 1;
    // A finger lifted at 1.0 s and down again at 1.3 s within 40 pixels counts as tap 2; at 1.4 s
    // it starts again at 1.
    if (time - lastTapTime_ <= kMultiTapSeconds && (p - lastTapPosition_).magnitude() <= kMultiTapDistance)
        taps = lastTapCount_ + 1;
    fingers_.push_back({finger, FreeId(), p, {}, taps});
}

void TouchTracker::Move(int64_t finger, engine::Vector2 p) {
    if (Finger* f = Find(finger)) {
        f->delta += p - f->position;
        f->position = p;
    }
}

void TouchTracker::Up(int64_t finger, engine::Vector2 p, double time) {
    Finger* f = Find(finger);
    if (!f) return;
    f->delta += p - f->position;
    f->position = p;
    f->ended = true;
    lastTapTime_ = time;
    lastTapPosition_ = p;
    lastTapCount_ = f->tapCount;
}

void TouchTracker::CancelAll() {
    for (auto& f : fingers_) f.ended = f.canceled = true;
}

std::vector<engine::Touch> TouchTracker::TakeFrame() {
    std::vector<engine::Touch> out;
    for (auto& f : fingers_) {
        engine::Touch t;
        t.fingerId = f.id;
        t.position = f.position;
        t.deltaPosition = f.delta;
        t.tapCount = f.tapCount;
        if (f.began)
            t.phase = engine::TouchPhase::Began;
        else if (f.canceled)
            t.phase = engine::TouchPhase::Canceled;
        else if (f.ended)
            t.phase = engine::TouchPhase::Ended;
        else if (f.delta.x != 0 || f.delta.y != 0)
            t.phase = engine::TouchPhase::Moved;
        else
            t.phase = engine::TouchPhase::Stationary;
        out.push_back(t);
        f.delta = {};
    }
    // Ended fingers leave once they have been reported as ended; those that also began this frame stay one more.
    std::erase_if(fingers_, [](const Finger& f) { return (f.ended || f.canceled) && !f.began; });
    // Cleared only after the erase, or a finger that came down and lifted within one frame would
    // leave before its end was reported.
    for (auto& f : fingers_) f.began = false;
    // Keeps active() true for one more frame, so the empty list after the last touch can be handed
    // on too.
    reportedLastFrame_ = !out.empty();
    return out;
}

}  // namespace backends::sdl
