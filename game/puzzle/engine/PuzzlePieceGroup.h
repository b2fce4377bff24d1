#pragma once
#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "game/puzzle/engine/PuzzlePiece.h"

namespace game {

class PuzzleController;

// Pieces that were snapped together hang under one "_PieceGroup" object, so that dragging or turning the group
// moves them as one. "Clamping" is the snap test of one piece against a neighbour in the finished picture: close
// enough in turn and in place relative to each other, whatever the place on the table.
class PuzzlePieceGroup : public engine::Component {
    DV_COMPONENT(PuzzlePieceGroup)
public:
    std::vector<PuzzlePiecePtr> puzzlePieces;
    engine::Transform* thisTransform = nullptr;

    void Awake() override;

    static bool MergeGroupsOrPieces(const PuzzlePiecePtr& _puzzlePiece1, const PuzzlePiecePtr& _puzzlePiece2,
                                    PuzzleController& _puzzleController);
    static bool TryClampPieces(const PuzzlePiecePtr& _puzzlePiece1, const PuzzlePiecePtr& _puzzlePiece2,
                               PuzzleController& _puzzleController);
    // Whether two pieces are side neighbours in the finished picture (the first gate of clamping).
    static bool AreNeighboursInPicture(const PuzzlePiece& _puzzlePiece1, const PuzzlePiece& _puzzlePiece2,
                                       const PuzzleController& _puzzleController);
    // The object that moves with a piece: its group object when it has one, else the piece object itself.
    static engine::GameObject* GetGroupObjectIfPossible(engine::GameObject* _pieceOrGroupObject);

    void AddNewPiece(const PuzzlePiecePtr& puzzlePiece);
    void RecalculateCenterAndTransformGroup();

    static void Reflect(engine::Reflector<PuzzlePieceGroup>& r);

private:
    engine::Transform& self() { return thisTransform ? *thisTransform : transform(); }
};

}  // namespace game
