#include "PuzzleSceneSupport.h"
#include "engine/prefs/MemoryPrefsStore.h"
#include "engine/prefs/PlayerPrefs.h"

namespace puzzle_test {
namespace {

struct Playthrough : PuzzleFixture, SceneView {
    PuzzleScene scene;

    void Load() {
        scene.Register(engine);
        ASSERT_TRUE(engine.LoadSceneNow("JigsawPuzzle"));
        camera = Camera::main();
        engine.Frame(kFrame);  // the manager's Start shows the level; its controller wakes
    }

    // Where the pointer must go for the held piece (or its group) to lie at home.
    Vector3 HomeOfHeld(const PuzzleController& p) const {
        auto held = p.GetCurrentPiece();
        Transform* parent = held->transform->parent();
        if (auto* g = parent->gameObject().GetComponent<PuzzlePieceGroup>()) {
            Vector3 sum{};
            for (auto& m : g->puzzlePieces) sum += p.transform().TransformPoint(m->startPosition);
            return sum / static_cast<float>(g->puzzlePieces.size());
        }
        return p.transform().TransformPoint(held->startPosition);
    }

    // Pointer down on a loose piece, drag it home, release: the way a player does it.
    void PlaceOne(PuzzleController& p) {
        int id = p.movedPieces.back();
        Pointer(Centre(p, id));
        Press(true);
        engine.Frame(kFrame);
        ASSERT_GE(p.currentPiece, 0) << "nothing picked at piece " << id;
        Vector3 home = HomeOfHeld(p);
        Pointer(home + Vector3{0.1f, -0.1f, 0});
        engine.Frame(kFrame);
        Pointer(home);
        engine.Frame(kFrame);
        Press(false);
        engine.Frame(kFrame);
        engine.RunFor(0.4f, kFrame);  // glide home; the next press is past the pick-up guard and the double click
    }
};

TEST_F(Playthrough, AWholePuzzlePlayedThroughThePointerIsWonAndPaid) {
    Load();
    PuzzleController* p = puzzle();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(manager()->currentLevel, 0);
    EXPECT_EQ(p->movedPieces.size(), 6u);
    engine.RunFor(2.5f, kFrame);  // the scatter glides start after 2 s

    for (int guard = 0; guard < 20 && !p->movedPieces.empty(); ++guard) PlaceOne(*p);
    ASSERT_TRUE(p->movedPieces.empty());
    for (auto& piece : p->pieces) EXPECT_EQ(piece->transform->localPosition(), piece->startPosition);
    EXPECT_EQ(controller()->piecesLeftUI->text, "0 / 6");

    // assembled: the win comes 2.5 s later
    EXPECT_TRUE(controller()->gameFinished);
    GameObject* win = controller()->winUI.get();
    engine.RunFor(2.0f, kFrame);
    EXPECT_FALSE(win->activeSelf());
    engine.RunFor(0.6f, kFrame);
    EXPECT_TRUE(win->activeSelf());
    EXPECT_EQ(PlayerPrefs::GetInt("LevelCompletedPuzzle"), 1);
    auto events = packages::analytics::AnalyticsService::Instance().events();
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back().name, "level_Completed_Puzzle:0");
    EXPECT_TRUE(events.back().params.empty());

    manager()->coinAddition();
    EXPECT_EQ(PlayerPrefs::GetInt("Cash"), 500);
    EXPECT_EQ(manager()->cashText->text, "1200");
    engine.RunFor(1.1f, kFrame);
    EXPECT_EQ(manager()->cashText->text, "1700");
}

TEST_F(Playthrough, QuitMidGameAndStartAgain) {
    scene.randomizeRotation = true;
    Load();
    PuzzleController* p = puzzle();
    engine.RunFor(2.5f, kFrame);
    PlaceOne(*p);
    PlaceOne(*p);
    ASSERT_EQ(p->movedPieces.size(), 4u);
    // two loose side neighbours lying joined, turned a quarter; another turned half
    std::vector<int> loose = p->movedPieces;
    auto placeJoined = [&](int a, int b) {
        p->pieces[a]->transform->SetPosition({-6, 3, -0.01f});
        p->pieces[a]->transform->SetLocalEulerAngles({0, 0, 90});
        p->pieces[b]->transform->SetLocalEulerAngles({0, 0, 90});
        Vector3 d = p->pieces[b]->startPosition - p->pieces[a]->startPosition;  // turned by 90: (x, y) -> (-y, x)
        p->pieces[b]->transform->SetPosition({-6 - d.y, 3 + d.x, -0.02f});
        return PuzzlePieceGroup::MergeGroupsOrPieces(p->pieces[a], p->pieces[b], *p);
    };
    int a = -1, b = -1;
    for (int x : loose)
        for (int y : loose)
            if (a < 0 && x != y && y == x + 1 && x % scene.columns != scene.columns - 1) a = x, b = y;
    if (a < 0)
        for (int x : loose)
            for (int y : loose)
                if (a < 0 && y == x + scene.columns) a = x, b = y;
    ASSERT_GE(a, 0);
    ASSERT_TRUE(placeJoined(a, b));
    p->UpdateUngroupedPiecesList();

    std::vector<Vector3> where;
    std::vector<float> turn;
    for (auto& piece : p->pieces) {
        where.push_back(piece->transform->position());
        turn.push_back(piece->transform->eulerAngles().z);
    }
    std::vector<int> movedBefore = p->movedPieces;

    engine.Quit();  // saves and flushes
    EXPECT_TRUE(PlayerPrefs::HasKey("Puzzle_Level0_Positions"));

    // the next run: a new engine on what the store kept
    auto store = std::make_unique<MemoryPrefsStore>();
    for (auto& [key, value] : engine.prefs().List()) store->Set(key, value);
    Engine next{EngineOptions{std::move(store), 99}};
    scene.Register(next);
    ASSERT_TRUE(next.LoadSceneNow("JigsawPuzzle"));
    next.Frame(kFrame);
    p = puzzle();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->movedPieces, movedBefore);
    for (size_t i = 0; i < p->pieces.size(); ++i) {
        Vector3 now = p->pieces[i]->transform->position();
        EXPECT_NEAR(now.x, where[i].x, 1e-4) << i;
        EXPECT_NEAR(now.y, where[i].y, 1e-4) << i;
        EXPECT_NEAR(Mathf::DeltaAngle(p->pieces[i]->transform->eulerAngles().z, turn[i]), 0, 1e-2) << i;
    }
    EXPECT_EQ(p->pieces[a]->transform->parent(), &p->transform());  // groups wait a tenth of a second
    next.RunFor(0.2f, kFrame);
    Transform* g = p->pieces[a]->transform->parent();
    ASSERT_NE(g, &p->transform());
    EXPECT_EQ(p->pieces[b]->transform->parent(), g);
    next.RunFor(3.0f, kFrame);  // no fresh scatter pulls the loose pieces away
    for (size_t i = 0; i < p->pieces.size(); ++i) EXPECT_NEAR(p->pieces[i]->transform->position().x, where[i].x, 1e-3);
}

TEST_F(Playthrough, TheNextPuzzleButtonSurvivesRestartsUntilTheMenuClearsIt) {
    PlayerPrefs::SetInt("LevelPuzzle", 0);
    PlayerPrefs::SetInt("LevelCompletedPuzzle", 2);
    Load();
    EXPECT_EQ(manager()->currentLevel, 0);

    manager()->nextFunc();
    engine.Frame(kFrame);  // the reload happens at the end of the frame
    engine.Frame(kFrame);
    EXPECT_EQ(manager()->currentLevel, 2);
    EXPECT_TRUE(manager()->levels[2]->activeSelf());
    EXPECT_FALSE(manager()->levels[0]->activeSelf());

    controller()->Restart();
    engine.Frame(kFrame);
    engine.Frame(kFrame);
    EXPECT_EQ(manager()->currentLevel, 2) << "a restart replays the level reached with the next-puzzle button";

    GameManagerPuzzle::ClearNextPuzzle();   // the main menu's start
    PlayerPrefs::SetInt("LevelPuzzle", 1);  // level selection
    engine.LoadScene("JigsawPuzzle");
    engine.Frame(kFrame);
    engine.Frame(kFrame);
    EXPECT_EQ(manager()->currentLevel, 1);
}

}  // namespace
}  // namespace puzzle_test
