/*
 * Checks where a puzzle puts its pieces, its camera, its anchor and its background, on grids whose
 * pieces are one unit wide and high. MakePuzzle gives a prepared puzzle, a layout call follows,
 * and the test compares transforms with limits worked out from puzzleBounds. Scattering is spread
 * over time: the moved list and the turns change within the call, while positions change only once
 * the delayed glides run, so those tests run the engine for about 3 s before reading places.
 */
#include <cmath>
#include <set>

#include "PuzzleTestSupport.h"

namespace puzzle_test {
namespace {

struct Layout : PuzzleFixture {};

TEST_F(Layout, ScatterWithTheDefaultsFillsTheLeftAndRightAreas) {
    auto* p = MakePuzzle(6, 4);
    // Six by four unit pieces give extents of 3 and 2. Measured from the centre, the right band is
    // then 3.5 to 8, the left band -8.5 to -4.5, and the height -2 to 3.
    const Vector3 c = p->puzzleBounds.center, e = p->puzzleBounds.extents;
    const float w = 1, h = 1;
    EXPECT_FLOAT_EQ(p->horizontalAreaOffset.x, 0.5f);  // half a piece, derived
    p->DecomposePuzzle(false, nullptr);
    // counted as moved at once, but still home until the glides start 2 s later
    EXPECT_EQ(p->movedPieces.size(), 24u);
    engine.RunFor(1.9f, kFrame);
    EXPECT_EQ(p->pieces[5]->transform->localPosition(), p->pieces[5]->startPosition);
    engine.RunFor(1.5f, kFrame);
    std::set<bool> sides;
    for (int id = 0; id < 24; ++id) {
        Vector3 pos = p->pieces[id]->transform->position();
        bool right = pos.x > c.x;
        sides.insert(right);
        if (right) {
            EXPECT_GE(pos.x, c.x + e.x + w / 2 - 1e-4f);
            EXPECT_LE(pos.x, c.x + e.x + 5 + 1e-4f);
        } else {
            EXPECT_GE(pos.x, c.x - e.x - w / 2 - 5 - 1e-4f);
            EXPECT_LE(pos.x, c.x - e.x - 1.5f * w + 1e-4f);
        }
        EXPECT_GE(pos.y, c.y - 2.5f + h / 2 - 1e-4f);
        EXPECT_LE(pos.y, c.y + 2.5f + h / 2 + 1e-4f);
        // Each piece gets its own depth from its id, -0.001 for piece 0 down to -0.024 for piece
        // 23, so no two scattered pieces share a depth.
        EXPECT_FLOAT_EQ(pos.z, -0.001f * static_cast<float>(id + 1));
    }
    EXPECT_EQ(sides.size(), 2u);
    EXPECT_EQ(p->ungroupedPieces.size(), 24u);
}

TEST_F(Layout, TheSameWallClockMillisecondScattersTheSameWay) {
    auto* a = MakePuzzle(3, 3, "Puzzle_A");
    auto* b = MakePuzzle(3, 3, "Puzzle_B");
    a->DecomposePuzzle(false, nullptr);
    b->DecomposePuzzle(false, nullptr);
    // The source changes after A and B have been scattered but before C is. C can differ only if
    // the millisecond is taken during the DecomposePuzzle call and not when the glides start.
    PuzzleClock::SetMillisecondSource([] { return 322; });
    auto* other = MakePuzzle(3, 3, "Puzzle_C");
    other->DecomposePuzzle(false, nullptr);
    engine.RunFor(3, kFrame);
    bool anyDifferent = false;
    for (int id = 0; id < 9; ++id) {
        // Local positions are compared, so where each puzzle itself stands does not matter.
        EXPECT_EQ(a->pieces[id]->transform->localPosition(), b->pieces[id]->transform->localPosition());
        anyDifferent |= a->pieces[id]->transform->localPosition() != other->pieces[id]->transform->localPosition();
    }
    EXPECT_TRUE(anyDifferent);
}

TEST_F(Layout, ScatteringAPuzzleInPlayNeedsPermissionAndKeepsGroupsAndPlacedPieces) {
    auto* p = MakePuzzle(4, 1);
    // The four pieces cover each state: 0 and 1 lie side by side and become a group, 2 is loose,
    // and 3 stays at home. Only 2 belongs in the ungrouped list.
    p->MovePiece(0, {-5, 3, 0}, false, 0);
    p->MovePiece(1, {-4, 3, 0}, false, 0);
    p->MovePiece(2, {6, -3, 0}, false, 0);
    ASSERT_TRUE(PuzzlePieceGroup::MergeGroupsOrPieces(p->pieces[0], p->pieces[1], *p));
    p->CreateUngroupedPiecesList();
    ASSERT_EQ(p->ungroupedPieces, (std::vector<int>{2}));
    Vector3 g0 = p->pieces[0]->transform->position();

    p->DecomposePuzzle(false, nullptr);  // a piece is out of place: nothing happens
    engine.RunFor(3, kFrame);
    EXPECT_EQ(p->pieces[2]->transform->position(), (Vector3{6, -3, 0}));

    p->ShufflePuzzle();  // only the loose ungrouped piece moves
    engine.RunFor(3, kFrame);
    EXPECT_NE(p->pieces[2]->transform->position(), (Vector3{6, -3, 0}));
    EXPECT_EQ(p->pieces[0]->transform->position(), g0);
    // A piece at home is not loose, so the shuffle leaves it in the picture.
    EXPECT_EQ(p->pieces[3]->transform->localPosition(), p->pieces[3]->startPosition);
}

TEST_F(Layout, ScatterTurnsInStepsOrFreely) {
    struct Case {
        bool gradual;
    } cases[] = {{true}, {false}};
    for (const auto& c : cases) {
        auto* p = MakePuzzle(5, 4, c.gradual ? "Puzzle_Stepped" : "Puzzle_Free");
        p->randomizeRotation = true;
        p->gradualRotation = c.gradual;
        p->DecomposePuzzle(false, nullptr);
        std::set<int> seen;
        for (auto& piece : p->pieces) {
            // Turns are read without running a frame, because the scatter applies them at once and
            // delays only the glides.
            float a = piece->transform->localEulerAngles().z;
            if (c.gradual) {
                // The remainder folds a full turn back to 0: an angle of 359.99 rounds to 4
                // quarters, which counts as quarter 0.
                int quarter = static_cast<int>(std::lround(a / 90.0f)) % 4;
                EXPECT_NEAR(Mathf::DeltaAngle(a, quarter * 90.0f), 0, 1e-3);
                seen.insert(quarter);
            } else {
                EXPECT_LE(std::fabs(Mathf::DeltaAngle(0, a)), 90.0f + 1e-3f);
            }
        }
        if (c.gradual) {
            // Twenty pieces all on the same quarter would mean the turn is not random.
            EXPECT_GT(seen.size(), 1u);
        }
    }
}

TEST_F(Layout, CentredAlignmentSizesTheCameraToThePictureAndItsAreas) {
    auto* p = MakePuzzle(8, 2);  // 8 units wide: e.x = 4, automatic offset 0.5
    p->AlignWithCameraCenter(camera, true, true, 0.5f);
    // The areas add 11 to the width of 8, making 19. A quarter of that is 4.75, rounded up to 5,
    // and the tuner of 0.5 gives 5.5.
    EXPECT_FLOAT_EQ(camera->orthographicSize, 5.5f);  // ceiling((8 + 2 x 5.5) x 0.25) + tuner
    EXPECT_NEAR(p->transform().position().x, 0, 1e-4);
    EXPECT_NEAR(p->transform().position().y, 0, 1e-4);
}

TEST_F(Layout, AnchoringAtTheCentreShiftsThePiecesByHalfThePicture) {
    auto* p = MakePuzzle(4, 2);
    Vector3 before = p->pieces[0]->transform->position();
    EXPECT_EQ(p->SetAnchor(PuzzleAnchor::Center), PuzzleAnchor::Center);
    Vector3 after = p->pieces[0]->transform->position();
    // The picture runs right and down from a top left anchor. Centring a 4 x 2 picture therefore
    // moves its pieces 2 to the left and 1 up.
    EXPECT_NEAR(after.x - before.x, -2, 1e-4);
    EXPECT_NEAR(after.y - before.y, 1, 1e-4);

    auto* unprepared = MakePuzzle(1, 1, "Puzzle_Unprepared");
    // Empty bounds stand for a puzzle that was not prepared. SetAnchor then refuses, logs the
    // reason and returns the anchor still in force.
    unprepared->puzzleBounds = Bounds{};
    auto cap = LogCapture::Start();
    EXPECT_EQ(unprepared->SetAnchor(PuzzleAnchor::Center), PuzzleAnchor::TopLeft);
    EXPECT_TRUE(
        cap->Contains("<b>PuzzleController: </b> <i> Can't set puzzle anchor</i>. Please ensure that you've "
                      "called <i>Prepare</i> function heretofore.</br> Or just press 'RECALCULATE'"));
    cap->Stop();
}

TEST_F(Layout, APuzzleWithoutPiecesStaysUnprepared) {
    auto* go = GameObject::Create("Puzzle_Empty");
    auto* p = go->AddComponent<PuzzleController>();
    auto cap = LogCapture::Start();
    p->Prepare();
    EXPECT_TRUE(cap->Contains("In some reason the amount of pieces is 0!"));
    cap->Stop();
    // Prepare gives up before it sets the main tag, so the tag shows whether preparation went
    // through.
    EXPECT_NE(go->tag, "Puzzle_Main");
    EXPECT_TRUE(p->pieces.empty());
}

TEST_F(Layout, GeneratedBackgroundCoversThePictureBehindThePieces) {
    auto* p = MakePuzzle(4, 2);
    auto pic = PreparedPuzzle::CheckerPicture(2, 1, 100, "Sky");  // 2 x 1 units, half the picture's size
    auto* bg = p->GenerateBackground(pic, true, false);
    ASSERT_NE(bg, nullptr);
    EXPECT_EQ(p->transform().GetChild(0), &bg->transform());
    EXPECT_EQ(bg->gameObject().tag, "Puzzle_Background");
    EXPECT_EQ(bg->gameObject().name, "Sky_background");
    Bounds b = bg->bounds();
    // The 2 x 1 picture has to be scaled by 2 to match the 4 x 2 puzzle. Its positive local z puts
    // it behind the pieces, which scatter to negative depths.
    EXPECT_NEAR(b.extents.x, p->puzzleBounds.extents.x, 1e-4);
    EXPECT_NEAR(b.extents.y, p->puzzleBounds.extents.y, 1e-4);
    EXPECT_FLOAT_EQ(bg->transform().localPosition().z, 0.2f);
    EXPECT_EQ(p->GenerateBackground(nullptr, true, false), nullptr);
}

}  // namespace
}  // namespace puzzle_test
