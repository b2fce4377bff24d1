/*
 * Builds a story scene and checks how GameManager reacts to the stored progress, to its button
 * methods and to the outcome of ads. Stored values that choose the level go into PlayerPrefs
 * before the scene is built, and one frame runs before the first check. Tests about ads steer the
 * shared AdService: SetReady decides what can be offered, End finishes the ad on show, and its
 * effect on the manager is checked one frame later. Tests that change scenes load "MainScene"
 * through the engine and fetch the manager again afterwards.
 */
#include "StoryFixture.h"
#include "engine/audio/AudioSource.h"
#include "game/services/AdShowingScript.h"

using namespace story_test;
using engine::PlayerPrefs;
using game::GameManager;

namespace {

bool Shown(const engine::Ref<engine::GameObject>& o) {
    // An unset reference counts as not shown, so a check that something is hidden also passes when
    // the scene never assigned it.
    return o && o->activeSelf();
}

// Gives the index of the one visible objective text, or -1 when none is visible. The loop runs to
// the end of the list instead of stopping at the first hit, so that a second visible text fails
// the test.
int ShownTextIndex(GameManager& gm, int level) {
    auto& list = *gm.LevelTexts(level);
    int found = -1;
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i]->activeSelf()) {
            EXPECT_EQ(found, -1) << "two objective texts shown";
            found = static_cast<int>(i);
        }
    return found;
}

// The whole name must match, level number included: the start event is "level_Check0", while the
// win event has a colon, "level_Completed:5".
bool Logged(const std::string& name) {
    for (auto& e : packages::analytics::AnalyticsService::Instance().events())
        if (e.name == name) return true;
    return false;
}

}  // namespace

TEST_F(StoryTest, FreshInstallStartsLevelZeroWithObjectivePanelAndNoCountdown) {
    NoAds();
    auto s = BuildScene();
    engine.Frame(1.0f / 60);
    EXPECT_EQ(s.gm->currentLevel, 0);
    EXPECT_EQ(s.gm->maximumTextCount, 3);
    EXPECT_TRUE(Shown(s.gm->ObjectivePanel));
    EXPECT_FALSE(s.timer->timerRunning);
    EXPECT_FALSE(engine::AudioListener::pause());
    EXPECT_TRUE(Shown(s.gm->soundOnTick));
    EXPECT_FALSE(Shown(s.gm->soundOffTick));
    EXPECT_EQ(s.cashText->text, "0");
    EXPECT_FALSE(Shown(s.gm->baby1));
    EXPECT_FALSE(Shown(s.gm->baby2));
    EXPECT_TRUE(Shown(s.gm->levels[0]));
    EXPECT_FALSE(Shown(s.gm->levels[1]));
    EXPECT_TRUE(Shown(s.gm->textLevelParent[0]));
    EXPECT_EQ(s.timer->minutes, 1);  // timeLevels[0]
    EXPECT_TRUE(Logged("level_Check0"));
    auto events = packages::analytics::AnalyticsService::Instance().events();
    // These two asserts stop the test before front() and params[0] would read from an empty
    // container.
    ASSERT_FALSE(events.empty());
    ASSERT_EQ(events.front().params.size(), 1u);
    EXPECT_EQ(events.front().params[0].name, "level_number");
    EXPECT_EQ(events.front().params[0].value, 0);

    // pausing and resuming on a fresh install leaves the sound on
    s.gm->pauseFunc();
    // With no ad to show, the pause freezes time at once; with an interstitial ready it waits
    // until the ad closes.
    EXPECT_EQ(engine::Time::timeScale(), 0.0f);
    EXPECT_TRUE(engine::AudioListener::pause());
    s.gm->resumeFunc();
    EXPECT_EQ(engine::Time::timeScale(), 1.0f);
    EXPECT_FALSE(engine::AudioListener::pause());
}

TEST_F(StoryTest, BabiesAndCountdownFollowTheLevel) {
    NoAds();
    struct Case {
        int level;
        bool babiesShown;
        bool keyInHand;
    };
    // Level 8 is the one case that starts with the key in hand. Levels 2 and 3 are the cases
    // without babies.
    for (Case c : {Case{1, true, false}, Case{2, false, false}, Case{3, false, false}, Case{8, true, true},
                   Case{19, true, false}}) {
        SCOPED_TRACE(c.level);
        // Each case gets its own engine, so objects of the previous case cannot be found. The
        // manager also has static members, `next` among them, that outlive an engine, hence the
        // reset before each build.
        engine::Engine e{engine::EngineOptions{nullptr, 1}};
        GameManager::ResetForTests();
        PlayerPrefs::SetInt("Level", c.level);
        StoryScene s;
        {
            // The scope makes `e`, not the fixture's engine, the owner of the new objects. It
            // closes before the first frame runs.
            engine::Engine::BuildScope scope(e);
            s = StoryScene::Build();
        }
        e.Frame(1.0f / 60);
        EXPECT_EQ(Shown(s.gm->baby1), c.babiesShown);
        EXPECT_EQ(s.gm->keyInHand, c.keyInHand);
        EXPECT_FALSE(Shown(s.gm->ObjectivePanel));
        // Unlike level 0, which waits behind the objective panel, these levels count down from the
        // first frame.
        EXPECT_TRUE(s.timer->timerRunning);
        EXPECT_EQ(s.timer->minutes, c.level + 1);
        EXPECT_TRUE(Shown(s.gm->levels[static_cast<size_t>(c.level)]));
    }
}

TEST_F(StoryTest, StoredSoundOffStartsMutedAndResumeKeepsItMuted) {
    NoAds();
    PlayerPrefs::SetString("Audio", "OFF");
    auto s = BuildScene();
    engine.Frame(1.0f / 60);
    EXPECT_TRUE(engine::AudioListener::pause());
    // audioBool is true while the sound is off.
    EXPECT_TRUE(s.gm->audioBool);
    EXPECT_TRUE(Shown(s.gm->soundOffTick));
    s.gm->pauseFunc();
    // Resuming goes back to the player's stored choice instead of simply switching the listener
    // on.
    s.gm->resumeFunc();
    EXPECT_TRUE(engine::AudioListener::pause());
    s.gm->audioOnFunc();
    EXPECT_FALSE(engine::AudioListener::pause());
    EXPECT_EQ(PlayerPrefs::GetString("Audio"), "ON");
}

TEST_F(StoryTest, ObjectiveTextsAdvanceAndStopAtTheEndOfTheList) {
    NoAds();
    auto s = BuildScene();
    engine.Frame(1.0f / 60);
    EXPECT_EQ(ShownTextIndex(*s.gm, 0), 0);
    s.gm->IncreaseLevelText();
    EXPECT_EQ(ShownTextIndex(*s.gm, 0), 1);
    s.gm->IncreaseLevelText();
    s.gm->IncreaseLevelText();
    // Counting from 0, three advances give 3. The three texts have indices 0 to 2, so none is
    // visible now.
    EXPECT_EQ(s.gm->textCount, 3);
    EXPECT_EQ(ShownTextIndex(*s.gm, 0), -1);
    s.gm->IncreaseLevelText();  // past the end: only the count moves, no win
    EXPECT_EQ(s.gm->textCount, 4);
    EXPECT_FALSE(Shown(s.gm->youWinPanel));
}

TEST_F(StoryTest, WinningTheNewestLevelUnlocksTheNextWhichNextLevelPlays) {
    NoAds();
    RegisterMainScene();
    PlayerPrefs::SetInt("Level", 5);
    PlayerPrefs::SetInt("LevelCompleted", 5);
    ASSERT_TRUE(engine.LoadSceneNow("MainScene"));
    engine.Frame(1.0f / 60);
    auto* gm = GameManager::Instance();
    ASSERT_NE(gm, nullptr);
    EXPECT_EQ(gm->currentLevel, 5);
    gm->youWinFunc();
    // The level played equals LevelCompleted, both 5, so the win raises it to 6. A win on a level
    // below it leaves it alone.
    EXPECT_EQ(PlayerPrefs::GetInt("LevelCompleted"), 6);
    EXPECT_EQ(PlayerPrefs::GetInt("Cash"), 500);
    EXPECT_TRUE(Shown(gm->youWinPanel));
    EXPECT_TRUE(Logged("level_Completed:5"));

    gm->nextLevelFunc();
    EXPECT_TRUE(GameManager::next);
    engine.Frame(1.0f / 60);  // the load happens at the end of this frame
    engine.Frame(1.0f / 60);
    // The load replaced the scene and its manager, so the old pointer must not be used any more.
    gm = GameManager::Instance();
    ASSERT_NE(gm, nullptr);
    EXPECT_EQ(gm->currentLevel, 6);
    EXPECT_EQ(loaded.timer->minutes, 7);
    EXPECT_TRUE(loaded.timer->timerRunning);
    EXPECT_TRUE(Shown(gm->levels[6]));

    // restarting replays level 6: the flag stays set
    gm->restartFunc();
    engine.Frame(1.0f / 60);
    engine.Frame(1.0f / 60);
    EXPECT_EQ(GameManager::Instance()->currentLevel, 6);
}

TEST_F(StoryTest, ReplayingAnEarlierLevelUnlocksNothingButPays) {
    NoAds();
    PlayerPrefs::SetInt("Level", 3);
    PlayerPrefs::SetInt("LevelCompleted", 7);
    auto s = BuildScene();
    engine.Frame(1.0f / 60);
    s.gm->youWinFunc();
    // Level 3 lies below the stored 7, so progress stays, yet the win still pays the full 500.
    EXPECT_EQ(PlayerPrefs::GetInt("LevelCompleted"), 7);
    EXPECT_EQ(PlayerPrefs::GetInt("Cash"), 500);
}

TEST_F(StoryTest, LastLevelKeepsProgressAndNextOpensThePuzzles) {
    NoAds();
    RegisterMainScene();
    PlayerPrefs::SetInt("Level", 19);
    PlayerPrefs::SetInt("LevelCompleted", 19);
    ASSERT_TRUE(engine.LoadSceneNow("MainScene"));
    engine.Frame(1.0f / 60);
    auto* gm = GameManager::Instance();
    gm->youWinFunc();
    EXPECT_EQ(PlayerPrefs::GetInt("LevelCompleted"), 19);
    gm->nextLevelFunc();
    // There is no level after 19, so the flag for playing a next level stays unset and the puzzle
    // scene opens instead.
    EXPECT_FALSE(GameManager::next);
    engine.Frame(1.0f / 60);
    EXPECT_EQ(engine.activeScene().name, "JigsawPuzzle");
}

TEST_F(StoryTest, TwoQuickCoinRewardsEndAtTheSecondStartPlusFiveHundred) {
    NoAds();
    PlayerPrefs::SetInt("Level", 1);
    auto s = BuildScene();
    engine.Frame(1.0f / 60);
    s.gm->CompleteMethod(true);
    EXPECT_EQ(PlayerPrefs::GetInt("Cash"), 500);
    engine.Frames(20, 1.0f / 60);  // a third of the count-up
    // Stored cash jumps to 500 at once while the text counts up. The strict bounds prove that the
    // second reward arrives in the middle of that count.
    const int onScreen = std::stoi(s.cashText->text);
    EXPECT_GT(onScreen, 0);
    EXPECT_LT(onScreen, 500);
    s.gm->CompleteMethod(true);
    EXPECT_EQ(PlayerPrefs::GetInt("Cash"), 1000);
    EXPECT_EQ(s.gm->cash, 1000);
    EXPECT_FALSE(Shown(s.gm->adRewardButton));
    engine.RunFor(1.5f);
    // The second count starts from the number on screen: with 160 showing it ends at 660, although
    // the stored cash is 1000.
    EXPECT_EQ(s.cashText->text, std::to_string(onScreen + 500));
}

TEST_F(StoryTest, UnwatchedVideoPaysNothing) {
    NoAds();
    auto s = BuildScene();
    engine.Frame(1.0f / 60);
    auto cap = engine::LogCapture::Start();
    s.gm->CompleteMethod(false);
    cap->Stop();
    EXPECT_TRUE(cap->Contains("No reward"));
    EXPECT_EQ(PlayerPrefs::GetInt("Cash"), 0);
    EXPECT_TRUE(Shown(s.gm->adRewardButton));
}

TEST_F(StoryTest, RewardOfferFallsBackToInterstitialThenToNotice) {
    auto& ads = packages::ads::AdService::Instance();
    auto s = BuildScene();
    engine.Frame(1.0f / 60);

    ads.SetReady(packages::ads::AdKind::Rewarded, false);
    s.gm->watchRewardedVideo();
    EXPECT_TRUE(Shown(s.gm->adLoadingPanelForReward));

    ads.SetReady(packages::ads::AdKind::Interstitial, false);
    s.gm->watchRewardedVideo();
    EXPECT_TRUE(Shown(s.gm->adNotAvailable));

    // The interstitial is still not ready here, so the 500 can come only from the rewarded video.
    ads.SetReady(packages::ads::AdKind::Rewarded, true);
    s.gm->watchRewardedVideo();
    ASSERT_TRUE(ads.End(packages::ads::AdOutcome::Complete));
    engine.Frame(1.0f / 60);  // the completion runs at the start of a frame
    EXPECT_EQ(PlayerPrefs::GetInt("Cash"), 500);
}

TEST_F(StoryTest, LevelEightHidesAndShowsHandItemsInOrder) {
    NoAds();
    PlayerPrefs::SetInt("Level", 8);
    auto s = BuildScene();
    engine.Frame(1.0f / 60);
    s.gm->carFunc();
    engine.RunFor(0.5f);
    // Leaving does not cancel the hiding that is already pending; each call runs its own delay, so
    // the items vanish first and come back later.
    s.gm->carFuncOut();  // out again before the first delay ends
    EXPECT_TRUE(Shown(s.gm->playerItems));
    engine.RunFor(1.1f);  // 1.6 s after entering
    EXPECT_FALSE(Shown(s.gm->playerItems));
    engine.RunFor(0.5f);  // 2.1 s: 1.6 s after leaving
    EXPECT_TRUE(Shown(s.gm->playerItems));
}

TEST_F(StoryTest, CarEventsDoNothingOutsideLevelEight) {
    NoAds();
    PlayerPrefs::SetInt("Level", 7);
    auto s = BuildScene();
    engine.Frame(1.0f / 60);
    s.gm->carFunc();
    // Longer than the 1.6 s within which level 8 hides the items, so a hiding wrongly started here
    // would show.
    engine.RunFor(2.0f);
    EXPECT_TRUE(Shown(s.gm->playerItems));
}

TEST_F(StoryTest, CountdownEndShowsTheLosePanel) {
    NoAds();
    PlayerPrefs::SetInt("Level", 1);
    auto s = BuildScene();
    s.timer->minutes = 0;
    // The timer takes its minutes from timeLevels, so both are set to zero before the first frame;
    // one second is then left to run.
    s.gm->timeLevels[1] = 0;
    s.timer->seconds = 1;
    s.timer->onTimerEnd.AddListener([gm = s.gm] { gm->youLoseFunc(); });
    engine.Frame(1.0f / 60);
    engine.RunFor(1.2f);
    EXPECT_TRUE(Shown(s.gm->youLosePanel));
    EXPECT_FALSE(Shown(s.gm->adLoadingPanel));
}

TEST_F(StoryTest, PauseWithAnInterstitialLeavesTimeRunningUntilItCloses) {
    auto& ads = packages::ads::AdService::Instance();
    auto s = BuildScene();
    engine.Frame(1.0f / 60);
    s.gm->pauseFunc();
    EXPECT_TRUE(Shown(s.gm->pausePanel));
    EXPECT_TRUE(Shown(s.gm->adLoadingPanelForPause));
    EXPECT_EQ(engine::Time::timeScale(), 1.0f);
    s.gm->adShowForPause();
    ASSERT_TRUE(ads.End(packages::ads::AdOutcome::Close));
    engine.Frame(1.0f / 60);
    EXPECT_EQ(engine::Time::timeScale(), 0.0f);
    EXPECT_TRUE(engine::AudioListener::pause());
}

TEST_F(StoryTest, NavigationRewardBringsThePathBackAndClearsTheAdFlag) {
    auto& ads = packages::ads::AdService::Instance();
    auto s = BuildScene();
    game::AdShowingScript* flag;
    {
        engine::Engine::BuildScope scope(engine);
        flag = GameObject::Create("AdShowing")->AddComponent<game::AdShowingScript>();
    }
    engine.Frame(1.0f / 60);
    // Hidden first, so that seeing the path at the end proves the reward brought it back.
    s.gm->navigationPathFalse();
    s.gm->rewardPanel->SetActive(true);
    // Time is frozen by hand before each offer, so a scale of 1 afterwards must come from the
    // call.
    engine::Time::SetTimeScale(0);

    ads.SetReady(packages::ads::AdKind::Interstitial, false);
    s.gm->watchRewardedVideoForNavigation();
    EXPECT_TRUE(Shown(s.gm->adNotAvailable));
    // Without an ad the offer stays open for another try, but time runs again.
    EXPECT_TRUE(Shown(s.gm->rewardPanel));
    EXPECT_EQ(engine::Time::timeScale(), 1.0f);

    ads.SetReady(packages::ads::AdKind::Interstitial, true);
    engine::Time::SetTimeScale(0);
    s.gm->watchRewardedVideoForNavigation();
    EXPECT_FALSE(Shown(s.gm->rewardPanel));
    EXPECT_TRUE(Shown(s.gm->adLoadingPanelForNavigation));
    EXPECT_EQ(engine::Time::timeScale(), 1.0f);
    s.gm->adShowForNavigation();
    flag->adShowing = true;
    ASSERT_TRUE(ads.End(packages::ads::AdOutcome::Close));
    engine.Frame(1.0f / 60);
    EXPECT_TRUE(Shown(s.gm->navigationPath));
    EXPECT_FALSE(flag->adShowing);
}

TEST_F(StoryTest, InterstitialRewardPaysWhenItClosesWhateverWasWatched) {
    auto& ads = packages::ads::AdService::Instance();
    auto s = BuildScene();
    engine.Frame(1.0f / 60);
    s.gm->adShowForReward();
    // Even a skipped interstitial pays, whereas an unwatched rewarded video gives nothing.
    ASSERT_TRUE(ads.End(packages::ads::AdOutcome::Skip));
    engine.Frame(1.0f / 60);
    EXPECT_EQ(PlayerPrefs::GetInt("Cash"), 500);
    EXPECT_FALSE(Shown(s.gm->adRewardButton));
}

TEST_F(StoryTest, WinAndLossOfferTheInterstitialOnlyWhenOneIsReady) {
    auto& ads = packages::ads::AdService::Instance();
    for (bool ready : {false, true}) {
        SCOPED_TRACE(ready);
        engine::Engine e{engine::EngineOptions{nullptr, 1}};
        GameManager::ResetForTests();
        // The ad service is shared by both passes, so readiness is set explicitly each time.
        ads.SetReady(packages::ads::AdKind::Interstitial, ready);
        StoryScene s;
        {
            engine::Engine::BuildScope scope(e);
            s = StoryScene::Build();
        }
        e.Frame(1.0f / 60);
        s.gm->youLoseFunc();
        EXPECT_TRUE(Shown(s.gm->youLosePanel));
        EXPECT_EQ(Shown(s.gm->adLoadingPanel), ready);
        // The panel is closed between the calls, so that each one has to open it by itself.
        s.gm->adLoadingPanel->SetActive(false);
        s.gm->youWinFunc();
        EXPECT_EQ(Shown(s.gm->adLoadingPanel), ready);
        s.gm->adLoadingPanel->SetActive(false);
        s.gm->adLoadFunc();
        EXPECT_EQ(Shown(s.gm->adLoadingPanel), ready);
    }
}
