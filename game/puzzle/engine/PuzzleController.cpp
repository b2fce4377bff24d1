/*
 * Runs the puzzle board: pieces are picked up, dragged, turned, swapped and dropped, overlapping
 * ones join into groups, and those close enough to their place go home. ProcessPuzzle drives a
 * frame through PickUp or Swap, Follow, Turn and Drop, and Drop in turn collects overlaps, merges
 * them and settles what was held. A piece is named by its index in pieces; movedPieces lists those
 * away from home and ungroupedPieces the single ones among them. A currentPiece of -1 means an
 * empty hand. The lists are updated when a move begins, so they run ahead of the glides on screen.
 */
#include "game/puzzle/engine/PuzzleController.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Debug.h"
#include "engine/core/Random.h"
#include "engine/input/Input.h"
#include "engine/io/app/AppServices.h"
#include "engine/scene/Engine.h"
#include "engine/scene/Reflection.h"
#include "game/puzzle/engine/PieceGrid.h"

namespace game {

using engine::Bounds;
using engine::Debug;
using engine::GameObject;
using engine::Input;
using engine::Quaternion;
using engine::Time;
using engine::Transform;
using engine::Vector2;
using engine::Vector3;

PuzzleController::PuzzleController() = default;

// The strings are the names the reflector knows these members by, and they need not equal the C++
// names: "DecomposePuzzle" is bound to DecomposePuzzleAll.
void PuzzleController::Reflect(engine::Reflector<PuzzleController>& r) {
    r.field("enablePositionSaving", &PuzzleController::enablePositionSaving)
        .field("enablePiecesGroups", &PuzzleController::enablePiecesGroups)
        .field("assembleInAnyPlace", &PuzzleController::assembleInAnyPlace)
        .field("randomizeRotation", &PuzzleController::randomizeRotation)
        .field("changeOnlyRotation", &PuzzleController::changeOnlyRotation)
        .field("fullyIn3D", &PuzzleController::fullyIn3D)
        .field("anchoring", &PuzzleController::anchoring)
        .field("decomposeToLeft", &PuzzleController::decomposeToLeft)
        .field("decomposeToRight", &PuzzleController::decomposeToRight)
        .field("decomposeToTop", &PuzzleController::decomposeToTop)
        .field("decomposeToBottom", &PuzzleController::decomposeToBottom)
        .field("horizontalAreasSize", &PuzzleController::horizontalAreasSize)
        .field("autoHorizontalAreaOffset", &PuzzleController::autoHorizontalAreaOffset)
        .field("horizontalAreaOffset", &PuzzleController::horizontalAreaOffset)
        .field("verticalAreasSize", &PuzzleController::verticalAreasSize)
        .field("autoVerticalAreaOffset", &PuzzleController::autoVerticalAreaOffset)
        .field("verticalAreaOffset", &PuzzleController::verticalAreaOffset)
        .field("movementTime", &PuzzleController::movementTime)
        .field("rotationSpeed", &PuzzleController::rotationSpeed)
        .field("gradualRotation", &PuzzleController::gradualRotation)
        .field("dragOffsetZ", &PuzzleController::dragOffsetZ)
        .field("dragTiltSpeed", &PuzzleController::dragTiltSpeed)
        .field("mobileDragOffsetY", &PuzzleController::mobileDragOffsetY)
        .field("centerDraggedPiece", &PuzzleController::centerDraggedPiece)
        .field("alternativeDragging", &PuzzleController::alternativeDragging)
        .field("allowedDistance", &PuzzleController::allowedDistance)
        .field("allowedRotation", &PuzzleController::allowedRotation)
        .field("groupingDistance", &PuzzleController::groupingDistance)
        .field("invertedRules", &PuzzleController::invertedRules)
        .field("swapPuzzleMode", &PuzzleController::swapPuzzleMode)
        .field("state", &PuzzleController::state)
        .field("movedPieces", &PuzzleController::movedPieces)
        .field("ungroupedPieces", &PuzzleController::ungroupedPieces)
        .field("pieceCenterOffset", &PuzzleController::pieceCenterOffset)
        .field("oldPointerPosition", &PuzzleController::oldPointerPosition)
        .field("currentPiece", &PuzzleController::currentPiece)
        .field("swapPiece", &PuzzleController::swapPiece)
        .field("currentObject", &PuzzleController::currentObject)
        .field("timeToRotate", &PuzzleController::timeToRotate)
        .field("grabTime", &PuzzleController::grabTime)
        .method("ProcessPuzzle", &PuzzleController::ProcessPuzzle)
        .method("MovePiece", &PuzzleController::MovePiece)
        .method("MovePieceWithDelay", &PuzzleController::MovePieceWithDelay)
        .method("ReturnPiece", &PuzzleController::ReturnPiece)
        .method("ReturnCurrentPiece", &PuzzleController::ReturnCurrentPiece)
        .method("ReturnAll", &PuzzleController::ReturnAll)
        .method("UpdateUngroupedPiecesList", &PuzzleController::UpdateUngroupedPiecesList)
        .method("CreateUngroupedPiecesList", &PuzzleController::CreateUngroupedPiecesList)
        .method("TryToClampAllGroups", &PuzzleController::TryToClampAllGroups)
        .method("Prepare", &PuzzleController::Prepare)
        .method("CalculateBounds", &PuzzleController::CalculateBounds)
        .method("DecomposePuzzle", &PuzzleController::DecomposePuzzleAll)
        .method("ShufflePuzzle", &PuzzleController::ShufflePuzzle)
        .method("ChangeHorizontalAreasSize", &PuzzleController::ChangeHorizontalAreasSize)
        .method("NonrandomPuzzle", &PuzzleController::NonrandomPuzzle)
        .method("SetPiecesActive", &PuzzleController::SetPiecesActive)
        .method("SetAnchor", &PuzzleController::SetAnchor)
        .method("SaveProgress", &PuzzleController::SaveProgress)
        .method("LoadProgress", &PuzzleController::LoadProgress)
        .method("ResetProgress", &PuzzleController::ResetProgress);
}

// ---------------------------------------------------------------- lists

bool PuzzleController::IsMoved(int id) const {
    return std::find(movedPieces.begin(), movedPieces.end(), id) != movedPieces.end();
}

void PuzzleController::RemoveMoved(int id) {
    auto it = std::find(movedPieces.begin(), movedPieces.end(), id);
    // erase keeps the order of the remaining ids, which matters because GetPointedPieceId searches
    // this list from the back to decide which of two overlapping pieces is picked.
    if (it != movedPieces.end()) movedPieces.erase(it);
}

void PuzzleController::RemoveUngrouped(int id) {
    auto it = std::find(ungroupedPieces.begin(), ungroupedPieces.end(), id);
    if (it != ungroupedPieces.end()) ungroupedPieces.erase(it);
}

// Drops the ids that are out of range, have no transform or no longer hang directly under the
// root, as happens when a piece joins a group. It removes entries but adds none;
// CreateUngroupedPiecesList builds the list anew.
void PuzzleController::UpdateUngroupedPiecesList() {
    const Transform* me = &root();
    for (size_t i = 0; i < ungroupedPieces.size();) {
        int id = ungroupedPieces[i];
        Transform* t = id >= 0 && id < static_cast<int>(pieces.size()) ? pieces[id]->transform.get() : nullptr;
        if (!t || t->parent() != me)
            ungroupedPieces.erase(ungroupedPieces.begin() + static_cast<std::ptrdiff_t>(i));
        else
            ++i;
    }
}

// Starts over from movedPieces, so a piece that came back under the root is listed again, in the
// order of movedPieces.
void PuzzleController::CreateUngroupedPiecesList() {
    ungroupedPieces.clear();
    const Transform* me = &root();
    for (int id : movedPieces) {
        if (id < 0 || id >= static_cast<int>(pieces.size())) continue;
        Transform* t = pieces[id]->transform.get();
        if (t && t->parent() == me) ungroupedPieces.push_back(id);
    }
}

// ---------------------------------------------------------------- queries

bool PuzzleController::IsAssembled() const {
    // When the picture may be assembled anywhere, one group with no single piece left over counts
    // as done, even though its members are still in movedPieces. With two groups the test falls
    // through to the usual one.
    if (assembleInAnyPlace && enablePiecesGroups && ungroupedPieces.empty()) {
        auto groups = gameObject().GetComponentsInChildren<PuzzlePieceGroup>(false);
        if (groups.size() == 1) return true;
    }
    return movedPieces.empty();
}

bool PuzzleController::IsPieceInPlace(int _id, float _allowedDistance, float _allowedRotation) const {
    if (_id < 0 || _id >= static_cast<int>(pieces.size())) return false;
    return IsPieceInPlace(*pieces[_id], _allowedDistance, _allowedRotation);
}

// startPosition is local to the root, so it is turned into a world point before the comparison;
// the test keeps working when the whole board is moved or scaled.
bool PuzzleController::IsPieceInPlace(const PuzzlePiece& _piece, float _allowedDistance, float _allowedRotation) const {
    Transform* t = _piece.transform.get();
    if (!t) return false;
    Vector3 home = root().TransformPoint(_piece.startPosition);
    Vector3 p = t->position();
    if (fullyIn3D) {
        // The comparison is strict and written as a negated "less than", so a distance equal to
        // the tolerance fails, and so does a NaN.
        if (!((p - home).sqrMagnitude() < _allowedDistance * _allowedDistance)) return false;
    } else {
        // On a flat table z is left out, because it serves for lifting a dragged piece. An offset
        // of 3 and 4 gives a distance of 5, which a tolerance of 5 rejects.
        float dx = p.x - home.x, dy = p.y - home.y;
        if (!(std::sqrt(dx * dx + dy * dy) < _allowedDistance)) return false;
    }
    if (!randomizeRotation) return true;
    // Quaternion components, not angles: for small turns about z this accepts up to about twice the tolerance.
    return std::fabs(t->localRotation().z - _piece.startRotation.z) * 57.29578f < _allowedRotation;
}

int PuzzleController::GetPointedPieceId(Vector3 _pointerPosition, bool _onlyMoved) const {
    auto hit = [&](int id) {
        if (id < 0 || id >= static_cast<int>(pieces.size())) return false;
        // a piece set aside from view (the edge-pieces view) cannot be picked up
        if (GameObject* go = pieces[id]->gameObject(); go && !go->activeInHierarchy()) return false;
        // The piece's box is tested, not its outline, and the pointer takes the box's own z, so
        // that only x and y decide.
        Bounds b = pieces[id]->bounds();
        return b.Contains({_pointerPosition.x, _pointerPosition.y, b.center.z});
    };
    if (_onlyMoved) {
        // From the back, so that of overlapping pieces the one added to the list last wins; with
        // movedPieces {2, 5} under the pointer, 5 is picked.
        for (auto it = movedPieces.rbegin(); it != movedPieces.rend(); ++it)
            if (hit(*it)) return *it;
    } else {
        for (int id = static_cast<int>(pieces.size()) - 1; id >= 0; --id)
            if (hit(id)) return id;
    }
    return -1;
}

int PuzzleController::GetPieceId(const PuzzlePiecePtr& _piece) const {
    for (size_t i = 0; i < pieces.size(); ++i)
        if (pieces[i] == _piece) return static_cast<int>(i);
    return -1;
}

// Looks the id up in a cache and trusts an entry only if that slot of pieces still holds this very
// piece. Otherwise the cache is rebuilt from the array, which is how it follows changes to pieces
// without being told. A piece that is not in the array yields -1, after a rebuild.
int PuzzleController::IdOf(const PuzzlePiece* piece) const {
    auto it = idOf_.find(piece);
    if (it != idOf_.end() && it->second < static_cast<int>(pieces.size()) && pieces[it->second].get() == piece)
        return it->second;
    idOf_.clear();
    for (size_t i = 0; i < pieces.size(); ++i) idOf_[pieces[i].get()] = static_cast<int>(i);
    it = idOf_.find(piece);
    return it == idOf_.end() ? -1 : it->second;
}

PuzzlePiecePtr PuzzleController::GetCurrentPiece() const {
    if (currentPiece < 0 || currentPiece >= static_cast<int>(pieces.size())) return nullptr;
    return pieces[currentPiece];
}

// ---------------------------------------------------------------- moving pieces

void PuzzleController::Bookkeep(int id, Vector3 target) {
    const auto& piece = pieces[id];
    // A squared length below 1e-10 is a distance under 0.00001. The return methods pass
    // startPosition itself as the target, which makes the difference zero and counts the piece as
    // assembled, before its glide has ended.
    if ((target - piece->startPosition).sqrMagnitude() < 1e-10f) {
        Debug::Log("Assemble 1");
        piece->Assemble();
        RemoveMoved(id);
        RemoveUngrouped(id);
    } else if (!IsMoved(id)) {
        // A new entry goes to the back, where picking looks first; a piece already listed keeps
        // its place.
        movedPieces.push_back(id);
    }
}

// The time has three meanings: zero jumps to the target at once, a negative value takes the
// movementTime field, and a positive one is the length of the glide. An id out of range logs a
// warning and moves nothing.
void PuzzleController::MovePiece(int _id, Vector3 _targetPosition, bool _useLocalSpace, float _movementTime) {
    if (_id < 0 || _id >= static_cast<int>(pieces.size())) {
        Debug::LogWarning("<color=red>WARNING</color>: No suitable piece for returning (all in place or grouped)",
                          &gameObject());
        return;
    }
    const auto& piece = pieces[_id];
    // A direct move replaces the scatter, so the old scatter target must not be kept as the place
    // the piece is headed for.
    scatterTargets_.erase(_id);
    if (_movementTime != 0) {
        if (_movementTime < 0) _movementTime = movementTime;
        StartSequence(piece->Move(_targetPosition, _useLocalSpace, _movementTime));
    } else if (Transform* t = piece->transform.get()) {
        // The jump does not go through Move, so the target is recorded here by hand.
        piece->targetPosition = _targetPosition;
        if (_useLocalSpace)
            t->SetLocalPosition(_targetPosition);
        else
            t->SetPosition(_targetPosition);
    }
    Bookkeep(_id, _targetPosition);
    Debug::Log("Assemble 2");
    engine::AppServices::Vibrate();
}

void PuzzleController::StopScatter() {
    // This is not limited to scatters: the glides MovePiece starts are sequences too. The recorded
    // targets go with them, since no glide leads there any more.
    StopAllSequences();
    scatterTargets_.clear();
}

void PuzzleController::MovePieceWithDelay(int _id, Vector3 _targetPosition, bool _useLocalSpace, float _movementTime,
                                          float _delay) {
    StartSequence(MoveWithDelay(_id, _targetPosition, _useLocalSpace, _movementTime, _delay));
}

// The bookkeeping runs before the wait, so a piece with a long delay is in movedPieces, or out of
// it, from the start. A scatter can therefore be started piece by piece with growing delays while
// the lists already show its outcome.
engine::Sequence PuzzleController::MoveWithDelay(int _id, Vector3 _targetPosition, bool _useLocalSpace,
                                                 float _movementTime, float _delay) {
    Debug::Log("Enter");
    // No range check here in the design; a stray id must still never index past the array.
    if (_id < 0 || _id >= static_cast<int>(pieces.size())) co_return;
    // A copy of the pointer, not a reference into pieces: the array may change while the sequence
    // waits.
    PuzzlePiecePtr piece = pieces[_id];
    Bookkeep(_id, _targetPosition);
    Debug::Log("Assemble 2");
    scatterTargets_.erase(_id);
    // Bookkeep has just run, so IsMoved is false for a piece sent home and no scatter target is
    // kept for it. A local target is stored as a world point, because ForgetArrivedScatters
    // compares it with the world position.
    if (_movementTime != 0 && IsMoved(_id))
        if (Transform* t = piece->transform.get()) {
            Transform* parent = t->parent();
            scatterTargets_[_id] = _useLocalSpace && parent ? parent->TransformPoint(_targetPosition) : _targetPosition;
        }
    if (_movementTime == 0) {
        if (Transform* t = piece->transform.get()) {
            if (_useLocalSpace)
                t->SetLocalPosition(_targetPosition);
            else
                t->SetPosition(_targetPosition);
        }
        // A jump is made at once; the delay is not waited for.
        co_return;
    }
    if (_movementTime < 0) _movementTime = movementTime;
    co_await engine::seconds(_delay);
    // The glide is a sequence of its own, so this one ends as soon as the delay is over.
    StartSequence(piece->Move(_targetPosition, _useLocalSpace, _movementTime));
}

void PuzzleController::ReturnPiece(int _id, float _movementTime) {
    if (_id >= static_cast<int>(pieces.size())) return;
    if (_id < 0) {
        // A negative id asks for a random piece. With groups enabled the choice is among the
        // single pieces, so that none is pulled out of a group.
        const auto& from = enablePiecesGroups ? ungroupedPieces : movedPieces;
        if (from.empty()) return;
        // The upper bound is the list's size, so an empty list has to be turned away first.
        _id = from[engine::Engine::current().random().Range(0, static_cast<int>(from.size()))];
        if (_id < 0 || _id >= static_cast<int>(pieces.size())) return;
    }
    const auto& piece = pieces[_id];
    // The turn is undone at once, while the position may still glide home.
    if (randomizeRotation)
        if (Transform* t = piece->transform.get()) t->SetLocalRotation(piece->startRotation);
    MovePiece(_id, piece->startPosition, true, _movementTime);
}

void PuzzleController::ReturnCurrentPiece(float _movementTime) {
    auto piece = GetCurrentPiece();
    // With nothing held, currentPiece is -1, which ReturnPiece would read as a request for a
    // random piece; here it does nothing.
    if (!piece) return;
    MovePiece(currentPiece, piece->startPosition, true, _movementTime);
    Debug::Log("Fit");
    if (randomizeRotation)
        if (Transform* t = piece->transform.get()) t->SetLocalRotation(piece->startRotation);
}

void PuzzleController::ReturnAll(float _movementTime) {
    // Walks pieces rather than movedPieces, because MovePiece takes ids out of movedPieces as they
    // go home.
    for (int i = 0; i < static_cast<int>(pieces.size()); ++i)
        MovePiece(i, pieces[i]->startPosition, true, _movementTime);
}

// ---------------------------------------------------------------- the frame

// One frame of play, in the order the player lives it: a press picks a piece up (or, in swap mode, a second press
// swaps two), the held piece follows the pointer, turns and tilts, and a release drops it. Each step sets `state`
// when something happened; the last one to do so is what the frame reports.
PuzzleState PuzzleController::ProcessPuzzle(Vector3 _pointerPosition, bool _dragInput, float _rotationDirection) {
    if (IsAssembled()) return PuzzleState::PuzzleAssembled;
    ForgetArrivedScatters();

    Vector3 pointer = _pointerPosition;
    float rotation = _rotationDirection;
    // A turn input counts as a press as well, so it can pick a piece up and keeps it held while it
    // lasts.
    bool pressed = _dragInput || rotation != 0;
    state = PuzzleState::None;
    const float now = Time::time();

    if (pressed && currentPiece < 0) {
        // A new pick-up needs 0.1 s since the last pick-up or swap, so one press never grabs twice.
        if (now < grabTime + 0.1f) return PuzzleState::None;
        PickUp(pointer, now);
    } else if (swapPuzzleMode && Input::GetMouseButtonDown(0) && swapPiece < 0) {
        // The swap has emptied the hand, so the frame ends here; a failed one goes on with the
        // first piece still held.
        if (Swap(pointer, now)) return PuzzleState::DropPiece;
    }

    GameObject* dragged = currentObject.get();
    if (!dragged || currentPiece < 0) {
        // Object and id are reset together, so that a hand which lost one of them is empty and the
        // next press starts a fresh pick-up.
        currentObject = nullptr;
        currentPiece = -1;
        return PuzzleState::None;
    }
    Transform& moving = dragged->transform();
    currentObjectTransform = &moving;
    // Held as a pointer of its own, so that the piece can still be used while Drop resets
    // currentPiece.
    const PuzzlePiecePtr held = pieces[currentPiece];

    // Click to take, click to drop: after the first 0.1 s the input is read the other way round. A
    // piece taken at 2.0 counts as held until 2.1; at 2.5 it follows the pointer while the button
    // is up, and a press drops it.
    if (alternativeDragging) pressed = now > grabTime + 0.1f ? !pressed : true;
    Follow(*held, moving, pointer, rotation);
    Turn(*held, moving, pointer, rotation, now);
    if (!pressed) Drop(held, *dragged);
    return state;
}

void PuzzleController::ForgetArrivedScatters() {
    // A scattered piece that has arrived is where it is headed; from here on its own place is what counts.
    for (auto it = scatterTargets_.begin(); it != scatterTargets_.end();) {
        Transform* t = pieces[static_cast<size_t>(it->first)]->transform.get();
        // The limit is on the squared distance, so 0.01 means within 0.1 units. An entry whose
        // piece has no transform is dropped as well.
        if (!t || (t->position() - it->second).sqrMagnitude() <= 0.01f)
            it = scatterTargets_.erase(it);
        else
            ++it;
    }
}

void PuzzleController::PickUp(Vector3 pointer, float now) {
    // Searching the moved pieces alone keeps assembled ones fixed. A miss leaves -1, which
    // ProcessPuzzle then treats as an empty hand.
    currentPiece = GetPointedPieceId({pointer.x, pointer.y, 0}, true);
    if (currentPiece < 0) return;
    const auto& piece = pieces[currentPiece];
    scatterTargets_.erase(currentPiece);
    GameObject* pieceObject = piece->gameObject();
    if (enablePiecesGroups) {
        GameObject* moving = PuzzlePieceGroup::GetGroupObjectIfPossible(pieceObject);
        currentObject = moving;
        currentObjectTransform = &moving->transform();
        // Empty when what moves has no group component; the later steps tell a single piece from a
        // group by this field.
        currentGroup = moving->GetComponent<PuzzlePieceGroup>();
    } else {
        currentObject = pieceObject;
        currentObjectTransform = &pieceObject->transform();
    }
    Vector2 offset;
    if (currentGroup) {
        offset = {0, 0};  // the group's pivot, the middle of its members, goes under the pointer
    } else if (centerDraggedPiece) {
        offset = piece->GetPieceCenterOffset();
    } else {
        Vector3 p = pieceObject->transform().position();
        // Keeps the grip point under the pointer: taken at x = 5, a piece at x = 3 has offset 2
        // and is then placed at pointer.x - 2, so it does not jump.
        offset = {pointer.x - p.x, pointer.y - p.y};
    }
    pieceCenterOffset = {offset.x, offset.y, 0};
    if (!changeOnlyRotation && !swapPuzzleMode) {
        Vector3 p = currentObjectTransform->position();
        // Subtracting dragOffsetZ lifts what is dragged out of the plane of the others. Drop adds
        // the same amount back, so the value must not change in between.
        currentObjectTransform->SetPosition({pointer.x - offset.x, pointer.y - offset.y, p.z - dragOffsetZ});
    }
    state = PuzzleState::DragPiece;
    grabTime = now;
}

bool PuzzleController::Swap(Vector3 pointer, float now) {
    swapPiece = GetPointedPieceId(pointer, true);
    // The partner must be another moved piece. On a miss swapPiece goes back to -1, because
    // ProcessPuzzle tries a swap only while it is negative.
    if (swapPiece < 0 || currentPiece < 0 || swapPiece == currentPiece) {
        swapPiece = -1;
        return false;
    }
    Transform* a = pieces[currentPiece]->transform.get();
    Transform* b = pieces[swapPiece]->transform.get();
    if (a && b) {
        // Both places are read before either piece moves, since the first move may already change
        // one of them. They are local positions, the space in which Bookkeep compares with
        // startPosition, so a swap can bring a piece home.
        Vector3 posA = a->localPosition(), posB = b->localPosition();
        int held = currentPiece, other = swapPiece;
        MovePiece(held, posB, true, movementTime * 0.5f);
        MovePiece(other, posA, true, movementTime * 0.5f);
    }
    currentObject = nullptr;
    currentPiece = -1;
    swapPiece = -1;
    // Restarts the 0.1 s guard, so that the press which swapped does not pick up a piece in the
    // next frame.
    grabTime = now;
    return true;
}

// Pointer and rotation are passed by reference on purpose: Turn, which runs next, works with the
// values adjusted here.
void PuzzleController::Follow(const PuzzlePiece& held, Transform& moving, Vector3& pointer, float& rotation) {
    if (Input::touchCount() > 0) {
        // Extents are half sizes: with extents.y = 0.5 and mobileDragOffsetY = 1 the piece rides
        // one full height above the finger.
        pointer.y += held.bounds().extents.y * 2.0f * mobileDragOffsetY;  // keep the piece above the finger
    } else if (changeOnlyRotation) {
        // Where pieces can just be turned, holding one without touch input is itself the command
        // to turn, so no separate turn input is needed.
        rotation = 1;
    }
    if (!changeOnlyRotation && !swapPuzzleMode) {
        Vector3 p = moving.position();
        // z is left as it is, to preserve the lift given at pick-up.
        moving.SetPosition({pointer.x - pieceCenterOffset.x, pointer.y - pieceCenterOffset.y, p.z});
    }
}

void PuzzleController::Turn(const PuzzlePiece& held, Transform& moving, Vector3 pointer, float rotation, float now) {
    if (rotation != 0 && randomizeRotation && (!gradualRotation || now > timeToRotate)) {
        // A gradual turn makes a fixed step of rotationSpeed, at most one every quarter second.
        // Otherwise the speed is per second: 90 with a rotation of 1 and a frame of 0.02 s turns
        // by 1.8.
        float angle = gradualRotation ? rotationSpeed : rotation * rotationSpeed * Time::deltaTime();
        // The centre is that of the held piece, so a group turns about the member the player has
        // hold of.
        moving.RotateAround(held.bounds().center, Vector3::forward(), angle);
        timeToRotate = now + 0.25f;
        if (!currentGroup) {
            // Turning about the box centre can shift a piece's origin, so its offset to the
            // pointer is read again. A group keeps the zero offset set in PickUp.
            Vector2 o = held.GetPieceCenterOffset();
            pieceCenterOffset = {o.x, o.y, 0};
        }
        state = PuzzleState::RotatePiece;
    }
    // the tilt leans the piece toward where the pointer came from, easing back once it stops
    if (dragTiltSpeed > 0) {
        Quaternion q = moving.localRotation();
        // Clamped to 1, so that a frame longer than a second lands on the goal instead of
        // overshooting it.
        float t = engine::Mathf::Clamp01(Time::deltaTime());
        // With q.x = 0, a pointer that rose by 2 and a tilt speed of 0.1, the goal is -0.2, and a
        // frame of 0.02 s moves q.x to -0.004.
        q.x = q.x + ((oldPointerPosition.y - pointer.y) * dragTiltSpeed - q.x) * t;
        q.y = q.y + ((oldPointerPosition.x - pointer.x) * dragTiltSpeed - q.y) * t;
        moving.SetLocalRotation(q);
        oldPointerPosition = {pointer.x, pointer.y};
    }
}

void PuzzleController::Drop(const PuzzlePiecePtr& held, GameObject& dragged) {
    Transform& moving = dragged.transform();
    Quaternion q = moving.localRotation();
    // x and y carry the drag tilt and are cleared before the piece is compared and settled; z,
    // which holds the turn on the table, is kept.
    q.x = 0;
    q.y = 0;
    moving.SetLocalRotation(q);
    if (!changeOnlyRotation && !swapPuzzleMode) {
        Vector3 p = moving.position();
        moving.SetPosition({p.x, p.y, p.z + dragOffsetZ});
    }
    PuzzlePieceGroup* group = currentGroup.get();
    if (enablePiecesGroups && !swapPuzzleMode) {
        // Overlaps are gathered before anything merges, because merging changes the parents that
        // the gathering looks at.
        CollectOverlapped(held, group, dragged.transform());
        if (MergeOverlapped(held)) {
            UpdateUngroupedPiecesList();
            state = PuzzleState::DropPiece;
        }
        if (group) SettleGroup(*group);
    }
    // This tests the local pointer, not currentGroup: SettleGroup clears that field when it breaks
    // a group up, and the held piece would then be settled a second time. The group object may be
    // gone by now, so the pointer must not be followed here.
    if (!group && !swapPuzzleMode) SettlePiece(*held);
    // In swap mode the piece stays held after the release, waiting for a second press to name its
    // partner.
    if (!swapPuzzleMode) {
        currentObject = nullptr;
        currentObjectTransform = nullptr;
        currentGroup = nullptr;
        currentPiece = -1;
    }
}

void PuzzleController::CollectOverlapped(const PuzzlePiecePtr& held, PuzzlePieceGroup* group,
                                         const Transform& groupTransform) {
    // Boxes are read once for this frame; the union of the group's boxes rules most of the table out before the
    // member-by-member test.
    overlappedPieces.clear();
    // A piece switched off (out of the strip's view, set aside by the edge-pieces view) lies wherever it was left and
    // cannot be seen, and one kept apart is not on the table: nothing joins either.
    auto hidden = [&](int id) {
        GameObject* go = pieces[static_cast<size_t>(id)]->gameObject();
        // An unset joinable refuses nothing. The lambda indexes pieces directly, so callers must
        // check the range of the id before they ask.
        return (go && !go->activeInHierarchy()) || (joinable && !joinable(id));
    };
    if (!group) {
        Bounds hb = held->bounds();
        for (int id : movedPieces) {
            if (id == currentPiece || id < 0 || id >= static_cast<int>(pieces.size()) || hidden(id)) continue;
            if (pieces[id]->bounds().Intersects(hb)) overlappedPieces.push_back(pieces[id]);
        }
        return;
    }
    std::vector<Bounds> memberBounds;
    memberBounds.reserve(group->puzzlePieces.size());
    Bounds all;
    bool first = true;
    for (auto& m : group->puzzlePieces) {
        memberBounds.push_back(m->bounds());
        if (first) {
            // The first member's box starts the union, so that the default value of Bounds never
            // becomes part of it.
            all = memberBounds.back();
            first = false;
        } else {
            all.Encapsulate(memberBounds.back());
        }
    }
    for (int id : movedPieces) {
        if (id == currentPiece || id < 0 || id >= static_cast<int>(pieces.size()) || hidden(id)) continue;
        const auto& other = pieces[id];
        Transform* ot = other->transform.get();
        // Members of the dragged group are in movedPieces too; without this test the group would
        // count as overlapping itself.
        if (!ot || ot->parent() == &groupTransform) continue;
        Bounds b = other->bounds();
        if (!all.Intersects(b)) continue;
        for (const Bounds& mb : memberBounds)
            if (mb.Intersects(b)) overlappedPieces.push_back(other);
    }
}

bool PuzzleController::MergeOverlapped(const PuzzlePiecePtr& held) {
    // A piece under several members is listed once per member. Trying it again can only succeed if a merge changed
    // the table since its last try, so repeats in between are skipped: same outcome.
    bool merged = false;
    int merges = 0;
    std::unordered_map<const PuzzlePiece*, int> triedAt;
    for (size_t i = 0; i < overlappedPieces.size(); ++i) {
        // The number of merges so far serves as a version of the table. A piece tried at 0 and met
        // again at 0 is skipped; once another piece has merged, the count is 1 and it gets another
        // try.
        auto [it, fresh] = triedAt.try_emplace(overlappedPieces[i].get(), merges);
        if (!fresh && it->second == merges) continue;
        it->second = merges;
        if (PuzzlePieceGroup::MergeGroupsOrPieces(held, overlappedPieces[i], *this)) {
            merged = true;
            ++merges;
        }
    }
    overlappedPieces.clear();
    return merged;
}

void PuzzleController::SettleGroup(PuzzlePieceGroup& group) {
    // A group whose first member is home goes home whole and breaks up: its pieces are single again, in place.
    bool firstInPlace =
        !group.puzzlePieces.empty() && IsPieceInPlace(*group.puzzlePieces.front(), allowedDistance, allowedRotation);
    // Under inverted rules the group is settled wherever it lies, and its pieces leave movedPieces
    // without being moved.
    if (!firstInPlace && !invertedRules) {
        state = PuzzleState::DropPiece;
        return;
    }
    // A copy, so that the loop does not depend on the group's own list while the pieces leave it.
    auto members = group.puzzlePieces;
    for (auto& m : members) {
        // The pieces must hang under the root before ReturnPiece runs, since startPosition is
        // local to the root. Passing true keeps them where they are on screen, and the glide
        // starts from there.
        if (Transform* mt = m->transform.get()) mt->SetParent(&root(), true);
        int id = IdOf(m.get());
        if (invertedRules)
            RemoveMoved(id);
        else
            ReturnPiece(id, movementTime);
    }
    group.puzzlePieces.clear();
    // Destroyed after the members have been moved out from under it, so that they do not go with
    // their parent.
    engine::Engine::current().Destroy(&group.gameObject());
    currentGroup = nullptr;
    state = PuzzleState::ReturnPiece;
}

void PuzzleController::SettlePiece(const PuzzlePiece& held) {
    if (IsPieceInPlace(held, allowedDistance, allowedRotation) || invertedRules) {
        // Works on currentPiece, so Drop has to call this before it resets the id. Inverted rules
        // accept the piece where it lies: it leaves movedPieces and is not moved.
        if (invertedRules)
            RemoveMoved(currentPiece);
        else
            ReturnPiece(currentPiece, movementTime);
        state = PuzzleState::ReturnPiece;
    } else {
        state = PuzzleState::DropPiece;
    }
}

// ---------------------------------------------------------------- regrouping

void PuzzleController::TryToClampAllGroups() {
    // Tries to join the moved pieces that overlap, without a pointer or a held piece. Neighbours
    // are taken from the grid, checked against the exact boxes, put in list order and handed to
    // MergeGroupsOrPieces one by one; the list of single pieces is rebuilt at the end.
    if (!enablePiecesGroups) return;
    overlappedPieces.clear();
    const Transform* me = &root();
    const int count = static_cast<int>(pieces.size());
    const int listed = static_cast<int>(movedPieces.size());
    // Boxes and parents are cached by id: only a merge moves pieces or changes parents, and every piece a merge
    // touches ends up in A's group, so after a merge only the members of A's group are read again. The boxes sit
    // in a grid of cells about one piece wide, so each piece is tested against its neighbours on the table only.
    std::vector<Bounds> box(pieces.size());
    std::vector<const Transform*> parentOf(pieces.size(), nullptr);
    auto read = [&](int id) {
        Transform* t = pieces[id]->transform.get();
        parentOf[id] = t ? t->parent() : nullptr;
        box[id] = pieces[id]->bounds();
    };
    std::vector<float> sides;
    sides.reserve(movedPieces.size());
    for (int id : movedPieces)
        if (id >= 0 && id < count) {
            read(id);
            // Extents are half sizes, so the larger one is doubled to give the piece's longer
            // side.
            sides.push_back(std::max(box[id].extents.x, box[id].extents.y) * 2.0f);
        }
    PieceGrid grid(PieceGrid::CellSizeFor(std::move(sides)), count);
    // A piece without a parent stays out of the grid and is thus no candidate for the others.
    for (int id : movedPieces)
        if (id >= 0 && id < count && parentOf[id]) grid.Place(id, box[id]);
    // An id may be listed more than once; the pieces it overlaps are taken once per listing, in list order, so
    // each id keeps the chain of its places in the list.
    std::vector<int> firstAt(pieces.size(), -1), nextAt(movedPieces.size(), -1);
    // Running backwards makes the chains ascend. For movedPieces {4, 7, 4}, firstAt[4] is 0,
    // nextAt[0] is 2 and nextAt[2] is -1, so id 4 is found at places 0 and 2.
    for (int j = listed - 1; j >= 0; --j) {
        int id = movedPieces[j];
        if (id < 0 || id >= count) continue;
        nextAt[j] = firstAt[id];
        firstAt[id] = j;
    }
    std::vector<int> near, places;
    for (size_t i = 0; i < movedPieces.size(); ++i) {
        int a = movedPieces[i];
        if (a < 0 || a >= count) continue;
        const auto& pa = pieces[a];
        Transform* ta = pa->transform.get();
        if (!ta) continue;
        currentObjectTransform = ta;
        const Transform* aParent = parentOf[a];
        const Bounds boxA = box[a];
        near.clear();
        places.clear();
        grid.Near(boxA, near);
        for (int b : near) {
            if (b == a || !parentOf[b]) continue;
            // A single piece may meet any other; a grouped one skips those with the same parent,
            // which are already in its group.
            if (!(aParent == me || aParent != parentOf[b])) continue;
            if (!boxA.Intersects(box[b])) continue;
            for (int j = firstAt[b]; j >= 0; j = nextAt[j]) places.push_back(j);
        }
        // The grid returns ids in no set order. Sorting their places restores the order of
        // movedPieces, so the outcome does not depend on how the buckets are filled.
        std::sort(places.begin(), places.end());
        for (int j : places) overlappedPieces.push_back(pieces[movedPieces[j]]);
        bool merged = false;
        for (auto& other : overlappedPieces) {
            // Two loose single pieces that are no neighbours in the picture cannot merge: skip the call (asked at
            // the moment of the call, since an earlier merge of this round may have put A into a group).
            Transform* tb = other->transform.get();
            if (ta->parent() == me && tb && tb->parent() == me &&
                !PuzzlePieceGroup::AreNeighboursInPicture(*pa, *other, *this))
                continue;
            // The call stands to the left of the ||, so it is made for each candidate even when an
            // earlier one has merged.
            merged = PuzzlePieceGroup::MergeGroupsOrPieces(pa, other, *this) || merged;
        }
        overlappedPieces.clear();
        if (merged) {
            auto refresh = [&](int id) {
                read(id);
                // Refreshes just the ids the grid holds, so a group member that was not listed at
                // the start is not added as a candidate.
                if (grid.Holds(id)) grid.Place(id, box[id]);
            };
            // The parent is read afresh, because the merge may have put A into a group. If it has
            // none, A alone is read again.
            Transform* parent = ta->parent();
            auto* g = parent ? parent->gameObject().GetComponent<PuzzlePieceGroup>() : nullptr;
            if (g) {
                for (auto& m : g->puzzlePieces) {
                    int id = IdOf(m.get());
                    if (id >= 0) refresh(id);
                }
            } else {
                refresh(a);
            }
        }
    }
    currentObjectTransform = nullptr;
    CreateUngroupedPiecesList();
}

}  // namespace game
