#pragma once
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/Bounds.h"
#include "engine/core/Rect.h"
#include "engine/core/Vector2.h"
#include "engine/core/Vector3.h"
#include "engine/graphics/Camera.h"
#include "engine/graphics/Material.h"
#include "engine/graphics/SpriteRenderer.h"
#include "engine/graphics/Texture.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "game/puzzle/engine/PuzzlePiece.h"
#include "game/puzzle/engine/PuzzlePieceGroup.h"

namespace game {

// What happened in one frame of ProcessPuzzle: an event code, not a lasting mode.
enum class PuzzleState : int32_t {
    None = 0,
    DragPiece = 1,
    ReturnPiece = 2,
    DropPiece = 3,
    RotatePiece = 4,
    PuzzleAssembled = 5
};
// Where the root lies relative to the picture.
enum class PuzzleAnchor : int32_t { TopLeft = 0, Center = 1 };
// How the camera is fitted to the puzzle.
enum class ScreenAnchor : int32_t { None = 0, TopLeft = 1, Center = 2, BottomLeft = 3 };

// The component on a puzzle's root. Children of the root: an optional background picture (tag "Puzzle_Background"),
// then the pieces in id order, then run-time group objects. Pieces "in place" are home; "moved" pieces are the ones
// still to place (movedPieces), "ungrouped" the moved ones hanging directly under the root.
class PuzzleController : public engine::Component {
    DV_COMPONENT(PuzzleController)
public:
    PuzzleController();

    // --- settings ---
    bool enablePositionSaving = true;
    bool enablePiecesGroups = true;
    // Whether a dropped piece may join the loose piece of this id; null: any. Pieces kept apart from the table (in
    // a strip of loose pieces) say no, so that a piece let go there is put back rather than joined.
    std::function<bool(int)> joinable;
    bool assembleInAnyPlace = false;
    bool randomizeRotation = false;
    bool changeOnlyRotation = false;
    bool fullyIn3D = false;
    PuzzleAnchor anchoring = PuzzleAnchor::TopLeft;
    bool decomposeToLeft = true, decomposeToRight = true, decomposeToTop = false, decomposeToBottom = false;
    engine::Vector3 horizontalAreasSize{5, 5, 5};
    bool autoHorizontalAreaOffset = true;
    engine::Vector3 horizontalAreaOffset{1, 0, 1};
    engine::Vector3 verticalAreasSize{5, 5, 5};
    bool autoVerticalAreaOffset = true;
    engine::Vector3 verticalAreaOffset{0, 1, 1};
    float movementTime = 0.1f;
    float rotationSpeed = 90.0f;
    bool gradualRotation = false;
    float dragOffsetZ = 2.0f;
    float dragTiltSpeed = 2.0f;
    float mobileDragOffsetY = 0.5f;
    bool centerDraggedPiece = true;
    bool alternativeDragging = false;
    float allowedDistance = 0.5f;
    float allowedRotation = 10.0f;
    float groupingDistance = 0.5f;
    bool invertedRules = false;
    bool swapPuzzleMode = false;
    // Seconds a scattered piece waits before it glides to its place (the player first sees the whole picture).
    float scatterDelay = 2.0f;
    // World rectangle every scattered piece must end up wholly inside (the table the player sees); empty: none.
    engine::Rect scatterLimits{};

    // --- run-time state ---
    std::vector<PuzzlePiecePtr> pieces;
    engine::Bounds puzzleBounds{};
    std::shared_ptr<engine::Material> pieceMaterial_assembled;
    engine::Transform* thisTransform = nullptr;
    PuzzleState state = PuzzleState::None;
    std::vector<int> movedPieces;
    std::vector<PuzzlePiecePtr> overlappedPieces;
    std::vector<int> ungroupedPieces;
    engine::Vector3 pieceCenterOffset{};
    engine::Vector2 oldPointerPosition{};
    int currentPiece = -1;
    int swapPiece = -1;
    engine::Transform* currentObjectTransform = nullptr;
    engine::Ref<PuzzlePieceGroup> currentGroup;
    engine::Ref<engine::GameObject> currentObject;
    float timeToRotate = 0;
    float grabTime = 0;

    // --- the frame (controller) ---
    PuzzleState ProcessPuzzle(engine::Vector3 _pointerPosition, bool _dragInput, float _rotationDirection);
    int remainingPieces() const { return static_cast<int>(movedPieces.size()); }
    bool IsAssembled() const;
    bool IsPieceInPlace(int _id, float _allowedDistance, float _allowedRotation) const;
    bool IsPieceInPlace(const PuzzlePiece& _piece, float _allowedDistance, float _allowedRotation) const;
    int GetPointedPieceId(engine::Vector3 _pointerPosition, bool _onlyMoved) const;
    int GetPieceId(const PuzzlePiecePtr& _piece) const;
    PuzzlePiecePtr GetCurrentPiece() const;
    void MovePiece(int _id, engine::Vector3 _targetPosition, bool _useLocalSpace, float _movementTime);
    void MovePieceWithDelay(int _id, engine::Vector3 _targetPosition, bool _useLocalSpace, float _movementTime,
                            float _delay);
    engine::Sequence MoveWithDelay(int _id, engine::Vector3 _targetPosition, bool _useLocalSpace, float _movementTime,
                                   float _delay);
    void ReturnPiece(int _id, float _movementTime);
    void ReturnCurrentPiece(float _movementTime);
    void ReturnAll(float _movementTime);
    void UpdateUngroupedPiecesList();
    void CreateUngroupedPiecesList();
    void TryToClampAllGroups();
    // Glides of a scatter still to come or under way end where the pieces are, and nothing is headed anywhere:
    // for whoever places the loose pieces itself (the strip of a large puzzle).
    void StopScatter();

    // --- layout ---
    void Prepare();
    void CalculateBounds();
    void DecomposePuzzle(bool _allowForUnassembled, const std::vector<int>* _filterList);
    void ShufflePuzzle();
    void ChangeHorizontalAreasSize(engine::Vector3 _horizontalAreasSize);
    void NonrandomPuzzle();
    void SetPiecesActive(bool isActive);
    PuzzleAnchor SetAnchor(PuzzleAnchor _anchor);
    void AlignWithCameraCenter(engine::Camera* _camera, bool _centerAnchoring, bool changeCameraSize,
                               float _cameraSizeTuner);
    void FitToScreen(engine::Camera* _camera, ScreenAnchor _anchor);
    engine::SpriteRenderer* GenerateBackground(std::shared_ptr<engine::Texture> _image, bool _adjustToPuzzle,
                                               bool _centerAnchoring);

    // --- saved progress ---
    void SaveProgress(const std::string& _saveKey);
    void LoadProgress(const std::string& _saveKey);
    void ResetProgress(const std::string& _saveKey);
    // The load without its 0.1 s regrouping call (the benchmark and tests measure the parts apart).
    void LoadProgressWithoutRegrouping(const std::string& _saveKey);

    // The puzzle's name: the root object's name, the stem of its saved keys.
    const std::string& puzzleName() const { return gameObject().name; }

    static void Reflect(engine::Reflector<PuzzleController>& r);

private:
    // Id of a record without a scan of the array (groups know records, the lists know ids).
    int IdOf(const PuzzlePiece* piece) const;
    mutable std::unordered_map<const PuzzlePiece*, int> idOf_;
    // Where scattered pieces are headed (world space) until they are picked up or moved otherwise: a save made
    // before or during the flight writes these, never the home a piece has not yet left.
    std::unordered_map<int, engine::Vector3> scatterTargets_;
    bool LoadPieces(const std::string& _saveKey);
    void Bookkeep(int id, engine::Vector3 target);
    bool IsMoved(int id) const;
    void RemoveMoved(int id);
    void RemoveUngrouped(int id);
    engine::Transform& root() { return thisTransform ? *thisTransform : transform(); }
    const engine::Transform& root() const { return thisTransform ? *thisTransform : transform(); }
    // Reflection-friendly forms
    void DecomposePuzzleAll(bool allow) { DecomposePuzzle(allow, nullptr); }
    int processState() const { return static_cast<int>(state); }

    // The steps of one ProcessPuzzle frame.
    void ForgetArrivedScatters();
    void PickUp(engine::Vector3 pointer, float now);
    // True when the press swapped the held piece with the one under the pointer.
    bool Swap(engine::Vector3 pointer, float now);
    // Moves the held piece (or its group) under the pointer; on a touch screen the pointer is raised above the
    // finger, and a puzzle that only turns turns on every frame of the press.
    void Follow(const PuzzlePiece& held, engine::Transform& moving, engine::Vector3& pointer, float& rotation);
    void Turn(const PuzzlePiece& held, engine::Transform& moving, engine::Vector3 pointer, float rotation, float now);
    void Drop(const PuzzlePiecePtr& held, engine::GameObject& dragged);
    // The loose pieces the dropped piece or group lies on, into overlappedPieces.
    void CollectOverlapped(const PuzzlePiecePtr& held, PuzzlePieceGroup* group,
                           const engine::Transform& groupTransform);
    // Tries to join the held piece with each overlapped one; true when any joined.
    bool MergeOverlapped(const PuzzlePiecePtr& held);
    void SettleGroup(PuzzlePieceGroup& group);
    void SettlePiece(const PuzzlePiece& held);
};

}  // namespace game
