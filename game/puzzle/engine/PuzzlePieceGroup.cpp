#include "game/puzzle/engine/PuzzlePieceGroup.h"

#include <cmath>

#include "engine/core/Mathf.h"
#include "engine/scene/Engine.h"
#include "engine/scene/Reflection.h"
#include "game/puzzle/engine/PuzzleController.h"

namespace game {

using engine::GameObject;
using engine::Quaternion;
using engine::Transform;
using engine::Vector3;

void PuzzlePieceGroup::Awake() {
    thisTransform = &transform();
    puzzlePieces.clear();
}

namespace {
// The group a piece or group object moves with, or null: the same rule as GetGroupObjectIfPossible.
PuzzlePieceGroup* GroupOf(GameObject* go) {
    if (auto* g = go->GetComponent<PuzzlePieceGroup>()) return g;
    Transform* parent = go->transform().parent();
    return parent ? parent->gameObject().GetComponent<PuzzlePieceGroup>() : nullptr;
}
}  // namespace

GameObject* PuzzlePieceGroup::GetGroupObjectIfPossible(GameObject* _pieceOrGroupObject) {
    if (!_pieceOrGroupObject) return nullptr;
    if (_pieceOrGroupObject->GetComponent<PuzzlePieceGroup>()) return _pieceOrGroupObject;
    Transform* parent = _pieceOrGroupObject->transform().parent();
    if (parent && parent->gameObject().GetComponent<PuzzlePieceGroup>()) return &parent->gameObject();
    return _pieceOrGroupObject;
}

bool PuzzlePieceGroup::AreNeighboursInPicture(const PuzzlePiece& _puzzlePiece1, const PuzzlePiece& _puzzlePiece2,
                                              const PuzzleController& _puzzleController) {
    // Only side neighbours of the finished picture snap; diagonal ones never do.
    float dx = _puzzlePiece1.startPosition.x - _puzzlePiece2.startPosition.x;
    float dy = _puzzlePiece1.startPosition.y - _puzzlePiece2.startPosition.y;
    if (std::fabs(dx) > (_puzzlePiece1.size.x + _puzzlePiece2.size.x) * 0.5f * 1.1f) return false;
    float g = _puzzleController.groupingDistance;
    if (std::fabs(dx) > g && std::fabs(dy) > g) return false;
    if (std::fabs(dy) > (_puzzlePiece1.size.y + _puzzlePiece2.size.y) * 0.5f * 1.1f) return false;
    return true;
}

bool PuzzlePieceGroup::TryClampPieces(const PuzzlePiecePtr& _puzzlePiece1, const PuzzlePiecePtr& _puzzlePiece2,
                                      PuzzleController& _puzzleController) {
    if (!_puzzlePiece1 || !_puzzlePiece2) return false;
    // Both tests only read, so the cheap one (picture neighbours, from the records alone) goes first; the result
    // is the same, and a drop tries every member of a big group against each piece it lies on.
    if (!AreNeighboursInPicture(*_puzzlePiece1, *_puzzlePiece2, _puzzleController)) return false;

    Transform* t1 = _puzzlePiece1->transform.get();
    Transform* t2 = _puzzlePiece2->transform.get();
    if (!t1 || !t2) return false;
    float dx = _puzzlePiece1->startPosition.x - _puzzlePiece2->startPosition.x;
    float dy = _puzzlePiece1->startPosition.y - _puzzlePiece2->startPosition.y;
    float g = _puzzleController.groupingDistance;

    // Turned too far from each other: no snap. The relative turn folds into -180..180, so 350 degrees reads as 10.
    Quaternion q = t1->rotation() * Quaternion::Inverse(t2->rotation());
    float a = q.eulerAngles().z;
    float r = engine::Mathf::Repeat(0.0f - a, 360.0f);
    if (r > 180.0f) r -= 360.0f;
    if (std::fabs(r) > _puzzleController.allowedRotation) return false;

    Vector3 c1 = _puzzlePiece1->bounds().center;
    Vector3 c2 = _puzzlePiece2->bounds().center;

    Transform& o1 = GetGroupObjectIfPossible(&t1->gameObject())->transform();
    Transform& o2 = GetGroupObjectIfPossible(&t2->gameObject())->transform();
    Quaternion remembered = o1.localRotation();
    o1.SetLocalRotation(o2.localRotation());

    float theta = t1->rotation().eulerAngles().z * engine::Mathf::Deg2Rad;
    float ex = dx * std::cos(theta) - dy * std::sin(theta);
    float ey = dx * std::sin(theta) + dy * std::cos(theta);

    float errX = (c1.x - c2.x) - ex, errY = (c1.y - c2.y) - ey;
    if (std::sqrt(errX * errX + errY * errY) > g) {
        o1.SetLocalRotation(remembered);
        return false;
    }
    Vector3 p1 = t1->position(), p2 = t2->position();
    Vector3 lp = o1.localPosition();
    lp.x += ex - (p1.x - p2.x);
    lp.y += ey - (p1.y - p2.y);
    o1.SetLocalPosition(lp);
    return true;
}

bool PuzzlePieceGroup::MergeGroupsOrPieces(const PuzzlePiecePtr& _puzzlePiece1, const PuzzlePiecePtr& _puzzlePiece2,
                                           PuzzleController& _puzzleController) {
    if (!_puzzlePiece1 || !_puzzlePiece2) return false;
    GameObject* p1 = _puzzlePiece1->gameObject();
    GameObject* p2 = _puzzlePiece2->gameObject();
    if (!p1 || !p2) return false;
    PuzzlePieceGroup* group1 = GroupOf(p1);
    PuzzlePieceGroup* group2 = GroupOf(p2);
    GameObject* g1 = group1 ? &group1->gameObject() : p1;
    GameObject* g2 = group2 ? &group2->gameObject() : p2;
    if (g1 == g2) return false;

    if (!group1 && !group2) {
        if (!TryClampPieces(_puzzlePiece1, _puzzlePiece2, _puzzleController)) return false;
        GameObject* go = GameObject::Create("_PieceGroup", &_puzzleController.transform());
        auto* group = go->AddComponent<PuzzlePieceGroup>();
        if (!group->thisTransform) group->thisTransform = &go->transform();  // inside a build scope Awake waits
        group->AddNewPiece(_puzzlePiece1);
        group->AddNewPiece(_puzzlePiece2);
        group->RecalculateCenterAndTransformGroup();
        return true;
    }

    if (group1 && group2) {
        for (auto& a : group1->puzzlePieces)
            for (auto& b : group2->puzzlePieces)
                if (TryClampPieces(a, b, _puzzleController)) {
                    auto members = group2->puzzlePieces;
                    for (auto& m : members) group1->AddNewPiece(m);
                    group1->RecalculateCenterAndTransformGroup();
                    group2->puzzlePieces.clear();
                    engine::Engine::current().Destroy(g2);
                    return true;
                }
        return false;
    }

    const PuzzlePiecePtr& single = group1 ? _puzzlePiece2 : _puzzlePiece1;
    PuzzlePieceGroup* group = group1 ? group1 : group2;
    for (size_t i = 0; i < group->puzzlePieces.size(); ++i) {
        if (TryClampPieces(single, group->puzzlePieces[i], _puzzleController)) {
            group->AddNewPiece(single);
            group->RecalculateCenterAndTransformGroup();
            return true;
        }
    }
    return false;
}

void PuzzlePieceGroup::AddNewPiece(const PuzzlePiecePtr& puzzlePiece) {
    if (!puzzlePiece) return;
    Transform* t = puzzlePiece->transform.get();
    if (!t) return;
    Transform& me = self();
    if (puzzlePieces.empty()) me.SetLocalRotation(t->localRotation());
    puzzlePieces.push_back(puzzlePiece);
    Vector3 lp = me.localPosition();
    if (t->localPosition().z != lp.z) me.SetLocalPosition({lp.x, lp.y, t->localPosition().z});
}

void PuzzlePieceGroup::RecalculateCenterAndTransformGroup() {
    if (puzzlePieces.empty()) return;  // a group never has fewer than two members; nothing to centre on
    Transform& me = self();
    Vector3 sum{};
    int count = 0;
    for (auto& p : puzzlePieces) {
        Transform* t = p->transform.get();
        if (!t) continue;
        sum += p->bounds().center;
        ++count;
    }
    if (count == 0) return;
    // Members are detached last first: they are the last children of their group objects, in joining order, so
    // each leaves from the end of its list and the whole re-centring stays linear in the group's size. Detaching
    // keeps a member's world placement and moves no other member, so this order gives the same placements.
    for (auto it = puzzlePieces.rbegin(); it != puzzlePieces.rend(); ++it)
        if (Transform* t = (*it)->transform.get()) t->SetParent(nullptr, true);
    me.SetPosition(sum / static_cast<float>(count));
    for (auto& p : puzzlePieces) {
        Transform* t = p->transform.get();
        if (!t) continue;
        t->SetParent(&me, true);
        t->SetLocalRotation(Quaternion::identity());
        Vector3 lp = t->localPosition();
        t->SetLocalPosition({lp.x, lp.y, -0.0001f});
    }
}

}  // namespace game

namespace game {

void PuzzlePieceGroup::Reflect(engine::Reflector<PuzzlePieceGroup>& r) {
    r.method("RecalculateCenterAndTransformGroup", &PuzzlePieceGroup::RecalculateCenterAndTransformGroup);
}

}  // namespace game
