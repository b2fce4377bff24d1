#pragma once
#include <functional>
#include <set>
#include <string>

#include "engine/core/Vector2.h"
#include "engine/core/Vector3.h"

namespace game {

class GameController;
class PuzzleController;

// Plays the level the puzzle manager shows, the way a person does: pointer down on a loose piece, drag it to
// where it belongs, release, wait for the glide. It only ever moves the pointer, through a sink that a headless
// run points at the engine's input state and a window test at the window's own event queue. Call Tick once
// before each frame.
class PuzzleBot {
public:
    // Screen pixels with the origin at the bottom left, and whether the primary button is held.
    using PointerSink = std::function<void(engine::Vector2 screen, bool down)>;
    // Holds the turn key down (true) or lets it go (false); a level with turned pieces needs it.
    using TurnSink = std::function<void(bool down)>;
    explicit PuzzleBot(PointerSink sink, TurnSink turn = {}) : sink_(std::move(sink)), turn_(std::move(turn)) {}

    enum class Status { Waiting, Playing, Won, Stuck };
    Status Tick();
    // What the bot did last, for a demo to print ("picked piece 7", ...); empty when nothing new happened.
    std::string TakeReport();
    int placed() const { return placed_; }

private:
    enum class Phase { Settle, Press, Check, TurnPress, TurnRelease, Drag, Drop, Release, Glide, PanMove, PanRelease };
    GameController* Controller() const;
    engine::Vector2 ToScreen(engine::Vector3 world) const;
    engine::Vector3 HomeOfHeld(const PuzzleController& p) const;
    // Whether what is held stands turned away from the way it lies in the picture.
    static bool HeldIsTurned(const PuzzleController& p);
    // Drags the table (not a piece) so that the pieces under the HUD come out; false when no free spot is found.
    bool StartPan(const PuzzleController& p);

    PointerSink sink_;
    TurnSink turn_;
    Phase phase_ = Phase::Settle;
    float waitUntil_ = -1;
    int target_ = -1;
    engine::Vector3 home_{};
    engine::Vector2 last_{};
    engine::Vector2 panTo_{};
    std::set<int> unreachable_;  // pieces a press did not pick (under the HUD, say) since the last success
    int placed_ = 0;
    int misses_ = 0;
    std::string report_;
};

}  // namespace game
