#pragma once
// A piece taken up on the puzzle screen as a player takes it, for the benchmarks that time a drag.
#include <functional>

#include "engine/core/Vector3.h"
#include "engine/graphics/Camera.h"
#include "engine/input/Input.h"
#include "engine/scene/Engine.h"
#include "game/puzzle/engine/PuzzleController.h"
#include "game/puzzle/game/GameController.h"
#include "game/puzzle/game/PieceTray.h"

namespace benchscenes {

// Out of the strip (a swipe up from its first slot) when the strip holds the loose pieces, else the last loose
// piece on the table; `frame` steps one frame (the engine's own, or the window's). The pointer is left pressed on
// it at `at`; false when no piece was taken up.
inline bool TakeAPiece(engine::Engine& e, game::GameController& gc, game::PuzzleController& big, engine::Vector3& at,
                       const std::function<void()>& frame) {
    game::PieceTray* tray = gc.tray.get();
    if (tray && tray->active() && !tray->held().empty()) {
        const engine::Rect strip = tray->strip->screenRect();
        at = {strip.xMin() + strip.height / 2, strip.center().y, 0};
        e.input().SetPointer({at.x, at.y});
        e.input().SetMouseButton(0, true);
        frame();
        for (int i = 0; i < 3; ++i) {
            at.y += 20;
            e.input().SetPointer({at.x, at.y});
            frame();
        }
    } else {
        const int id = big.movedPieces.back();
        at = engine::Camera::main()->WorldToScreenPoint(big.pieces[static_cast<size_t>(id)]->bounds().center);
        e.input().SetPointer({at.x, at.y});
        e.input().SetMouseButton(0, true);
        frame();
    }
    return big.currentPiece >= 0;
}

}  // namespace benchscenes
