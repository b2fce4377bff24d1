#include <cmath>

#include "PuzzleTestSupport.h"

namespace puzzle_test {
namespace {

struct PiecesAndGroups : PuzzleFixture {
    // Lays piece a beside piece b as they lie in the picture, both turned by the given angles, b at `where`.
    static void LayOut(PuzzleController& p, int a, int b, Vector3 where, float angleA, float angleB) {
        Transform* ta = p.pieces[a]->transform.get();
        Transform* tb = p.pieces[b]->transform.get();
        tb->SetPosition(where);
        tb->SetLocalEulerAngles({0, 0, angleB});
        ta->SetLocalEulerAngles({0, 0, angleA});
        float dx = p.pieces[a]->startPosition.x - p.pieces[b]->startPosition.x;
        float dy = p.pieces[a]->startPosition.y - p.pieces[b]->startPosition.y;
        float t = angleB * Mathf::Deg2Rad;
        ta->SetPosition(where + Vector3{dx * std::cos(t) - dy * std::sin(t), dx * std::sin(t) + dy * std::cos(t), 0});
    }
};

TEST_F(PiecesAndGroups, RelativeTurnIsFoldedBeforeTheTolerance) {
    struct Case {
        float turnOfNeighbour;
        bool clamps;
    } cases[] = {{0, true}, {10, true}, {350, true}, {11, false}, {349, false}, {180, false}};
    for (const auto& c : cases) {
        auto* p = MakePuzzle(2, 1, "Puzzle_Fold_" + std::to_string(static_cast<int>(c.turnOfNeighbour)));
        LayOut(*p, 0, 1, {4, 2, 0}, 0, c.turnOfNeighbour);
        EXPECT_EQ(PuzzlePieceGroup::TryClampPieces(p->pieces[0], p->pieces[1], *p), c.clamps)
            << "neighbour turned " << c.turnOfNeighbour;
        if (c.clamps)  // the snapped piece takes the neighbour's turn
            EXPECT_NEAR(Mathf::DeltaAngle(p->pieces[0]->transform->eulerAngles().z, c.turnOfNeighbour), 0, 1e-3);
        else
            EXPECT_NEAR(p->pieces[0]->transform->eulerAngles().z, 0, 1e-3);
    }
}

TEST_F(PiecesAndGroups, FailedClampAfterTakingTheTurnGivesTheTurnBack) {
    auto* p = MakePuzzle(2, 1);
    LayOut(*p, 0, 1, {4, 2, 0}, 5, 0);
    p->pieces[0]->transform->SetPosition({-3, -3, 0});  // far from its neighbour
    EXPECT_FALSE(PuzzlePieceGroup::TryClampPieces(p->pieces[0], p->pieces[1], *p));
    EXPECT_NEAR(p->pieces[0]->transform->localEulerAngles().z, 5, 1e-3);
}

TEST_F(PiecesAndGroups, DiagonalNeighboursNeverClamp) {
    auto* p = MakePuzzle(2, 2);
    // piece 3 lies exactly where it belongs relative to piece 0, one right and one down
    LayOut(*p, 3, 0, {-2, 1, 0}, 0, 0);
    EXPECT_FALSE(PuzzlePieceGroup::TryClampPieces(p->pieces[3], p->pieces[0], *p));
    EXPECT_FALSE(PuzzlePieceGroup::MergeGroupsOrPieces(p->pieces[0], p->pieces[3], *p));
    // its side neighbour laid the same way does clamp
    LayOut(*p, 1, 0, {-2, 1, 0}, 0, 0);
    EXPECT_TRUE(PuzzlePieceGroup::TryClampPieces(p->pieces[1], p->pieces[0], *p));
}

TEST_F(PiecesAndGroups, MergedPiecesHangUnderARecentredGroupJustInFrontOfIt) {
    auto* p = MakePuzzle(2, 1);
    LayOut(*p, 0, 1, {3, 1, 0}, 0, 350);
    p->pieces[0]->transform->SetPosition(p->pieces[0]->transform->position() + Vector3{0.2f, 0.1f, 0});  // a bit off
    ASSERT_TRUE(PuzzlePieceGroup::MergeGroupsOrPieces(p->pieces[0], p->pieces[1], *p));

    Transform* g = p->pieces[0]->transform->parent();
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->gameObject().name, "_PieceGroup");
    EXPECT_EQ(g->parent(), &p->transform());
    EXPECT_EQ(p->pieces[1]->transform->parent(), g);
    auto* group = g->gameObject().GetComponent<PuzzlePieceGroup>();
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->puzzlePieces.size(), 2u);

    Vector3 mean = (p->pieces[0]->bounds().center + p->pieces[1]->bounds().center) * 0.5f;
    EXPECT_NEAR(g->position().x, mean.x, 1e-4);
    EXPECT_NEAR(g->position().y, mean.y, 1e-4);
    for (auto& piece : p->pieces) {
        EXPECT_FLOAT_EQ(piece->transform->localPosition().z, -0.0001f);
        EXPECT_NEAR(Quaternion::Angle(piece->transform->localRotation(), Quaternion::identity()), 0, 1e-3);
    }
    EXPECT_NEAR(Mathf::DeltaAngle(g->eulerAngles().z, 350), 0, 1e-3);
    // snapped: piece 0 sits one piece width from piece 1 along the turned row
    float t = 350 * Mathf::Deg2Rad;
    Vector3 d = p->pieces[0]->bounds().center - p->pieces[1]->bounds().center;
    EXPECT_NEAR(d.x, -std::cos(t), 1e-3);
    EXPECT_NEAR(d.y, -std::sin(t), 1e-3);

    // a second merge of the same two is refused and changes nothing
    Vector3 before = g->position();
    EXPECT_FALSE(PuzzlePieceGroup::MergeGroupsOrPieces(p->pieces[1], p->pieces[0], *p));
    EXPECT_EQ(g->position(), before);
    EXPECT_EQ(group->puzzlePieces.size(), 2u);
}

TEST_F(PiecesAndGroups, TwoGroupsMergeIntoTheFirst) {
    auto* p = MakePuzzle(4, 1);
    for (int i = 0; i < 4; ++i) p->pieces[i]->transform->SetPosition({static_cast<float>(i) + 0.5f, 3, 0});
    p->pieces[2]->transform->SetPosition({2.5f, 3.2f, 0});  // second pair a little off the first
    p->pieces[3]->transform->SetPosition({3.5f, 3.2f, 0});
    ASSERT_TRUE(PuzzlePieceGroup::MergeGroupsOrPieces(p->pieces[0], p->pieces[1], *p));
    ASSERT_TRUE(PuzzlePieceGroup::MergeGroupsOrPieces(p->pieces[2], p->pieces[3], *p));
    GameObject* g1 = &p->pieces[0]->transform->parent()->gameObject();
    ASSERT_TRUE(PuzzlePieceGroup::MergeGroupsOrPieces(p->pieces[1], p->pieces[2], *p));
    for (auto& piece : p->pieces) EXPECT_EQ(&piece->transform->parent()->gameObject(), g1);
    EXPECT_EQ(g1->GetComponent<PuzzlePieceGroup>()->puzzlePieces.size(), 4u);
    engine.Frame(kFrame);  // the absorbed group leaves at the end of the frame
    EXPECT_EQ(p->gameObject().GetComponentsInChildren<PuzzlePieceGroup>().size(), 1u);
    // the first group moved onto the second
    EXPECT_NEAR(p->pieces[0]->bounds().center.y, 3.2f, 1e-3);
}

TEST_F(PiecesAndGroups, GlideJumpsWhenCloseAndHidesTheShadowOnlyAtHome) {
    auto* p = MakePuzzle(2, 1);
    auto& piece = p->pieces[0];
    GameObject* shadow = &piece->transform->GetChild(0)->gameObject();
    piece->transform->SetLocalPosition({5, 5, 0});

    // within 0.1 of the target: there at once, in the frame it starts
    p->StartSequence(piece->Move({5.05f, 5, 0}, true, 0.1f));
    EXPECT_EQ(piece->transform->localPosition(), (Vector3{5.05f, 5, 0}));
    EXPECT_TRUE(shadow->activeSelf());

    p->StartSequence(piece->Move(piece->startPosition, true, 0.1f));
    EXPECT_NE(piece->transform->localPosition(), piece->startPosition);
    engine.RunFor(1.0f, kFrame);
    EXPECT_EQ(piece->transform->localPosition(), piece->startPosition);
    EXPECT_FALSE(shadow->activeSelf());

    p->StartSequence(piece->Move({-4, 0, 0}, true, 0.1f));
    engine.RunFor(1.0f, kFrame);
    EXPECT_EQ(piece->transform->localPosition(), (Vector3{-4, 0, 0}));
    EXPECT_FALSE(shadow->activeSelf());  // leaving home does not show it again
}

TEST_F(PiecesAndGroups, ALaterGlideRedirectsTheEarlierOne) {
    auto* p = MakePuzzle(1, 1);
    auto& piece = p->pieces[0];
    piece->transform->SetLocalPosition({0, 0, 0});
    p->StartSequence(piece->Move({6, 0, 0}, true, 0.3f));
    engine.Frames(3, kFrame);
    p->StartSequence(piece->Move({-6, 0, 0}, true, 0.3f));
    engine.RunFor(2.0f, kFrame);
    EXPECT_EQ(piece->transform->localPosition(), (Vector3{-6, 0, 0}));
    EXPECT_EQ(engine.liveSequenceCount(), 0u);
}

}  // namespace
}  // namespace puzzle_test
