// The layout operations of PuzzleController: preparation, scattering, anchoring, fitting to the camera and the
// faint background picture.
#include <algorithm>
#include <cmath>

#include "engine/core/Debug.h"
#include "engine/core/Random.h"
#include "engine/scene/Engine.h"
#include "game/puzzle/engine/PuzzleClock.h"
#include "game/puzzle/engine/PuzzleController.h"

namespace game {

using engine::Bounds;
using engine::Debug;
using engine::GameObject;
using engine::Transform;
using engine::Vector3;

// Rebuilds the piece records from the child objects, so piece ids follow child order. Call it
// while the pieces stand in their finished places, because each record takes its home pose from
// where its child is now. With no pieces it warns and returns before the bounds, offsets and tag
// are touched.
void PuzzleController::Prepare() {
    if (invertedRules) enablePiecesGroups = false;
    thisTransform = &transform();
    Transform& me = *thisTransform;
    if (!pieceMaterial_assembled && me.childCount() > 0)
        if (auto* r = me.GetChild(0)->gameObject().GetComponent<engine::SpriteRenderer>())
            pieceMaterial_assembled = r->material;
    // A background counts only as child 0 with this tag, which is how GenerateBackground leaves
    // it. With it, 13 children give 12 pieces, and piece 0 is child 1.
    int skip = me.childCount() > 0 && me.GetChild(0)->gameObject().CompareTag("Puzzle_Background") ? 1 : 0;
    pieces.clear();
    idOf_.clear();
    int count = me.childCount() - skip;
    pieces.reserve(static_cast<size_t>(std::max(count, 0)));
    for (int i = 0; i < count; ++i)
        pieces.push_back(std::make_shared<PuzzlePiece>(me.GetChild(skip + i), pieceMaterial_assembled));
    if (pieces.empty()) {
        Debug::LogWarning("In some reason the amount of pieces is 0!", &gameObject());
        return;
    }
    CalculateBounds();
    // The automatic gap beside the picture is half the first piece's width, so a piece 2 units
    // wide gives 1. The z set by hand is kept.
    if (autoHorizontalAreaOffset) horizontalAreaOffset = {pieces[0]->bounds().extents.x, 0, horizontalAreaOffset.z};
    if (autoVerticalAreaOffset) verticalAreaOffset = {0, pieces[0]->bounds().extents.y, verticalAreaOffset.z};
    gameObject().tag = "Puzzle_Main";
}

void PuzzleController::CalculateBounds() {
    if (pieces.empty()) return;
    // The box starts as a point on the first piece; starting from a default box could draw the
    // world origin into the bounds.
    Bounds b(pieces[0]->bounds().center, Vector3::zero());
    for (auto& p : pieces) b.Encapsulate(p->bounds());
    puzzleBounds = b;
}

namespace {
// The running engine's generator (the static facade reads the same one).
engine::RandomGenerator& Random() {
    return engine::Engine::current().random();
}

// Uniform between a and b, whichever is larger.
float Between(float a, float b) {
    return Random().Range(std::min(a, b), std::max(a, b));
}
}  // namespace

// Works in two stages: the first turns or swaps pieces in place, the second scatters them into the
// areas of the enabled sides. The second depends only on the sides, so pieces stay where the first
// stage left them only when no side is enabled. A null filter lets every id through, an empty one
// none.
void PuzzleController::DecomposePuzzle(bool _allowForUnassembled, const std::vector<int>* _filterList) {
    if (!IsAssembled() && !_allowForUnassembled) return;
    // This reseeds the engine's shared generator, so later draws elsewhere in the game follow from
    // this seed too.
    Random().InitState(static_cast<uint32_t>(PuzzleClock::WallClockMilliseconds()));

    // Holds the codes the switch below uses: 0 left, 1 right, 2 top, 3 bottom. A random index into
    // this list can therefore only give an enabled side.
    std::vector<int> sides;
    if (decomposeToLeft) sides.push_back(0);
    if (decomposeToRight) sides.push_back(1);
    if (decomposeToTop) sides.push_back(2);
    if (decomposeToBottom) sides.push_back(3);

    int count = static_cast<int>(pieces.size());
    auto passes = [&](int id) {
        return !_filterList || std::find(_filterList->begin(), _filterList->end(), id) != _filterList->end();
    };
    auto turn = [&](int id, float angle) {
        // Turning about the middle of the box rather than the pivot keeps the piece visibly in
        // place.
        if (Transform* t = pieces[id]->transform.get())
            t->RotateAround(pieces[id]->bounds().center, Vector3::forward(), angle);
    };

    if (changeOnlyRotation) {
        Debug::Log("Change only rotation");
        for (int id = 0; id < count; ++id) {
            if (!passes(id)) continue;
            movedPieces.push_back(id);
            if (randomizeRotation) turn(id, rotationSpeed * Random().rotation().z);
        }
    } else if (swapPuzzleMode) {
        for (int a = 0; a < count; ++a) {
            if (!passes(a)) continue;
            // The partner is drawn from all pieces, so the filter limits only a. When b equals a,
            // the exchange changes nothing.
            int b = Random().Range(0, count);
            movedPieces.push_back(a);
            movedPieces.push_back(b);
            Transform* ta = pieces[a]->transform.get();
            Transform* tb = pieces[b]->transform.get();
            if (ta && tb) {
                Vector3 pa = ta->localPosition();
                ta->SetLocalPosition(tb->localPosition());
                tb->SetLocalPosition(pa);
            }
            if (randomizeRotation) {
                turn(a, rotationSpeed * Random().rotation().z);
                turn(b, rotationSpeed * Random().rotation().z);
            }
        }
    } else if (!sides.empty()) {
        Debug::Log("Change only rotation 2");
    }

    // Without an enabled side there is nowhere to put a piece; the scene must enable one.
    if (!sides.empty()) {
        Vector3 c = puzzleBounds.center, e = puzzleBounds.extents;
        const Vector3 H = horizontalAreasSize, HO = horizontalAreaOffset, V = verticalAreasSize,
                      VO = verticalAreaOffset;
        float x = 0, y = 0, z = 0;
        for (int id = 0; id < count; ++id) {
            if (!passes(id)) continue;
            const auto& piece = pieces[id];
            int k = Random().Range(0, static_cast<int>(sides.size()));
            if (fullyIn3D) {
                float S = k < 2 ? H.z : V.z, O = k < 2 ? HO.z : VO.z;
                z = Random().Range(O + c.z - S / 2, O + c.z + S / 2);
            } else {
                // Distinct depths keep overlapping pieces in a fixed order: id 0 lies at -0.001
                // and id 9 at -0.01.
                z = -0.001f * static_cast<float>(id + 1);  // higher ids nearer the viewer, as picking expects
            }
            float w = piece->size.x, h = piece->size.y;
            switch (sides[static_cast<size_t>(k)]) {
                case 0:
                    // The target is treated as the piece's top left corner, hence the width taken
                    // off here. With centre 0, half width 5, offset 1, area width 4 and a piece 1
                    // wide, x falls between -10 and -7, so the right edge stays at or left of -6.
                    x = Between(c.x - e.x - HO.x - w, c.x - e.x - HO.x - H.x);
                    y = Between(c.y + HO.y + H.y / 2 + h / 2, c.y + HO.y - H.y / 2 + h / 2);
                    break;
                case 1:
                    x = Between(c.x + e.x + HO.x, c.x + e.x + HO.x + H.x - w / 2);
                    y = Between(c.y + HO.y + H.y / 2 + h / 2, c.y + HO.y - H.y / 2 + h / 2);
                    break;
                case 2:
                    x = Between(c.x + VO.x - V.x / 2, c.x + VO.x + V.x / 2 - w);
                    // The height is added because the piece hangs down from its target. With
                    // centre 0, half height 4, offset 1, area height 5 and a piece 1 high, y falls
                    // between 6 and 10, and the lower edge never drops below 5.
                    y = Between(c.y + e.y + VO.y + h, c.y + e.y + VO.y + V.y);
                    break;
                default:
                    x = Between(c.x + VO.x - V.x / 2, c.x + VO.x + V.x / 2 - w);
                    // The mirror of the top area: with the same numbers y falls between -9 and -5,
                    // and the lower edge reaches -10 at most.
                    y = Between(c.y - e.y - VO.y, c.y - e.y - VO.y - V.y + h);
                    break;
            }
            piece->Disassemble();
            // Turned before its glide is set up (both happen at once), so the limits below see its final outline.
            if (randomizeRotation) {
                float n;
                if (gradualRotation) {
                    int step = static_cast<int>(rotationSpeed);
                    // Whole steps only: a speed of 90 draws 0 to 3 and so gives 0, 90, 180 or 270
                    // degrees. A speed below 1 truncates to step 0, which would divide by zero, so
                    // it means no turn.
                    n = step == 0 ? 0.0f : static_cast<float>(Random().Range(0, 360 / step));
                } else {
                    n = Random().rotation().z;
                }
                turn(id, rotationSpeed * n);
            }
            // Limits without a positive width and height switch this step off.
            if (scatterLimits.width > 0 && scatterLimits.height > 0)
                if (Transform* t = piece->transform.get()) {
                    // The whole piece, tabs and all, comes to rest inside the limits (the part of the table the
                    // player sees), wherever its area would have put it.
                    const Bounds b = piece->bounds();
                    // The target places the pivot but the limits apply to the box, so the distance
                    // between the two is taken off. With a left limit of -10, a half width of 1
                    // and an offset of 0.5, x is at least -9.5 and the box starts exactly at -10.
                    const Vector3 off = b.center - t->position();
                    auto keep = [](float v, float lo, float hi) {
                        // A piece larger than the limits makes lo exceed hi, for which std::clamp
                        // is undefined; the mean centres the piece instead.
                        return lo > hi ? (lo + hi) / 2 : std::clamp(v, lo, hi);
                    };
                    x = keep(x, scatterLimits.xMin() + b.extents.x - off.x, scatterLimits.xMax() - b.extents.x - off.x);
                    y = keep(y, scatterLimits.yMin() + b.extents.y - off.y, scatterLimits.yMax() - b.extents.y - off.y);
                }
            StartSequence(MoveWithDelay(id, {x, y, z}, false, movementTime * 0.5f, scatterDelay));
            Debug::Log("Randomized Rotation");
        }
    }

    // An existing list is kept, so shuffling again does not bring grouped pieces back into it.
    if (enablePiecesGroups && ungroupedPieces.empty()) CreateUngroupedPiecesList();
    Debug::Log("Ungrouped");
}

void PuzzleController::ShufflePuzzle() {
    // The filter must be a copy: DecomposePuzzle can append to movedPieces while it is still
    // testing ids against the filter.
    std::vector<int> filter = enablePiecesGroups ? ungroupedPieces : movedPieces;
    DecomposePuzzle(true, &filter);
}

void PuzzleController::ChangeHorizontalAreasSize(Vector3 _horizontalAreasSize) {
    horizontalAreasSize = _horizontalAreasSize;
    // Measured again because the first piece's box may have changed since Prepare, for example by
    // a turn.
    if (autoHorizontalAreaOffset && !pieces.empty())
        horizontalAreaOffset = {pieces[0]->bounds().extents.x, 0, horizontalAreaOffset.z};
    ShufflePuzzle();
}

// Marks every piece as moved and ungrouped without displacing any. It needs an assembled puzzle,
// and the flag it sets makes the next Prepare switch groups off.
void PuzzleController::NonrandomPuzzle() {
    if (!IsAssembled()) return;
    invertedRules = true;
    for (int id = 0; id < static_cast<int>(pieces.size()); ++id) {
        movedPieces.push_back(id);
        ungroupedPieces.push_back(id);
    }
}

void PuzzleController::SetPiecesActive(bool isActive) {
    if (pieces.empty()) return;
    // The first piece stands for all: if it already has the wanted state, the others are not
    // looked at.
    GameObject* first = pieces[0]->gameObject();
    if (first && first->activeSelf() == isActive) return;
    for (auto& p : pieces)
        if (GameObject* go = p->gameObject()) go->SetActive(isActive);
}

PuzzleAnchor PuzzleController::SetAnchor(PuzzleAnchor _anchor) {
    if (_anchor == anchoring) return _anchor;
    Vector3 size = puzzleBounds.extents * 2.0f;
    if (size == Vector3::zero()) {
        Debug::LogWarning(
            "<b>PuzzleController: </b> <i> Can't set puzzle anchor</i>. Please ensure that you've called "
            "<i>Prepare</i> function heretofore.</br> Or just press 'RECALCULATE'",
            &gameObject());
        return anchoring;
    }
    // The two shifts are opposites, so changing the anchor and changing it back restores the
    // placement. For a picture 8 by 6, Center moves the pieces by (-4, 3) and another anchor by
    // (4, -3).
    float s = _anchor == PuzzleAnchor::Center ? 0.5f : -0.5f;
    Vector3 shift{-s * size.x, s * size.y, 0};
    for (auto& p : pieces)
        if (Transform* t = p->transform.get()) t->SetPosition(t->position() + shift);
    Transform& me = transform();
    if (me.childCount() > 0 && me.GetChild(0)->gameObject().CompareTag("Puzzle_Background")) {
        Transform* bg = me.GetChild(0);
        bg->SetPosition(bg->position() + shift);
    }
    anchoring = _anchor;
    return _anchor;
}

void PuzzleController::AlignWithCameraCenter(engine::Camera* _camera, bool _centerAnchoring, bool changeCameraSize,
                                             float _cameraSizeTuner) {
    if (!_camera) _camera = engine::Camera::main();
    if (!_camera) {
        Debug::LogWarning("Please ensure that <i>_camera</i> exists", &gameObject());
        return;
    }
    Vector3 C = _camera->ViewportToWorldPoint({0.5f, 0.5f, _camera->nearClipPlane});
    Transform& me = transform();
    if (_centerAnchoring)
        me.SetPosition({C.x, C.y, 0});
    else
        me.SetPosition({C.x - puzzleBounds.center.x, C.y - puzzleBounds.center.y, me.position().z});
    if (_camera->orthographic && changeCameraSize)
        _camera->orthographicSize =
            std::ceil((2 * puzzleBounds.extents.x + 2 * (horizontalAreasSize.x + horizontalAreaOffset.x)) * 0.25f) +
            _cameraSizeTuner;
}

void PuzzleController::FitToScreen(engine::Camera* _camera, ScreenAnchor _anchor) {
    if (_anchor == ScreenAnchor::None || !_camera) return;
    Vector3 c = puzzleBounds.center, e = puzzleBounds.extents;
    Transform& cam = _camera->transform();
    cam.SetPosition({c.x, c.y, cam.position().z});
    float vx = _camera->WorldToViewportPoint(c + e).x;
    // With the camera centred on the puzzle, this brings the puzzle's right edge to viewport x =
    // 1. At size 5 and vx 1.2 the size grows by 5 * 0.2 * 2 to 7. vy must be read afterwards,
    // since it depends on the new size.
    _camera->orthographicSize += _camera->orthographicSize * (vx - 1) * 2;
    float vy = _camera->WorldToViewportPoint(c - e).y;
    float f = _anchor == ScreenAnchor::TopLeft ? 1.0f : _anchor == ScreenAnchor::Center ? 0.5f : 0.0f;
    // A value of 0.5 means the puzzle has no height, and the division below would be by zero.
    if (vy != 0.5f) {
        Vector3 p = cam.position();
        // The formula fits a puzzle whose top edge is at y = 0. With c.y = -3, e.y = 3 and vy =
        // 0.2, TopLeft lowers the camera by 2 so the top edges meet, Center leaves it, and the
        // remaining case raises it by 2 so the bottom edges meet.
        p.y -= vy * (c.y - f * (c.y - e.y)) / (0.5f - vy);
        cam.SetPosition(p);
    }
}

engine::SpriteRenderer* PuzzleController::GenerateBackground(std::shared_ptr<engine::Texture> _image,
                                                             bool _adjustToPuzzle, bool _centerAnchoring) {
    if (!_image) {
        Debug::LogWarning("There's no source image passed (or puzzle generated)", &gameObject());
        return nullptr;
    }
    GameObject* go = GameObject::Create(_image->name + "_background");
    go->transform().SetPosition(Vector3::zero());
    go->transform().SetParent(&transform(), true);
    // Prepare and SetAnchor look for the background only at child 0.
    go->transform().SetAsFirstSibling();
    auto* sr = go->AddComponent<engine::SpriteRenderer>();
    engine::Vector2 pivot = _centerAnchoring ? engine::Vector2{0.5f, 0.5f} : engine::Vector2{0.0f, 1.0f};
    sr->sprite = engine::Sprite::Create(
        _image, engine::Rect(0, 0, static_cast<float>(_image->width()), static_cast<float>(_image->height())), pivot,
        100.0f);
    if (_adjustToPuzzle) {
        go->SetActive(true);
        Bounds b = sr->bounds();
        Vector3 s = go->transform().localScale();
        float bw = b.extents.x * 2, bh = b.extents.y * 2;
        // Stretches each axis separately to the puzzle's size: a picture 8 wide over a puzzle 4
        // wide gets scale 0.5. An axis without extent keeps its scale, which avoids dividing by
        // zero.
        go->transform().SetLocalScale(
            {bw > 0 ? 2 * puzzleBounds.extents.x / bw : s.x, bh > 0 ? 2 * puzzleBounds.extents.y / bh : s.y, s.z});
        // Scattered flat pieces have negative z with nearer ones lower, so a positive z puts the
        // picture behind them.
        go->transform().SetLocalPosition({0, 0, 0.2f});
    }
    go->tag = "Puzzle_Background";
    return sr;
}

}  // namespace game
