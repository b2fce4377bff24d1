#include "scenes/ui/TutorialHand.h"

#include <algorithm>
#include <cmath>

#include "engine/graphics/Camera.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Reflection.h"
#include "engine/scene/Time.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "game/puzzle/game/GameController.h"
#include "game/puzzle/game/GameManagerPuzzle.h"

namespace scenes {

void TutorialHand::Reflect(engine::Reflector<TutorialHand>&) {}

game::GameController* TutorialHand::Current() {
    auto* m = game::GameManagerPuzzle::Instance();
    if (!m || m->currentLevel < 0 || m->currentLevel >= static_cast<int>(m->gameControllerScripts.size()))
        return nullptr;
    return m->gameControllerScripts[static_cast<size_t>(m->currentLevel)].get();
}

void TutorialHand::OnEnable() {
    clock_ = 0;
    startPieces_ = -1;
    if (auto* gc = Current())
        if (auto* puzzle = gc->puzzle.get()) startPieces_ = puzzle->remainingPieces();
}

namespace {
// The first loose piece in sight, or null.
const game::PuzzlePiece* FirstShown(const game::PuzzleController& puzzle) {
    for (int moved : puzzle.movedPieces) {
        const auto id = static_cast<size_t>(moved);
        if (id >= puzzle.pieces.size() || !puzzle.pieces[id] || !puzzle.pieces[id]->transform) continue;
        const auto* go = puzzle.pieces[id]->gameObject();
        if (go && go->activeInHierarchy()) return puzzle.pieces[id].get();
    }
    return nullptr;
}

// The caption under the hand is wider than the hand: near a screen edge (a piece in the strip's first slot) it
// slides sideways so that it is read whole, and comes back under the hand when there is room.
void KeepTipOnScreen(engine::RectTransform& hand, const engine::Canvas& canvas) {
    auto* tip = hand.transform().Find("Tip");
    auto* tipRt = tip ? tip->gameObject().GetComponent<engine::RectTransform>() : nullptr;
    auto* canvasRt = canvas.gameObject().GetComponent<engine::RectTransform>();
    if (!tipRt || !canvasRt) return;
    const float width = canvasRt->rect().width, half = tipRt->sizeDelta.x / 2;
    // the tip hangs from the hand's bottom middle; the hand's anchor is the canvas's left edge
    const float middle = hand.anchoredPosition.x + (0.5f - hand.pivot.x) * hand.sizeDelta.x;
    const float lowest = half - middle, highest = width - half - middle;
    tipRt->anchoredPosition.x = lowest > highest ? (lowest + highest) / 2 : std::clamp(0.0f, lowest, highest);
}
}  // namespace

void TutorialHand::Update() {
    auto* gc = Current();
    auto* puzzle = gc ? gc->puzzle.get() : nullptr;
    if (!puzzle) return;
    if (startPieces_ < 0) startPieces_ = puzzle->remainingPieces();
    // One piece home is all the lesson needs.
    if (puzzle->remainingPieces() < startPieces_) {
        gameObject().SetActive(false);
        return;
    }
    auto* camera = gc->gameCamera.get();
    auto* rt = GetComponent<engine::RectTransform>();
    auto* canvas = GetComponentInParent<engine::Canvas>();
    if (!camera || !rt || !canvas || puzzle->movedPieces.empty()) return;
    // A piece in sight: the strip and the edge filter hide pieces, which would lead the hand off the screen.
    const game::PuzzlePiece* shownPiece = FirstShown(*puzzle);
    if (!shownPiece) return;
    const auto& piece = *shownPiece;
    const engine::Vector3 from = piece.transform->position();
    const engine::Vector3 to = puzzle->transform().TransformPoint(piece.startPosition);

    // rest over the piece, glide eased, rest over the place
    clock_ = std::fmod(clock_ + engine::Time::unscaledDeltaTime(), kLoop);
    const float t = std::clamp((clock_ / kLoop - 0.2f) / 0.6f, 0.0f, 1.0f);
    progress_ = t * t * (3 - 2 * t);
    const engine::Vector3 a = camera->WorldToScreenPoint(from), b = camera->WorldToScreenPoint(to);
    const float scale = canvas->scaleFactor();
    // the fingertip (the icon's upper middle) sits on the point
    rt->anchoredPosition = {(a.x + (b.x - a.x) * progress_) / scale + 8, (a.y + (b.y - a.y) * progress_) / scale - 40};
    KeepTipOnScreen(*rt, *canvas);
}

}  // namespace scenes
