#pragma once
#include <memory>

#include "engine/core/Bounds.h"
#include "engine/core/Quaternion.h"
#include "engine/core/Vector2.h"
#include "engine/core/Vector3.h"
#include "engine/graphics/Material.h"
#include "engine/graphics/SpriteRenderer.h"
#include "engine/scene/Ref.h"
#include "engine/scene/Transform.h"
#include "engine/sequence/Sequence.h"

namespace game {

// The controller's record of one piece: the piece object, where it belongs in the finished picture, its size and
// its glide. Records are shared (the controller's array, groups and scratch lists all point at the same one), and a
// running glide keeps its record alive, so rebuilding the array never leaves a glide with a dangling record.
class PuzzlePiece : public std::enable_shared_from_this<PuzzlePiece> {
public:
    PuzzlePiece(engine::Transform* _transform, std::shared_ptr<engine::Material> _materialAssembled);

    engine::Ref<engine::Transform> transform;
    engine::Vector3 startPosition{};
    engine::Quaternion startRotation{};
    engine::Vector3 targetPosition{};
    engine::Ref<engine::SpriteRenderer> renderer;
    engine::Vector3 size{};
    std::shared_ptr<engine::Material> materialAssembled;
    std::shared_ptr<engine::Material> materialDefault;

    // Where the visible middle of the piece lies relative to its pivot (x and y).
    engine::Vector2 GetPieceCenterOffset() const;
    // The glide to a target; the controller runs it as one of its own sequences.
    engine::Sequence Move(engine::Vector3 _targetPosition, bool _inLocalSpace, float _movementTime);
    // Hides the shadow (the first child) once the piece is home.
    void Assemble();
    // Shows the shadow again and gives the display back its own material.
    void Disassemble();

    // The piece display's world box now (a piece without a display has an empty box at its pivot).
    engine::Bounds bounds() const;
    engine::GameObject* gameObject() const;

private:
    static engine::Sequence Glide(std::shared_ptr<PuzzlePiece> self, bool inLocalSpace, float movementTime);
};

using PuzzlePiecePtr = std::shared_ptr<PuzzlePiece>;

}  // namespace game
