/*
 * Keeps loose puzzle pieces in a scrolling strip on the screen, shrunk to fit its slots. Begin
 * ties the tray to a puzzle and a camera, and End gives the held pieces back. The order in the
 * strip is held_, while inTray_ flags the same ids for quick lookup, so the two must change
 * together. Pointer input, drops and adoption only alter this state and mark it dirty; LateUpdate
 * then places the pieces in the window and hides the others. full_ asks for a pass over all held
 * pieces instead of just those last in the window.
 */
#include "game/puzzle/game/PieceTray.h"

#include <algorithm>
#include <cmath>

#include "engine/graphics/SpriteRenderer.h"
#include "engine/input/Input.h"
#include "engine/scene/Engine.h"
#include "engine/scene/Reflection.h"
#include "engine/scene/Time.h"
#include "engine/scene/Transform.h"

namespace game {

using engine::Input;
using engine::Rect;
using engine::Vector2;
using engine::Vector3;

void PieceTray::Reflect(engine::Reflector<PieceTray>& r) {
    r.field("strip", &PieceTray::strip)
        .field("piecesAbove", &PieceTray::piecesAbove)
        .field("fill", &PieceTray::fill)
        .field("swipePixels", &PieceTray::swipePixels)
        .field("wheelSlots", &PieceTray::wheelSlots)
        .method("TakeAllLoose", &PieceTray::TakeAllLoose)
        .method("SetScroll", &PieceTray::SetScroll)
        .method("ParkForSave", &PieceTray::ParkForSave);
}

namespace {
// The first touch wins over the mouse whenever there is one.
Vector2 PointerOnScreen() {
    if (Input::touchCount() > 0) return Input::GetTouch(0).position;
    const Vector3 m = Input::mousePosition();
    return {m.x, m.y};
}

bool Inside(const Rect& r, Vector2 p) {
    return p.x >= r.xMin() && p.x <= r.xMax() && p.y >= r.yMin() && p.y <= r.yMax();
}

// A loose piece lying on its own, straight under the puzzle's root: the only kind the strip takes.
bool LooseAlone(const PuzzleController& p, int id, const std::vector<char>& moved) {
    // The range test comes first because the id indexes both arrays; the flags must come from
    // MovedFlags for the same puzzle.
    if (id < 0 || id >= static_cast<int>(p.pieces.size()) || !moved[static_cast<size_t>(id)]) return false;
    const auto* t = p.pieces[static_cast<size_t>(id)]->transform.get();
    return t && t->parent() == &p.transform();
}

// Turns the list of moved ids into one flag per piece, so that testing every piece does not search
// the list each time. Ids outside the piece range are dropped.
std::vector<char> MovedFlags(const PuzzleController& p) {
    std::vector<char> moved(p.pieces.size(), 0);
    for (int id : p.movedPieces)
        if (id >= 0 && id < static_cast<int>(moved.size())) moved[static_cast<size_t>(id)] = 1;
    return moved;
}
}  // namespace

Rect PieceTray::StripScreen() const {
    auto* s = strip.get();
    return s ? s->screenRect() : Rect{};
}

// Converts two opposite corners, which describes the strip fully only while the camera is not
// rotated.
Rect PieceTray::StripWorld() const {
    auto* cam = camera_.get();
    const Rect r = StripScreen();
    if (!cam) return {};
    const Vector3 lo = cam->ScreenToWorldPoint({r.xMin(), r.yMin(), 0});
    const Vector3 hi = cam->ScreenToWorldPoint({r.xMax(), r.yMax(), 0});
    return {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
}

float PieceTray::TrayZ() const {
    // Nearer the viewer than any loose piece on the table, farther than one being carried.
    const auto* p = puzzle_.get();
    // With 99 pieces this gives -0.1 - 0.5 = -0.6; a smaller z is nearer.
    return p ? -0.001f * static_cast<float>(p->pieces.size() + 1) - 0.5f : -0.5f;
}

// Slots are squares as high as the strip: 1050 x 200 holds 5. A strip narrower than its height
// still counts as 1, and 0 means there is no usable strip.
int PieceTray::windowSlots() const {
    const Rect r = StripScreen();
    return r.height > 0 ? std::max(1, static_cast<int>(std::floor(r.width / r.height))) : 0;
}

void PieceTray::Begin(PuzzleController* _puzzle, engine::Camera* _camera, Rect _table, float _delay) {
    // The previous puzzle's pieces are released before anything is replaced. As this precedes the
    // argument check, a call without a puzzle, camera or pieces leaves the tray empty and
    // detached.
    End();
    if (!_puzzle || !_camera || _puzzle->pieces.empty()) return;
    puzzle_ = _puzzle;
    camera_ = _camera;
    inTray_.assign(_puzzle->pieces.size(), 0);
    largest_ = 0;
    // One measure for all pieces keeps their relative sizes in the strip; it also sets the spacing
    // when parking.
    for (const auto& piece : _puzzle->pieces) largest_ = std::max({largest_, piece->size.x, piece->size.y});
    const Vector3 lo = _camera->ScreenToWorldPoint({_table.xMin(), _table.yMin(), 0});
    const Vector3 hi = _camera->ScreenToWorldPoint({_table.xMax(), _table.yMax(), 0});
    parkedFrom_ = {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
    scroll_ = 0;
    press_ = {};
    // full_ matters here beyond the first layout: window_ may still list ids of the previous
    // puzzle, and a full pass does not read it.
    dirty_ = full_ = true;

    // Loose pieces out of view (parked by a save, or left off the table) or on the strip come back in, in their
    // order along x, which is the order they were parked in.
    const Rect onStrip = StripWorld();
    const auto moved = MovedFlags(*_puzzle);
    std::vector<std::pair<float, int>> back;
    for (int id = 0; id < static_cast<int>(_puzzle->pieces.size()); ++id) {
        if (!LooseAlone(*_puzzle, id, moved)) continue;
        const engine::Bounds b = _puzzle->pieces[static_cast<size_t>(id)]->bounds();
        const Vector2 c{b.center.x, b.center.y};
        // The whole piece must lie on the table; one that juts over an edge goes back to the strip
        // too.
        const bool inView = b.min().x >= parkedFrom_.xMin() && b.max().x <= parkedFrom_.xMax() &&
                            b.min().y >= parkedFrom_.yMin() && b.max().y <= parkedFrom_.yMax();
        if (Inside(onStrip, c) || !inView) back.emplace_back(c.x, id);
    }
    std::sort(back.begin(), back.end());
    std::vector<int> ids;
    for (const auto& [x, id] : back) ids.push_back(id);
    Adopt(ids, false);
    // A negative delay means loose pieces are not collected on their own; -1 is the off value that
    // Update tests for.
    adoptAt_ = _delay >= 0 ? engine::Time::time() + _delay : -1;
    movedCount_ = _puzzle->movedPieces.size();
}

void PieceTray::End() {
    // Loops over a copy because Release erases from held_. It must run before inTray_ and puzzle_
    // are cleared, as Release needs both to restore a piece.
    if (puzzle_)
        for (int id : std::vector<int>(held_)) Release(id);
    held_.clear();
    inTray_.clear();
    puzzle_ = nullptr;
    adoptAt_ = -1;
    press_ = {};
}

bool PieceTray::Holds(int _id) const {
    return _id >= 0 && _id < static_cast<int>(inTray_.size()) && inTray_[static_cast<size_t>(_id)];
}

// The position is counted in slots and may be fractional. With 12 pieces shown and a window of 5
// it runs from 0 to 7; when everything fits it stays at 0.
void PieceTray::SetScroll(float _slots) {
    const float most = std::max(0.0f, static_cast<float>(Shown().size()) - static_cast<float>(windowSlots()));
    const float s = std::clamp(_slots, 0.0f, most);
    if (s != scroll_) dirty_ = true;
    scroll_ = s;
}

void PieceTray::Adopt(const std::vector<int>& _ids, bool _shuffle) {
    auto* p = puzzle_.get();
    if (!p) return;
    std::vector<int> ids;
    // Pieces already held and ids out of range are skipped. The ids passed in must not repeat,
    // since the flags are only set after this filter.
    for (int id : _ids)
        if (!Holds(id) && id >= 0 && id < static_cast<int>(inTray_.size())) ids.push_back(id);
    if (_shuffle) {
        // Neighbours in the picture must not come side by side: the strip is a heap, not a solution.
        auto& random = engine::Engine::current().random();
        for (size_t i = ids.size(); i > 1; --i)
            std::swap(ids[i - 1], ids[static_cast<size_t>(random.Range(0, static_cast<int>(i)))]);
    }
    for (int id : ids) {
        inTray_[static_cast<size_t>(id)] = 1;
        held_.push_back(id);
    }
    if (!ids.empty()) dirty_ = full_ = true;
}

void PieceTray::Release(int _id) {
    if (!Holds(_id)) return;
    // The bookkeeping is undone first, so it holds even when the puzzle is already gone.
    inTray_[static_cast<size_t>(_id)] = 0;
    held_.erase(std::find(held_.begin(), held_.end(), _id));
    auto* p = puzzle_.get();
    if (!p) return;
    auto& piece = *p->pieces[static_cast<size_t>(_id)];
    if (auto* go = piece.gameObject()) {
        if (!go->activeSelf()) go->SetActive(true);
        const Vector3 c = piece.bounds().center;
        // Back to full size around the same centre and at the same depth, so the piece grows in
        // place instead of jumping.
        Place(_id, c, 1, c.z);
    }
    dirty_ = full_ = true;
}

// Moves a piece so that the centre of its bounds, not its pivot, lands on _centre. The caller must
// have checked puzzle_.
void PieceTray::Place(int _id, Vector3 _centre, float _scale, float _z) {
    auto& piece = *puzzle_->pieces[static_cast<size_t>(_id)];
    engine::Transform* t = piece.transform.get();
    if (!t) return;
    t->SetLocalScale({_scale, _scale, 1});
    // A shadow's offset would grow with the piece: in the strip the pieces lie flat, without one.
    for (int i = 0; i < t->childCount(); ++i) {
        auto& child = t->GetChild(i)->gameObject();
        if (child.activeSelf() != (_scale == 1.0f) && child.GetComponent<engine::SpriteRenderer>())
            child.SetActive(_scale == 1.0f);
    }
    // Measured after scaling, because the offset shrinks with the piece. If the centre lies (0.5,
    // 0.5) from the pivot, a target of (3, 2) puts the pivot at (2.5, 1.5).
    const Vector3 off = piece.bounds().center - t->position();
    t->SetPosition({_centre.x - off.x, _centre.y - off.y, _z});
}

void PieceTray::TakeAllLoose() {
    auto* p = puzzle_.get();
    if (!p) return;
    // adoptAt_ stays set on this return, so a delayed collection is tried again each frame until
    // the carried piece is let go.
    if (p->GetCurrentPiece()) return;
    // Pieces still on their way out of the picture stop where they are headed for: the strip.
    p->StopScatter();
    adoptAt_ = -1;
    const auto moved = MovedFlags(*p);
    std::vector<int> ids;
    for (int id = 0; id < static_cast<int>(p->pieces.size()); ++id)
        if (LooseAlone(*p, id, moved)) ids.push_back(id);
    Adopt(ids, true);
}

bool PieceTray::TakeIfDroppedOn(int _id, Vector3 _screenPoint) {
    auto* p = puzzle_.get();
    if (!p || Holds(_id) || !Inside(StripScreen(), {_screenPoint.x, _screenPoint.y})) return false;
    if (!LooseAlone(*p, _id, MovedFlags(*p))) return false;
    // In at the slot it was dropped on, so a piece set back lands where the player put it.
    const auto shown = Shown();
    int at = SlotAt({_screenPoint.x, _screenPoint.y}, shown);
    auto pos = held_.end();
    // The slot counts only shown pieces, so its id is looked up in the full order. The new piece
    // goes in front of it: dropped on C in A B C, it gives A B X C. Past the last piece it is
    // appended.
    if (at >= 0) pos = std::find(held_.begin(), held_.end(), shown[static_cast<size_t>(at)]);
    inTray_[static_cast<size_t>(_id)] = 1;
    held_.insert(pos, _id);
    dirty_ = full_ = true;
    ++uses_;
    return true;
}

int PieceTray::SlotAt(Vector2 _screen, const std::vector<int>& _shown) const {
    const Rect r = StripScreen();
    const int window = windowSlots();
    if (!Inside(r, _screen) || window <= 0) return -1;
    const float slot = r.height;
    // The slots are centred in the strip. At 1050 x 200 from x = 0, left is 25; a point at x = 430
    // with a scroll of 1.5 gives 405 / 200 + 1.5 = 3.525, so index 3.
    const float left = r.xMin() + (r.width - static_cast<float>(window) * slot) / 2;
    const int k = static_cast<int>(std::floor((_screen.x - left) / slot + scroll_));
    return k >= 0 && k < static_cast<int>(_shown.size()) ? k : -1;
}

// Returns true while the strip uses the input. A press starts undecided, then becomes a scroll or
// a pull. A pull returns false with _pull set and the piece's centre in _pickAt, so that the
// caller can carry on with that piece.
bool PieceTray::HandlePointer(bool& _pull, Vector3& _pickAt) {
    _pull = false;
    auto* p = puzzle_.get();
    if (!p) return false;
    const bool pressed = Input::GetMouseButton(0) || Input::touchCount() > 0;
    const Vector2 at = PointerOnScreen();
    const Rect r = StripScreen();
    if (!press_.on) {
        if (!pressed || p->GetCurrentPiece()) {
            const float wheel = Input::mouseScrollDelta().y;
            if (!p->GetCurrentPiece() && wheel != 0 && Inside(r, at)) {
                SetScroll(scroll_ - wheel * wheelSlots);
                return true;
            }
            return false;
        }
        if (!Inside(r, at)) return false;
        press_ = {true, false, at, at};
        return true;
    }
    if (!pressed) {
        press_.on = false;
        return true;
    }
    const Vector2 d = at - press_.start;
    if (press_.scrolling) {
        // The strip follows the pointer: 100 pixels to the left on a strip 200 high advances it by
        // half a slot.
        if (r.height > 0) SetScroll(scroll_ - (at.x - press_.last.x) / r.height);
        press_.last = at;
        return true;
    }
    // Below the threshold on both axes the press stays undecided, so a tap does nothing. With
    // swipePixels at 10, a move of (12, 4) scrolls and (4, 12) pulls; a tie scrolls.
    if (std::max(std::fabs(d.x), std::fabs(d.y)) < swipePixels) return true;
    if (std::fabs(d.x) >= std::fabs(d.y)) {
        press_.scrolling = true;
        if (r.height > 0) SetScroll(scroll_ - d.x / r.height);
        press_.last = at;
        return true;
    }
    const auto shown = Shown();
    // Looks under the point where the press began, as the pointer may have left that slot, or the
    // strip, by now.
    const int k = SlotAt(press_.start, shown);
    if (k < 0) {
        press_.scrolling = true;  // an empty slot pulls nothing; the press may still scroll
        press_.last = at;
        return true;
    }
    const int id = shown[static_cast<size_t>(k)];
    // Released first, so the bounds read below are those of the full-size piece.
    Release(id);
    press_.on = false;
    _pickAt = p->pieces[static_cast<size_t>(id)]->bounds().center;
    _pull = true;
    ++uses_;
    return false;
}

// Lines the held pieces up beyond the table's right edge at full size, in strip order along x,
// which lets Begin restore that order. The tray still holds them, so the next layout brings them
// back.
void PieceTray::ParkForSave() {
    auto* p = puzzle_.get();
    if (!p) return;
    // Far enough apart that no two parked pieces can be taken for neighbours when the groups are rebuilt.
    const float spacing = 2 * largest_ + 2 * p->groupingDistance;
    const float z = TrayZ();
    // Covers all held pieces, including those the shows filter leaves out. With a largest side of
    // 1 and a grouping distance of 0.2 the centres are 2.4 apart.
    for (size_t k = 0; k < held_.size(); ++k)
        Place(held_[k], {parkedFrom_.xMax() + spacing * static_cast<float>(k + 1), parkedFrom_.center().y, z}, 1, z);
    dirty_ = full_ = true;
}

std::vector<int> PieceTray::Shown() const {
    if (!shows) return held_;
    std::vector<int> out;
    out.reserve(held_.size());
    for (int id : held_)
        if (shows(id)) out.push_back(id);
    return out;
}

void PieceTray::Validate() {
    auto* p = puzzle_.get();
    if (!p) return;
    // Skips the check while the number of moved pieces is unchanged and no full pass is due.
    // Otherwise pieces that no longer lie alone are let go, for instance after joining a group.
    if (p->movedPieces.size() == movedCount_ && !full_) return;
    movedCount_ = p->movedPieces.size();
    const auto moved = MovedFlags(*p);
    for (int id : std::vector<int>(held_))
        if (!LooseAlone(*p, id, moved)) Release(id);
}

void PieceTray::Update() {
    if (adoptAt_ >= 0 && engine::Time::time() >= adoptAt_) TakeAllLoose();
}

void PieceTray::LateUpdate() {
    auto* p = puzzle_.get();
    auto* cam = camera_.get();
    if (!p || !cam) return;
    Validate();
    const Vector3 camAt = cam->transform().position();
    // The pieces live in the world but the strip is fixed to the screen, so any camera move or
    // zoom calls for a new layout.
    if ((camAt - lastCamera_).sqrMagnitude() > 0 || cam->orthographicSize != lastSize_) dirty_ = true;
    if (!dirty_) return;
    dirty_ = false;
    lastCamera_ = camAt;
    lastSize_ = cam->orthographicSize;

    const Rect world = StripWorld();
    const int window = windowSlots();
    if (world.height <= 0 || window <= 0 || largest_ <= 0) return;
    const float slot = world.height;
    const float left = world.xMin() + (world.width - static_cast<float>(window) * slot) / 2;
    // With fill 0.8, a slot of 1.5 and a largest side of 2 the scale is 0.6, making the longest
    // side 1.2, or 0.8 of the slot.
    const float scale = fill * slot / largest_;
    const float z = TrayZ();
    const auto shown = Shown();
    const float most = std::max(0.0f, static_cast<float>(shown.size()) - static_cast<float>(window));
    // Clamped again because pieces may have left, or the filter changed, since the scroll was set.
    scroll_ = std::clamp(scroll_, 0.0f, most);
    std::vector<char> inWindow(p->pieces.size(), 0);
    for (size_t k = 0; k < shown.size(); ++k) {
        const float at = static_cast<float>(k) - scroll_;
        // Shows a piece only if its centre is inside the window. With 5 slots and a scroll of 0.4,
        // piece 0 at -0.4 shows and piece 5 at 4.6 does not.
        if (at <= -0.5f || at >= static_cast<float>(window) - 0.5f) continue;
        const int id = shown[k];
        inWindow[static_cast<size_t>(id)] = 1;
        auto* go = p->pieces[static_cast<size_t>(id)]->gameObject();
        if (go && !go->activeSelf()) go->SetActive(true);
        Place(id, {left + (at + 0.5f) * slot, world.center().y, z}, scale, z);
    }
    // Scrolling only changes which pieces are in the window: only those that were need a look, not the whole strip.
    for (int id : full_ ? held_ : window_)
        if (!inWindow[static_cast<size_t>(id)])
            if (auto* go = p->pieces[static_cast<size_t>(id)]->gameObject(); go && go->activeSelf())
                go->SetActive(false);
    // Cleared only after the hiding pass above, which still needs it; window_ then records what
    // the next short pass has to look at.
    full_ = false;
    window_.clear();
    for (int id : shown)
        if (inWindow[static_cast<size_t>(id)]) window_.push_back(id);
}

}  // namespace game
