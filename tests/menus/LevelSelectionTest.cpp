/*
 * Checks the level grid and the mode choice in front of it on a small hand-built set of menu
 * objects. Progress and mode go in through PlayerPrefs, and results are read back from lock
 * objects, saved keys, logged events and the active scene. A visit throws the menu objects away
 * and builds new ones while the saved keys stay, and several tests rest on that difference. After
 * a visit the tests call the button handlers directly on the components and end a running ad
 * themselves with a chosen outcome. A scene change is looked for only after a further frame.
 */
#include "game/menus/LevelManager.h"
#include "game/menus/LockScript.h"
#include "game/menus/ModeSelectionScript.h"
#include "tests/menus/MenuTestSupport.h"

namespace menustest {
namespace {

using game::LevelManager;
using game::ModeSelectionScript;

class LevelSelectionTest : public MenuTest {
protected:
    LevelSelectionTest() {
        // Gives the level buttons a scene to go to. Its builder is empty because the tests look at
        // nothing but the name of the active scene.
        engine.RegisterScene("Loading", 3, [] {});
    }

    // One visit of the menu: the mode choice up, the level-selection panel hidden with every lock shown.
    void Visit() {
        // A test may visit several times, so the old objects go first. Both modes and levels point
        // at new components afterwards, and references taken from them earlier must be fetched
        // again.
        ClearScene();
        {
            // The fields are filled in after AddComponent, so the wiring is finished inside this
            // scope and the first frame runs only once it has closed.
            engine::Engine::BuildScope scope(engine);
            auto* modeObj = Obj("modeSelection");
            modes = modeObj->AddComponent<ModeSelectionScript>();
            auto* panel = Obj("levelSelection", false);
            levels = panel->AddComponent<LevelManager>();
            auto* story = Obj("storyModeLevels", false, panel);
            auto* puzzle = Obj("puzzleModeLevels", false, panel);
            for (int i = 0; i < 20; ++i) {
                // An active lock object means a closed level. Both lists use the same object
                // names, so the tests tell locks apart by list and index, not by name.
                levels->gameLocks.push_back(Obj("lock" + std::to_string(i), true, story));
                levels->gameLocksPuzzle.push_back(Obj("lock" + std::to_string(i), true, puzzle));
            }
            // Both components hold the same two group objects, so a group switched by one is seen
            // by the other.
            levels->storyModeLevels = modes->storyModeLevels = story;
            levels->puzzleModeLevels = modes->puzzleModeLevels = puzzle;
            levels->storyModeDescription = Obj("storyDescription", false, panel);
            levels->puzzleModeDescription = Obj("puzzleDescription", false, panel);
            levels->lockPanelReward = Obj("lockPanelReward", false, panel);
            levels->adNotAvailableReward = Obj("adNotAvailableReward", false, panel);
            levels->adLoadingPanelRewardLevel = Obj("adLoadingPanelRewardLevel", false);
            modes->modeSelection = modeObj;
            modes->levelSelection = panel;
            modes->adLoadingPanel = Obj("adLoadingPanel", false);
        }
        engine.Frame(kFrame);
    }
    // The mode button, then the ad-loading panel going on at once as it does with no interstitial.
    void ChooseMode(const std::string& mode) {
        if (mode == "Story")
            modes->storyModeSelect();
        else
            modes->puzzleModeSelect();
        modes->ModeClosedFunc();
        modes->levelSelection->SetActive(true);
        engine.Frame(kFrame);
    }
    void BackToModes() {
        modes->levelSelection->SetActive(false);
        modes->modeSelection->SetActive(true);
    }
    // Gives one character per lock in index order, so a failed comparison prints the whole grid
    // instead of a single wrong lock.
    static std::string Open(const std::vector<engine::Ref<GameObject>>& locks) {
        std::string s;
        for (auto& l : locks) s += l->activeSelf() ? '#' : '.';
        return s;
    }
    // The stored number is itself an open level: 5 opens indexes 0 to 5, six dots and fourteen
    // hashes. The second bound keeps the writes inside the string, so 30 gives twenty dots.
    static std::string Pattern(int open) {
        std::string s(20, '#');
        for (int i = 0; i <= open && i < 20; ++i) s[i] = '.';
        return s;
    }
    // The order matters: the first call names the level, the second asks for the ad, the third
    // starts it, and only then is there an ad to end.
    void UnlockByVideo(int level, AdOutcome outcome) {
        levels->lockFunctionPanel(level);
        levels->lockUnlockRewardFunc();
        levels->lockUnlockRewardFuncChild();
        EndAd(outcome);
    }

    ModeSelectionScript* modes = nullptr;
    LevelManager* levels = nullptr;
};

TEST_F(LevelSelectionTest, StoredProgressOpensLevelsUpToItInEachModeAlone) {
    // The pairs differ between the modes so that a mix-up of the two keys shows. 19 is the last
    // level of the grid and 30 lies beyond it.
    struct Case {
        int story, puzzle;
    } cases[] = {{0, 0}, {5, 0}, {0, 7}, {19, 19}, {30, 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.story) + "/" + std::to_string(c.puzzle));
        // A zero is tested as a missing key, which is how a new install looks.
        if (c.story)
            PlayerPrefs::SetInt("LevelCompleted", c.story);
        else
            PlayerPrefs::DeleteKey("LevelCompleted");
        if (c.puzzle)
            PlayerPrefs::SetInt("LevelCompletedPuzzle", c.puzzle);
        else
            PlayerPrefs::DeleteKey("LevelCompletedPuzzle");
        Visit();
        modes->levelSelection->SetActive(true);
        engine.Frame(kFrame);
        EXPECT_EQ(Open(levels->gameLocks), Pattern(c.story));
        EXPECT_EQ(Open(levels->gameLocksPuzzle), Pattern(c.puzzle));
        // The total follows the story count alone and is not cut to the grid: with 30 stored it is
        // 30, though there are only twenty locks.
        EXPECT_EQ(levels->TotalCompletedLevels, c.story);
    }
}

TEST_F(LevelSelectionTest, ModeButtonsStoreTheModeAndShowOnlyItsLevels) {
    Visit();
    ChooseMode("Story");
    EXPECT_EQ(PlayerPrefs::GetString("Mode"), "Story");
    EXPECT_TRUE(levels->storyModeLevels->activeSelf());
    EXPECT_FALSE(levels->puzzleModeLevels->activeSelf());
    EXPECT_TRUE(levels->storyModeDescription->activeSelf());
    // There is no new visit here, so the second choice has to undo the group and description that
    // the first one showed.
    BackToModes();
    ChooseMode("Puzzle");
    EXPECT_EQ(PlayerPrefs::GetString("Mode"), "Puzzle");
    EXPECT_EQ(levels->Mode, "Puzzle");
    EXPECT_FALSE(levels->storyModeLevels->activeSelf());
    EXPECT_TRUE(levels->puzzleModeLevels->activeSelf());
    EXPECT_FALSE(levels->storyModeDescription->activeSelf());
    EXPECT_TRUE(levels->puzzleModeDescription->activeSelf());
    EXPECT_FALSE(modes->modeSelection->activeSelf());
    EXPECT_EQ(EventNames(), (std::vector<std::string>{"StoryModeSelected", "PuzzleModeSelected"}));
}

TEST_F(LevelSelectionTest, AnUnknownModeLeavesTheGroupsAsTheyAre) {
    // The mode is saved directly, because ChooseMode would overwrite it with one of the two known
    // names.
    PlayerPrefs::SetString("Mode", "Arcade");
    Visit();
    // One group is switched on by hand, so that leaving the groups alone can be told apart from
    // hiding both.
    levels->storyModeLevels->SetActive(true);
    modes->levelSelection->SetActive(true);
    EXPECT_TRUE(levels->storyModeLevels->activeSelf());
    EXPECT_FALSE(levels->puzzleModeLevels->activeSelf());
    EXPECT_FALSE(levels->storyModeDescription->activeSelf());
}

TEST_F(LevelSelectionTest, AVideoUnlockOpensTheListedModesLevelForThisVisitOnly) {
    for (const char* mode : {"Story", "Puzzle"}) {
        SCOPED_TRACE(mode);
        Visit();
        ChooseMode(mode);
        UnlockByVideo(12, AdOutcome::Complete);
        const bool story = std::string(mode) == "Story";
        // These refer to lists inside the current LevelManager and must not be used after the
        // second Visit below, which replaces it.
        auto& listed = story ? levels->gameLocks : levels->gameLocksPuzzle;
        auto& other = story ? levels->gameLocksPuzzle : levels->gameLocks;
        EXPECT_FALSE(listed[12]->activeSelf());
        // The other mode's lock with the same number stays, so the unlock depends on the mode as
        // well as the index.
        EXPECT_TRUE(other[12]->activeSelf());
        EXPECT_FALSE(levels->lockPanelReward->activeSelf());
        levels->levelLoad(0);
        engine.Frame(kFrame);
        Visit();  // back in the menu
        ChooseMode(mode);
        // Only index 0 is open again, so the unlock of level 12 was not saved.
        EXPECT_EQ(Open(levels->gameLocks), Pattern(0));
        EXPECT_EQ(Open(levels->gameLocksPuzzle), Pattern(0));
    }
}

TEST_F(LevelSelectionTest, UnlockFlowWithoutAFinishedVideo) {
    struct Case {
        const char* name;
        bool rewarded, interstitial;
        // Empty when no ad can start, and then there is nothing to end.
        std::optional<AdOutcome> outcome;
        bool opened, noticeShown, noReward;
    } cases[] = {
        {"video skipped", true, true, AdOutcome::Skip, false, false, true},
        {"interstitial fallback", false, true, AdOutcome::Close, true, false, false},
        {"no inventory", false, false, std::nullopt, false, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Visit();
        ChooseMode("Puzzle");
        SetReady(c.rewarded, c.interstitial);
        auto cap = engine::LogCapture::Start();
        levels->lockFunctionPanel(4);
        levels->lockUnlockRewardFunc();
        EXPECT_EQ(levels->adNotAvailableReward->activeSelf(), c.noticeShown);
        EXPECT_EQ(levels->adLoadingPanelRewardLevel->activeSelf(), !c.noticeShown);
        // With the notice up no ad follows, so the step that starts one is left out.
        if (!c.noticeShown) levels->lockUnlockRewardFuncChild();
        if (c.outcome) EndAd(*c.outcome);
        cap->Stop();
        EXPECT_EQ(levels->gameLocksPuzzle[4]->activeSelf(), !c.opened);
        EXPECT_EQ(levels->lockPanelReward->activeSelf(), !c.opened);
        EXPECT_EQ(cap->Contains("No reward"), c.noReward);
        // Progress stays at 0 even in the fallback case, where closing the interstitial does open
        // level 4.
        EXPECT_EQ(PlayerPrefs::GetInt("LevelCompletedPuzzle"), 0);
    }
}

TEST_F(LevelSelectionTest, LevelButtonsStoreTheirIndexAndLoadTheLoadingScreen) {
    struct Case {
        bool puzzle;
        int level;
        const char* key;
    } cases[] = {{false, 0, "Level"}, {false, 19, "Level"}, {true, 7, "LevelPuzzle"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key + std::to_string(c.level));
        Visit();
        if (c.puzzle)
            levels->levelLoadPuzzle(c.level);
        else
            levels->levelLoad(c.level);
        // Checked before the frame runs: the index must be saved by the call itself, ahead of the
        // scene change.
        EXPECT_EQ(PlayerPrefs::GetInt(c.key), c.level);
        engine.Frame(kFrame);
        EXPECT_EQ(engine.activeScene().name, "Loading");
    }
}

TEST_F(LevelSelectionTest, AdShowGoesOnToLoadingOnlyWhenTheInterstitialCloses) {
    Visit();
    levels->adShow();
    engine.Frame(kFrame);
    // The ad is still up here, and a passing frame alone must not move on.
    EXPECT_NE(engine.activeScene().name, "Loading");
    EndAd(AdOutcome::Close);
    engine.Frame(kFrame);
    EXPECT_EQ(engine.activeScene().name, "Loading");
}

TEST_F(LevelSelectionTest, LockButtonKeepsItsNumberAndOpensItsPanel) {
    auto* panel = Obj("watchAd", false);
    auto* lock = Obj("lockButton")->AddComponent<game::LockScript>();
    lock->watchAdPanel = panel;
    lock->buttonClick(6);
    EXPECT_EQ(lock->lockNumber, 6);
    EXPECT_TRUE(panel->activeSelf());
}

}  // namespace
}  // namespace menustest
