/*
 * Loads a small puzzle scene and checks what its manager leaves in the preferences, the UI, the
 * analytics events and the ad service. A test sets the scene fields and the preferences that the
 * start reads, calls Load, then calls the manager directly and runs frames where the effect comes
 * late. Preferences and ads are shared through static access, so the test and the manager see the
 * same state.
 */
#include "PuzzleSceneSupport.h"
#include "engine/prefs/PlayerPrefs.h"
#include "game/services/AdShowingScript.h"

namespace puzzle_test {
namespace {

using packages::ads::AdKind;
using packages::ads::AdOutcome;
using packages::ads::AdService;

struct LevelManager : PuzzleFixture, SceneView {
    PuzzleScene scene;
    void Load() {
        // Scene fields must be set before Register and the load, so a test that changes one, such
        // as hintLimit, does it before Load.
        scene.levels = 20;
        scene.columns = 2;
        scene.rows = 1;
        scene.Register(engine);
        ASSERT_TRUE(engine.LoadSceneNow("JigsawPuzzle"));
        camera = Camera::main();
        engine.Frame(kFrame);
    }
};

TEST_F(LevelManager, WinningRaisesProgressOnlyAtTheFrontier) {
    // Winning level 3 with 3 stored gives 4. Replaying 1 with 4 stored leaves 4, and winning 19,
    // the last of 20 levels, stays at 19 because there is no level 20.
    struct Case {
        int level, stored, after;
    } cases[] = {{3, 3, 4}, {1, 4, 4}, {19, 19, 19}, {0, 0, 1}};
    Load();
    for (const auto& c : cases) {
        PlayerPrefs::SetInt("LevelCompletedPuzzle", c.stored);
        manager()->currentLevel = c.level;
        manager()->youWinFunc();
        EXPECT_EQ(PlayerPrefs::GetInt("LevelCompletedPuzzle"), c.after) << "level " << c.level;
        // The event is sent even when progress does not rise. Neighbouring cases use different
        // levels, so an event left from the case before cannot pass.
        EXPECT_EQ(packages::analytics::AnalyticsService::Instance().events().back().name,
                  "level_Completed_Puzzle:" + std::to_string(c.level));
    }
}

TEST_F(LevelManager, AFreshInstallStartsTheFirstLevelWithTheHandAndTheEffects) {
    Load();
    EXPECT_EQ(manager()->currentLevel, 0);
    for (int i = 0; i < 20; ++i) EXPECT_EQ(manager()->levels[i]->activeSelf(), i == 0);
    auto* effect = GameObject::Create("Confetti")->AddComponent<ParticleSystem>();
    // The effect joins the list after Start has run, so the manager must read the list when the
    // delay ends, between 1.6 and 1.8 s.
    manager()->startingParticles.push_back(effect);
    engine.RunFor(1.6f, kFrame);
    EXPECT_FALSE(effect->isPlaying());
    EXPECT_FALSE(manager()->handPointer->activeSelf());
    engine.RunFor(0.2f, kFrame);
    EXPECT_TRUE(effect->isPlaying());
    engine.RunFor(0.3f, kFrame);
    EXPECT_TRUE(manager()->handPointer->activeSelf());
    EXPECT_EQ(AppServices::RequestedOrientation(), Orientation::Portrait);
}

TEST_F(LevelManager, AStoredLevelTheSceneDoesNotHaveFallsBackToTheFirst) {
    PlayerPrefs::SetInt("LevelPuzzle", 57);
    Load();
    EXPECT_EQ(manager()->currentLevel, 0);
    EXPECT_TRUE(manager()->levels[0]->activeSelf());
}

TEST_F(LevelManager, CollectingTheRewardCountsTheLabelUpWithinASecond) {
    Load();
    PlayerPrefs::SetInt("Cash", 40);
    manager()->coinAddition();
    // Saved cash and label are separate numbers: 40 + 500 = 540 is stored at once, while the label
    // climbs from 1200 to 1700.
    EXPECT_EQ(PlayerPrefs::GetInt("Cash"), 540);
    EXPECT_EQ(manager()->cash, 540);
    EXPECT_EQ(manager()->cashText->text, "1200");  // the first frame shows the old value
    engine.RunFor(0.5f, kFrame);
    Time::SetTimeScale(0);
    // This frame runs at time scale 0, so the value read next is the paused one. The 0.5 s before
    // the pause and the 0.6 s after it together pass the one second of counting.
    engine.Frame(kFrame);
    int midway = std::stoi(manager()->cashText->text);
    EXPECT_GT(midway, 1200);
    EXPECT_LT(midway, 1700);
    engine.RunFor(2, kFrame);
    EXPECT_EQ(std::stoi(manager()->cashText->text), midway);  // paused: no count-up
    Time::SetTimeScale(1);
    engine.RunFor(0.6f, kFrame);
    EXPECT_EQ(manager()->cashText->text, "1700");
}

TEST_F(LevelManager, WatchedVideosGiveTwoHintsEachAndASkippedOneNothing) {
    scene.hintLimit = 0;
    Load();
    auto* flag = GameObject::Create("AdShowing")->AddComponent<AdShowingScript>();
    auto& ads = AdService::Instance();
    manager()->rewardPanelForHint->SetActive(true);
    for (int i = 0; i < 2; ++i) {
        flag->adShowing = true;
        manager()->gameHintRewardFunc();
        ASSERT_TRUE(ads.End(AdOutcome::Complete));
        engine.Frame(kFrame);  // the service calls back on the main thread
        EXPECT_FALSE(flag->adShowing);
    }
    // Two videos at 2 hints each on a limit of 0 make 4. The skipped one adds none, and the
    // interstitial below brings 6.
    EXPECT_EQ(controller()->remainingHints, 4);
    EXPECT_EQ(controller()->hintCounterUI->text, "4");
    EXPECT_FALSE(manager()->rewardPanelForHint->activeSelf());

    auto cap = LogCapture::Start();
    manager()->gameHintRewardFunc();
    ads.End(AdOutcome::Skip);
    engine.Frame(kFrame);
    EXPECT_TRUE(cap->Contains("No reward"));
    cap->Stop();
    EXPECT_EQ(controller()->remainingHints, 4);

    // no video: the interstitial pays when it closes; nothing ready: nothing happens
    ads.SetReady(AdKind::Rewarded, false);
    manager()->gameHintRewardFunc();
    ads.End(AdOutcome::Close);
    engine.Frame(kFrame);
    EXPECT_EQ(controller()->remainingHints, 6);
    ads.SetReady(AdKind::Interstitial, false);
    manager()->gameHintRewardFunc();
    EXPECT_FALSE(ads.End(AdOutcome::Close));
}

TEST_F(LevelManager, TheRectangleAdIsHiddenAtStartAndOnTheNextPuzzle) {
    auto& ads = AdService::Instance();
    ads.Initialize();
    ads.ShowMediumRectangle(packages::ads::RectanglePosition::Bottom);
    ASSERT_TRUE(ads.screen().rectangleVisible);
    Load();
    EXPECT_FALSE(ads.screen().rectangleVisible);
    ads.ShowMediumRectangle(packages::ads::RectanglePosition::Bottom);
    // No frame runs before the checks: the ad must go and the flag must be set within the call
    // itself.
    manager()->nextFunc();
    EXPECT_FALSE(ads.screen().rectangleVisible);
    EXPECT_TRUE(GameManagerPuzzle::nextPuzzleNew);
}

}  // namespace
}  // namespace puzzle_test
