/*
 * Calls ProcessPuzzle with a chosen pointer, drag flag and rotation, and checks the returned state
 * against the puzzle's lists and transforms. A pick-up and its drop are separate calls, with the
 * selection kept in the puzzle between them. A piece that counts as placed leaves movedPieces at
 * once, while its transform may need more frames to arrive, so tests run the engine before
 * comparing final positions. Game time matters too, since a new pick-up is refused too soon after
 * the last one.
 */
#include <cmath>

#include "PuzzleTestSupport.h"

namespace puzzle_test {
namespace {

struct Controller : PuzzleFixture {
    PuzzleController* p = nullptr;

    // A puzzle with every piece moved off the picture to a spot of its own, 3 units below the picture.
    PuzzleController* Loose(int columns, int rows) {
        p = MakePuzzle(columns, rows);
        // Pieces stand two units apart so that none touches another: Loose(3, 1) puts them at x =
        // -7, -5 and -3. Each also gets a z of its own, from -0.001 downwards.
        for (int i = 0; i < columns * rows; ++i)
            p->MovePiece(i, {-7.0f + 2.0f * static_cast<float>(i), -4, -0.001f * static_cast<float>(i + 1)}, false, 0);
        engine.RunFor(0.5f, kFrame);  // past the pick-up guard of a fresh game clock
        return p;
    }
    // The frame comes first so that game time advances before the call. The pointer and drag flag
    // go straight to the puzzle and do not pass through the engine's input.
    PuzzleState Step(Vector3 pointer, bool drag, float rotation = 0) {
        engine.Frame(kFrame);
        return p->ProcessPuzzle(pointer, drag, rotation);
    }
    // An id is in movedPieces while its piece still counts as out of place, whether it is single
    // or in a group.
    bool Moved(int id) const {
        return std::find(p->movedPieces.begin(), p->movedPieces.end(), id) != p->movedPieces.end();
    }
};

TEST_F(Controller, ANewPickUpWaitsATenthOfASecondAfterThePrevious) {
    Loose(2, 1);
    Vector3 a = Centre(*p, 0), b = Centre(*p, 1);
    EXPECT_EQ(Step(a, true), PuzzleState::DragPiece);
    EXPECT_EQ(p->currentPiece, 0);
    EXPECT_EQ(Step(a, false), PuzzleState::DropPiece);
    // pressed again at once, then still inside the guard
    EXPECT_EQ(Step(b, true), PuzzleState::None);
    // ProcessPuzzle is called directly after these waits, so no extra frame adds to them. The
    // first 0.05 s leaves the total below 0.1 s, and the next 0.06 s takes it past.
    engine.RunFor(0.05f, kFrame);
    EXPECT_EQ(p->ProcessPuzzle(b, true, 0), PuzzleState::None);
    EXPECT_EQ(p->currentPiece, -1);
    engine.RunFor(0.06f, kFrame);
    EXPECT_EQ(p->ProcessPuzzle(b, true, 0), PuzzleState::DragPiece);
    EXPECT_EQ(p->currentPiece, 1);
}

TEST_F(Controller, OnlyPiecesOutOfPlaceCanBePicked) {
    Loose(2, 1);
    // ReturnPiece takes the id off movedPieces straight away, and a press on the piece's home then
    // selects nothing.
    p->ReturnPiece(1, 0);
    EXPECT_FALSE(Moved(1));
    EXPECT_EQ(Step(Home(*p, 1), true), PuzzleState::None);
    EXPECT_EQ(p->currentPiece, -1);
}

TEST_F(Controller, DroppingASinglePieceNearHomeReturnsIt) {
    Loose(2, 1);
    EXPECT_EQ(Step(Centre(*p, 0), true), PuzzleState::DragPiece);
    // lifted towards the viewer while held
    EXPECT_NEAR(p->pieces[0]->transform->position().z, -0.001f - 2.0f, 1e-5);
    EXPECT_EQ(Step(Home(*p, 0) + Vector3{0.3f, -0.3f, 0}, true), PuzzleState::None);
    // A drop 0.3 units off on both axes is still near enough. The state and the list change in
    // this call, but the piece is only compared with its start position after a further second.
    EXPECT_EQ(Step(Home(*p, 0) + Vector3{0.3f, -0.3f, 0}, false), PuzzleState::ReturnPiece);
    EXPECT_FALSE(Moved(0));
    engine.RunFor(1.0f, kFrame);
    EXPECT_EQ(p->pieces[0]->transform->localPosition(), p->pieces[0]->startPosition);
}

TEST_F(Controller, AGroupDroppedInPlaceIsDissolvedAndEveryMemberGoesHome) {
    Loose(3, 1);
    // pieces 0 and 1 joined, away from home
    p->pieces[0]->transform->SetPosition({-2, 3, -0.001f});
    p->pieces[1]->transform->SetPosition({-1, 3, -0.002f});
    // The two pieces stand one unit apart, in the same arrangement as their homes, which lets the
    // merge succeed.
    ASSERT_TRUE(PuzzlePieceGroup::MergeGroupsOrPieces(p->pieces[0], p->pieces[1], *p));
    p->UpdateUngroupedPiecesList();
    // Merging puts both pieces under a new parent, so the group object is reached through either
    // member.
    GameObject* group = &p->pieces[0]->transform->parent()->gameObject();

    // grabbed by its second member: the group's pivot goes under the pointer
    Vector3 grab = Centre(*p, 1);
    EXPECT_EQ(Step(grab, true), PuzzleState::DragPiece);
    EXPECT_EQ(p->currentObject.get(), group);
    EXPECT_NEAR(group->transform().position().x, grab.x, 1e-4);
    // The pivot lies midway between its two members, so its home is the mean of theirs. The added
    // 0.2 and 0.1 make the drop inexact, so the group has to be accepted within a tolerance.
    Vector3 homeOfPivot = (Home(*p, 0) + Home(*p, 1)) * 0.5f + Vector3{0.2f, 0.1f, 0};
    Step(homeOfPivot, true);
    EXPECT_EQ(Step(homeOfPivot, false), PuzzleState::ReturnPiece);
    EXPECT_FALSE(Moved(0));
    EXPECT_FALSE(Moved(1));
    EXPECT_TRUE(Moved(2));
    // The members are back under the puzzle as soon as the drop returns. The group component and
    // the exact positions are checked a second later.
    EXPECT_EQ(p->pieces[0]->transform->parent(), &p->transform());
    EXPECT_EQ(p->pieces[1]->transform->parent(), &p->transform());
    engine.RunFor(1.0f, kFrame);
    EXPECT_TRUE(p->gameObject().GetComponentsInChildren<PuzzlePieceGroup>(true).empty());
    for (int id : {0, 1}) EXPECT_EQ(p->pieces[id]->transform->localPosition(), p->pieces[id]->startPosition);
}

TEST_F(Controller, AGroupDroppedAwayFromHomeStaysAGroup) {
    Loose(3, 1);
    p->pieces[0]->transform->SetPosition({-2, 3, -0.001f});
    p->pieces[1]->transform->SetPosition({-1, 3, -0.002f});
    ASSERT_TRUE(PuzzlePieceGroup::MergeGroupsOrPieces(p->pieces[0], p->pieces[1], *p));
    Step(Centre(*p, 0), true);
    // The pointer jumps to a spot far from both homes in the same call that releases, so the pair
    // is dropped there, stays in movedPieces and keeps its single group.
    EXPECT_EQ(Step({4, 3, 0}, false), PuzzleState::DropPiece);
    EXPECT_TRUE(Moved(0) && Moved(1));
    EXPECT_EQ(p->gameObject().GetComponentsInChildren<PuzzlePieceGroup>().size(), 1u);
}

TEST_F(Controller, DroppingAPieceAgainstItsNeighbourJoinsThem) {
    Loose(2, 1);
    Step(Centre(*p, 0), true);
    // Piece 0 belongs exactly one unit to the left of piece 1. At -0.9 and 0.1 it is a tenth of a
    // unit off on both axes, and the join must correct this to -1.0.
    Vector3 beside = Centre(*p, 1) + Vector3{-0.9f, 0.1f, 0};  // overlapping a little, slightly off
    Step(beside, true);
    EXPECT_EQ(Step(beside, false), PuzzleState::DropPiece);
    Transform* g = p->pieces[0]->transform->parent();
    // A parent other than the puzzle itself proves that a group was made. The check is fatal
    // because the next comparison relies on that parent.
    ASSERT_NE(g, &p->transform());
    EXPECT_EQ(p->pieces[1]->transform->parent(), g);
    EXPECT_TRUE(p->ungroupedPieces.empty());
    EXPECT_NEAR((Centre(*p, 0) - Centre(*p, 1)).x, -1.0f, 1e-3);
}

TEST_F(Controller, WithTouchesTheHeldPieceHangsHalfAPieceAboveTheFinger) {
    struct Case {
        bool touching;
        float above;
    } cases[] = {{false, 0.0f}, {true, 0.5f}};  // pieces are one unit tall
    for (const auto& c : cases) {
        Loose(1, 1);
        p->dragTiltSpeed = 0;  // a tilted piece's box is taller
        Vector3 at = Centre(*p, 0);
        if (c.touching)
            engine.input().SetTouches({Touch{0, Screen(at), {}, 1, TouchPhase::Began}});
        else
            engine.input().SetTouches({});
        EXPECT_EQ(Step(at, true), PuzzleState::DragPiece);
        // From the grab point the finger moves one unit right and up. The piece's centre ends 1
        // unit higher without a touch and 1.5 units higher with one.
        Vector3 finger = at + Vector3{1, 1, 0};
        Step(finger, true);
        EXPECT_NEAR(Centre(*p, 0).x, finger.x, 1e-4) << "touching " << c.touching;
        EXPECT_NEAR(Centre(*p, 0).y, finger.y + c.above, 1e-4) << "touching " << c.touching;
        Step(finger, false);
        // Each case builds a new puzzle, so the old one is switched off before the next begins.
        p->gameObject().SetActive(false);
    }
}

TEST_F(Controller, WithoutCentringTheGrabPointStaysUnderThePointerUntilATurn) {
    Loose(1, 1);
    p->centerDraggedPiece = false;
    p->randomizeRotation = true;
    p->dragTiltSpeed = 0;
    // The grab is off centre on purpose, since at the exact centre both modes would give the same
    // result. After a move of one unit the centre is 0.7 to the right of the grab point.
    Vector3 grab = Centre(*p, 0) + Vector3{0.3f, 0.2f, 0};
    Step(grab, true);
    Step(grab + Vector3{1, 0, 0}, true);
    EXPECT_NEAR(Centre(*p, 0).x, grab.x + 1 - 0.3f, 1e-4);
    EXPECT_NEAR(Centre(*p, 0).y, grab.y - 0.2f, 1e-4);
    Step(grab + Vector3{1, 0, 0}, true, 1);  // a turn re-centres the piece under the pointer
    Step(grab + Vector3{1, 0, 0}, true);
    EXPECT_NEAR(Centre(*p, 0).x, grab.x + 1, 1e-4);
    EXPECT_NEAR(Centre(*p, 0).y, grab.y, 1e-4);
}

// Here gradualRotation = true selects the stepped form and false the continuous one. Continuous
// turning scales with the input, so half the input for twice the frames gives the same 45 degrees,
// while stepped turning ignores its sign.
TEST_F(Controller, SteppedTurningIsOneStepAQuarterSecondContinuousFollowsTheInput) {
    struct Case {
        bool gradual;
        float input;
        int frames;
        float degrees;
    } cases[] = {
        {false, 1, 30, 45},  // 90 degrees a second for half a second
        {false, -1, 30, -45}, {false, 0.5f, 60, 45},
        {true, 1, 36, 270},   // steps at 0, just past 0.25 and just past 0.5 s
        {true, -1, 36, 270},  // a step is always positive
        {true, 1, 10, 90},
    };
    for (const auto& c : cases) {
        Loose(1, 1);
        p->randomizeRotation = true;
        p->gradualRotation = c.gradual;
        p->dragTiltSpeed = 0;
        Vector3 at = Centre(*p, 0);
        float before = p->pieces[0]->transform->eulerAngles().z;
        // The call that picks the piece up turns it as well, so all 30 calls count: 1.5 degrees
        // each makes 45.
        for (int i = 0; i < c.frames; ++i) Step(at, true, c.input);
        float turned = Mathf::DeltaAngle(before, p->pieces[0]->transform->eulerAngles().z);
        // Both angles go through DeltaAngle so that they share one range: 270 becomes -90 on
        // either side of the comparison.
        float expected = Mathf::DeltaAngle(0, c.degrees);
        EXPECT_NEAR(turned, expected, 0.01f) << "gradual " << c.gradual << " input " << c.input;
        Step(at, false);
        p->gameObject().SetActive(false);
    }
}

TEST_F(Controller, InvertedRulesCountEveryDropAsPlacedWithoutMovingIt) {
    Loose(3, 1);
    p->invertedRules = true;
    Step(Centre(*p, 2), true);
    Vector3 somewhere{5, 3, 0};
    Step(somewhere, true);
    // The drop is far from home yet reports ReturnPiece, because under these rules the result does
    // not depend on the position.
    EXPECT_EQ(Step(somewhere, false), PuzzleState::ReturnPiece);
    EXPECT_FALSE(Moved(2));
    engine.RunFor(0.5f, kFrame);
    EXPECT_NEAR(Centre(*p, 2).x, 5, 1e-4);  // not sent home

    // a group: every member leaves the list and stays where it was dropped
    p->pieces[0]->transform->SetPosition({-2, 3, -0.001f});
    p->pieces[1]->transform->SetPosition({-1, 3, -0.002f});
    ASSERT_TRUE(PuzzlePieceGroup::MergeGroupsOrPieces(p->pieces[0], p->pieces[1], *p));
    Step(Centre(*p, 0), true);
    EXPECT_EQ(Step({-4, 2, 0}, false), PuzzleState::ReturnPiece);
    EXPECT_TRUE(p->movedPieces.empty());
    // With movedPieces empty the next call reports the puzzle as assembled, even without a drag.
    EXPECT_EQ(p->ProcessPuzzle({0, 0, 0}, false, 0), PuzzleState::PuzzleAssembled);
}

TEST_F(Controller, AssembledAnywhereWhenAllLoosePiecesFormOneGroup) {
    Loose(2, 1);
    p->assembleInAnyPlace = true;
    EXPECT_FALSE(p->IsAssembled());
    p->pieces[0]->transform->SetPosition({-5, 3, -0.001f});
    p->pieces[1]->transform->SetPosition({-4, 3, -0.002f});
    ASSERT_TRUE(PuzzlePieceGroup::MergeGroupsOrPieces(p->pieces[0], p->pieces[1], *p));
    p->UpdateUngroupedPiecesList();
    // Joining the pieces does not place them: both stay in movedPieces, so only assembleInAnyPlace
    // makes this count as assembled. Clearing the flag below turns the answer back to false.
    EXPECT_EQ(p->movedPieces.size(), 2u);
    EXPECT_TRUE(p->IsAssembled());
    EXPECT_EQ(p->ProcessPuzzle({-5, 3, 0}, true, 0), PuzzleState::PuzzleAssembled);
    p->assembleInAnyPlace = false;
    EXPECT_FALSE(p->IsAssembled());
}

TEST_F(Controller, SwapModeExchangesTheTwoPickedPieces) {
    Loose(4, 2);
    p->swapPuzzleMode = true;
    Transform* t3 = p->pieces[3]->transform.get();
    Transform* t7 = p->pieces[7]->transform.get();
    // each lies on the other's home
    t3->SetLocalPosition(p->pieces[7]->startPosition);
    t7->SetLocalPosition(p->pieces[3]->startPosition);
    Vector3 at3 = Centre(*p, 3), at7 = Centre(*p, 7);

    // The engine's press state is set together with the drag flag here, whereas the other tests in
    // this fixture pass the flag alone.
    Press(true);
    EXPECT_EQ(Step(at3, true), PuzzleState::DragPiece);
    EXPECT_EQ(t3->localPosition(), p->pieces[7]->startPosition);  // picking never moves a piece here
    Press(false);
    // In ordinary dragging a release drops the piece. In swap mode it only ends the first pick,
    // and the selection waits for a second press.
    EXPECT_EQ(Step(at3, false), PuzzleState::None);
    EXPECT_EQ(p->currentPiece, 3);  // the selection is kept
    engine.RunFor(0.2f, kFrame);
    Press(true);
    // Because each piece lay on the other's home, one exchange places both. They leave the list at
    // once and reach their positions during the wait below.
    EXPECT_EQ(Step(at7, true), PuzzleState::DropPiece);
    EXPECT_EQ(p->currentPiece, -1);
    EXPECT_FALSE(Moved(3));
    EXPECT_FALSE(Moved(7));
    Press(false);
    engine.RunFor(0.5f, kFrame);
    EXPECT_EQ(t3->localPosition(), p->pieces[3]->startPosition);
    EXPECT_EQ(t7->localPosition(), p->pieces[7]->startPosition);
}

TEST_F(Controller, AlternativeDraggingTapsToPickAndTapsToDrop) {
    Loose(2, 1);
    p->alternativeDragging = true;
    p->dragTiltSpeed = 0;
    EXPECT_EQ(Step(Centre(*p, 0), true), PuzzleState::DragPiece);
    // This outlasts the tenth of a second that must pass between pick-ups.
    engine.RunFor(0.15f, kFrame);
    Vector3 away{3, 3, 0};
    EXPECT_EQ(Step(away, false), PuzzleState::None);  // not pressed: the piece follows
    EXPECT_NEAR(Centre(*p, 0).x, 3, 1e-4);
    Vector3 there{4, 2, 0};
    EXPECT_EQ(Step(there, true), PuzzleState::DropPiece);  // the next press drops it
    EXPECT_EQ(p->currentPiece, -1);
    // The last call before the drop had the piece at x = 3, so the dropping call itself must move
    // it to the new pointer.
    EXPECT_NEAR(Centre(*p, 0).x, 4, 1e-4);
}

TEST_F(Controller, MovingAPieceThatIsNotThereIsReported) {
    Loose(2, 1);
    auto cap = LogCapture::Start();
    // A puzzle of two pieces has ids 0 and 1, so 2 and -1 lie just outside either end. Each call
    // logs one warning and leaves movedPieces as it was.
    p->MovePiece(2, {0, 0, 0}, true, 0);
    p->MovePiece(-1, {0, 0, 0}, true, 0);
    EXPECT_EQ(cap->Count("<color=red>WARNING</color>: No suitable piece for returning (all in place or grouped)"), 2);
    cap->Stop();
    EXPECT_EQ(p->movedPieces.size(), 2u);
}

}  // namespace
}  // namespace puzzle_test
