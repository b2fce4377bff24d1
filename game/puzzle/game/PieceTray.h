#pragma once
#include <functional>
#include <vector>

#include "engine/core/Rect.h"
#include "engine/core/Vector3.h"
#include "engine/graphics/Camera.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "engine/ui/RectTransform.h"
#include "game/puzzle/engine/PuzzleController.h"

namespace game {

// The strip along the bottom of the table that holds the loose pieces of a large puzzle, side by side and at a
// size a finger can pick whatever the puzzle's size or the zoom: with hundreds of pieces a table has no room to
// lay them all out. A sideways swipe (or the wheel) on the strip scrolls it, a swipe up pulls the piece under the
// finger out onto the table, and a single piece dropped on the strip goes back into it. Pieces outside the part in
// view are switched off, so a strip of a thousand pieces draws and picks as a few.
//
// Terms: a "slot" is one square place in the strip; the "window" is the run of slots on screen; `scroll` is the
// slot (fractional while it glides) at the window's left end.
class PieceTray : public engine::Component {
    DV_COMPONENT(PieceTray)
public:
    // The strip's place on screen (a UI element along the bottom of the table).
    engine::Ref<engine::RectTransform> strip;
    // Puzzles of more pieces than this use the strip.
    int piecesAbove = 100;
    // The part of a slot a piece fills.
    float fill = 0.85f;
    // Screen pixels a press moves before it reads as a swipe.
    float swipePixels = 12;
    // Slots the wheel scrolls per notch.
    float wheelSlots = 1;

    // Whether a puzzle of this many pieces gets the strip.
    bool WantedFor(const PuzzleController& _puzzle) const {
        return static_cast<int>(_puzzle.pieces.size()) > piecesAbove;
    }
    // Starts serving `_puzzle` seen through `_camera`, with `_table` the part of the screen the puzzle is fitted to
    // (the strip below it): the loose pieces out of view or on the strip come in at once, in their order along x,
    // and every loose piece outside a group comes in `_delay` seconds from now (the scatter), shuffled.
    void Begin(PuzzleController* _puzzle, engine::Camera* _camera, engine::Rect _table, float _delay);
    // No puzzle served: every piece it holds is itself again (full size, shown).
    void End();
    bool active() const { return puzzle_ != nullptr; }

    // Every loose piece outside a group goes into the strip, shuffled, after those already in it.
    void TakeAllLoose();
    // A single piece dropped at a screen point on the strip goes in there; anything else stays where it is.
    bool TakeIfDroppedOn(int _id, engine::Vector3 _screenPoint);
    // Reads the pointer before the puzzle does. True while a press that began on the strip is the strip's
    // (waiting to tell a swipe from a pull, or scrolling): the puzzle and the camera must leave it alone. On a pull
    // the piece leaves the strip under the press and `_pickAt` is the world point the puzzle should pick it at.
    bool HandlePointer(bool& _pull, engine::Vector3& _pickAt);
    // Puts every piece it holds at full size at a place of its own beyond the table, in strip order, where the next
    // start finds them again; the strip lays them out anew at its next frame.
    void ParkForSave();

    // How often the player has pulled a piece out of the strip or put one back, since the game started.
    int uses() const { return uses_; }

    bool Holds(int _id) const;
    const std::vector<int>& held() const { return held_; }
    float scroll() const { return scroll_; }
    void SetScroll(float _slots);
    // Slots the window shows whole.
    int windowSlots() const;
    // A filter on what the strip shows (the edge pieces only, say); null shows every piece it holds.
    std::function<bool(int)> shows;

    // The layout is made again at the next frame (after the filter changed, say).
    void Refresh() { dirty_ = full_ = true; }

    void Update() override;
    void LateUpdate() override;

    static void Reflect(engine::Reflector<PieceTray>& r);

private:
    struct Press {
        bool on = false;
        bool scrolling = false;
        engine::Vector2 start{}, last{};
    };
    engine::Rect StripScreen() const;
    // The strip in world units as the camera sees it now.
    engine::Rect StripWorld() const;
    void Adopt(const std::vector<int>& _ids, bool _shuffle);
    void Release(int _id);
    void Place(int _id, engine::Vector3 _centre, float _scale, float _z);
    std::vector<int> Shown() const;
    // Lets go of what has left the strip behind its back: placed by a hint, joined to a group.
    void Validate();
    // Index into Shown() of the slot under a screen point, or -1.
    int SlotAt(engine::Vector2 _screen, const std::vector<int>& _shown) const;
    float TrayZ() const;
    engine::Ref<PuzzleController> puzzle_;
    engine::Ref<engine::Camera> camera_;
    std::vector<int> held_;
    std::vector<char> inTray_;
    float scroll_ = 0;
    float adoptAt_ = -1;         // game time the scatter comes in; below 0: none pending
    float largest_ = 0;          // the largest side of any piece at full size, world units
    engine::Rect parkedFrom_{};  // the table's world rectangle at Begin: pieces are parked right of it
    Press press_;
    size_t movedCount_ = 0;
    int uses_ = 0;
    bool dirty_ = true;
    // Which pieces it holds, or how it shows them, changed since the last layout: every piece gets a look.
    bool full_ = true;
    std::vector<int> window_;  // the pieces in the window at the last layout
    engine::Vector3 lastCamera_{};
    float lastSize_ = 0;
};

}  // namespace game
