/*
 * Checks the main menu's manager on hand-built panels: sound setting, coin reward, ad fallbacks,
 * back key, exit, store links and the panel the menu opens on. Saved settings and static flags are
 * put in place first, then the fixture builds the menu and runs one frame in which the manager
 * takes them up. After that the tests call the button handlers and look at panels, PlayerPrefs,
 * the ad service and the recorded events or addresses. The time scale, the URL launcher and PATH
 * reach beyond the menu objects, so the tests that change them put them back at the end of each
 * case.
 */
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "game/menus/MainMenuManager.h"
#include "game/puzzle/game/GameManagerPuzzle.h"
#include "game/services/AdRectangle.h"
#include "game/services/AdShowingScript.h"
#include "game/story/GameManager.h"
#include "tests/menus/MenuTestSupport.h"
#include "tests/support/TempFolder.h"

namespace menustest {
namespace {

using game::MainMenuManager;

class MainMenuTest : public MenuTest {
protected:
    // The menu's panels as the scene sets them up: the main panel up, everything else hidden.
    MainMenuManager* Build() {
        // Tests with several cases build the menu again for each one, so panels start from the
        // same state and nothing is left of the previous case but saved keys and static state.
        ClearScene();
        engine::Engine::BuildScope scope(engine);
        auto* root = Obj("Menu");
        m = root->AddComponent<MainMenuManager>();
        m->exitPanel = Obj("exitPanel", false);
        m->mainMenu = Obj("mainMenu");
        m->levelSelectionPanel = Obj("levelSelectionPanel", false);
        m->soundOnTick = Obj("soundOnTick", false);
        m->soundOffTick = Obj("soundOffTick", false);
        // Starts shown, so a test can see a paid reward hide it and a skipped video leave it up.
        m->rewardPanel = Obj("rewardPanel");
        m->adNotAvailableReward = Obj("adNotAvailableReward", false);
        m->noBrowserNotice = Obj("noBrowserNotice", false);
        m->characterCustomizePanel = Obj("characterCustomizePanel", false);
        m->character = Obj("character", false);
        m->adLoadingPanel = Obj("adLoadingPanel", false);
        m->adLoadingPanelReward = Obj("adLoadingPanelReward", false);
        m->adLoadingPanelExit = Obj("adLoadingPanelExit", false);
        m->privacyButton = Obj("privacyButton", false);
        m->modeSelection = Obj("modeSelection", false);
        // Several labels show the same balance, and the reward test checks that they change
        // together.
        for (int i = 0; i < 3; ++i) {
            auto* label = Obj("cash" + std::to_string(i))->AddComponent<engine::Text>();
            m->cashText.push_back(label);
        }
        m->adRectangle = Obj("adRectangle")->AddComponent<game::AdRectangle>();
        // The manager gets no reference to this one from here. The pointer is kept so a test can
        // set the flag and see the end of an ad clear it.
        adFlag = Obj("adShowing")->AddComponent<game::AdShowingScript>();
        m->cashCollectSound = Obj("coinSound")->AddComponent<engine::AudioSource>();
        m->cashCollectSound->clip = engine::AudioClip::Create("coins");
        return m;
    }
    // Whatever the menu should find at its start, such as saved coins, sound setting or the
    // next-level flags, has to be set before this call.
    void Started() {
        Build();
        engine.Frame(kFrame);
    }
    std::string Label(int i) const { return m->cashText[i]->text; }

    // Both are replaced by every Build, so a copy taken before a second Started no longer belongs
    // to the current menu.
    MainMenuManager* m = nullptr;
    game::AdShowingScript* adFlag = nullptr;
};

TEST_F(MainMenuTest, FirstStartHasSoundOnAndNoCoins) {
    AdService::Instance().ShowMediumRectangle(packages::ads::RectanglePosition::Bottom);  // left up by another screen
    Started();
    EXPECT_TRUE(m->soundOnTick->activeSelf());
    EXPECT_FALSE(m->soundOffTick->activeSelf());
    // The flag is true while the sound is muted, so it is false when the sound is on.
    EXPECT_FALSE(m->audioBool);
    EXPECT_FALSE(engine::AudioListener::pause());
    for (int i = 0; i < 3; ++i) EXPECT_EQ(Label(i), "0");
    EXPECT_TRUE(m->privacyButton->activeSelf());
    EXPECT_TRUE(m->mainMenu->activeSelf());
    EXPECT_FALSE(m->levelSelectionPanel->activeSelf());
    // After the start the banner is up and the rectangle shown above is gone.
    EXPECT_TRUE(AdService::Instance().screen().bannerVisible);
    EXPECT_FALSE(AdService::Instance().screen().rectangleVisible);
}

TEST_F(MainMenuTest, StoredSoundSettingDecidesTheTicksAtStart) {
    struct Case {
        // Only the exact text "OFF" mutes. The lower-case "off" and an unknown word both count as
        // sound on.
        const char* stored;
        bool muted;
    } cases[] = {{"OFF", true}, {"ON", false}, {"off", false}, {"anything", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        engine::AudioListener::SetPause(!c.muted);  // the opposite of what the menu must leave
        PlayerPrefs::SetString("Audio", c.stored);
        Started();
        EXPECT_EQ(m->soundOffTick->activeSelf(), c.muted);
        EXPECT_EQ(m->soundOnTick->activeSelf(), !c.muted);
        EXPECT_EQ(m->audioBool, c.muted);
        EXPECT_EQ(engine::AudioListener::pause(), c.muted);
    }
}

TEST_F(MainMenuTest, RewardStoresAtOnceWhileTheLabelsCountUpForASecond) {
    PlayerPrefs::SetInt("Cash", 1200);
    Started();
    ASSERT_EQ(Label(0), "1200");
    // With both kinds ready the rewarded video must win, which the check on the full-screen ad
    // below confirms.
    SetReady(true, true);
    // The offer takes two steps: this call puts up the loading panel, and showRewardAd starts the
    // ad itself.
    m->watchRewardedVideo();
    EXPECT_TRUE(m->adLoadingPanelReward->activeSelf());
    m->showRewardAd();
    ASSERT_EQ(AdService::Instance().screen().fullScreen, AdKind::Rewarded);
    // Taken before the ad ends, because the sound starts while the reward is being paid inside
    // EndAd.
    const int playsBefore = static_cast<int>(m->cashCollectSound->playSerial());
    EndAd(AdOutcome::Complete);
    // No frame has run since the ad ended, so the 300 coins, 1200 to 1500, must be saved by the
    // callback and not by the label count.
    EXPECT_EQ(PlayerPrefs::GetInt("Cash"), 1500);
    EXPECT_FALSE(m->rewardPanel->activeSelf());
    EXPECT_GT(static_cast<int>(m->cashCollectSound->playSerial()), playsBefore);

    // Labels move only upwards, all together, and settle exactly on the new balance after about one second.
    int last = 1200, between = 0;
    float reachedAt = -1, elapsed = 0;
    for (int f = 0; f < 90; ++f) {
        // The label is read before the frame advances, so the first pass sees it as the payment
        // left it, at elapsed time 0.
        const int shown = std::stoi(Label(0));
        EXPECT_EQ(Label(1), Label(0));
        EXPECT_EQ(Label(2), Label(0));
        EXPECT_GE(shown, last);
        EXPECT_LE(shown, 1500);
        if (shown > 1200 && shown < 1500) ++between;
        // Keeps the first moment the label shows the full 1500. The negative start value means not
        // yet reached.
        if (shown == 1500 && reachedAt < 0) reachedAt = elapsed;
        last = shown;
        engine.Frame(kFrame);
        elapsed += kFrame;
    }
    EXPECT_EQ(Label(0), "1500");
    // At least 31 readings strictly between the two balances rule out a jump or a few coarse
    // steps.
    EXPECT_GT(between, 30);
    EXPECT_GT(reachedAt, 0.9f);
    EXPECT_LT(reachedAt, 1.1f);
    // The count is for show only and must not add the coins to the saved balance a second time.
    EXPECT_EQ(PlayerPrefs::GetInt("Cash"), 1500);
}

TEST_F(MainMenuTest, RewardOfferPrefersTheVideoAndFallsBackToAnInterstitial) {
    struct Case {
        const char* name;
        bool rewarded, interstitial;
        AdOutcome outcome;
        int cashAfter;
        bool rewardPanelUp;
        bool noRewardLogged;
    } cases[] = {
        {"video watched", true, true, AdOutcome::Complete, 300, false, false},
        {"video skipped", true, true, AdOutcome::Skip, 0, true, true},
        {"interstitial closed", false, true, AdOutcome::Close, 300, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A paid case leaves 300 coins saved, so the balance goes back to 0 before the next one is
        // built.
        PlayerPrefs::SetInt("Cash", 0);
        Started();
        SetReady(c.rewarded, c.interstitial);
        // The game is stopped on purpose, to see whether the fallback sets time running again when
        // its interstitial closes.
        engine::Time::SetTimeScale(0.0f);
        auto cap = engine::LogCapture::Start();
        m->watchRewardedVideo();
        m->showRewardAd();
        // Raised by hand while the ad is up, so the check below proves that the end of the ad
        // lowers it, for a skipped video as well.
        adFlag->adShowing = true;
        EndAd(c.outcome);
        cap->Stop();
        EXPECT_FALSE(adFlag->adShowing);
        EXPECT_EQ(PlayerPrefs::GetInt("Cash"), c.cashAfter);
        EXPECT_EQ(m->rewardPanel->activeSelf(), c.rewardPanelUp);
        EXPECT_EQ(cap->Contains("No reward"), c.noRewardLogged);
        // The time scale is checked for the interstitial path alone; nothing is claimed here about
        // the rewarded one.
        if (!c.rewarded) {
            EXPECT_EQ(engine::Time::timeScale(), 1.0f);
        }
        engine::Time::SetTimeScale(1.0f);
    }
}

TEST_F(MainMenuTest, NoAdReadyShowsTheNoticeAndPaysNothing) {
    Started();
    SetReady(false, false);
    m->watchRewardedVideo();
    EXPECT_TRUE(m->adNotAvailableReward->activeSelf());
    EXPECT_FALSE(m->adLoadingPanelReward->activeSelf());
    // Called although the loading panel never came up: with nothing ready it must start no ad and
    // pay no coins.
    m->showRewardAd();
    EXPECT_FALSE(AdService::Instance().screen().fullScreen.has_value());
    EXPECT_EQ(PlayerPrefs::GetInt("Cash"), 0);
}

TEST_F(MainMenuTest, BackKeyShowsTheExitPanelOnlyFromTheMainPanel) {
    // The key needs the main panel up and the level selection hidden. With both up, as in the
    // second case, nothing is shown.
    struct Case {
        const char* name;
        bool mainUp, levelsUp, exitShown;
    } cases[] = {
        {"main panel", true, false, true},
        {"level selection over the main panel", true, true, false},
        {"level selection alone", false, true, false},
        {"dress-up screen", false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Started();
        m->mainMenu->SetActive(c.mainUp);
        m->levelSelectionPanel->SetActive(c.levelsUp);
        engine.input().SetKey(engine::KeyCode::Escape, true);
        engine.Frame(kFrame);
        // The key is released and a frame run, so the press of one case is not still held when the
        // next begins.
        engine.input().SetKey(engine::KeyCode::Escape, false);
        engine.Frame(kFrame);
        EXPECT_EQ(m->exitPanel->activeSelf(), c.exitShown);
    }
}

TEST_F(MainMenuTest, MuteToggleTwiceRestoresTheSettingAndLeavesTheTicks) {
    for (const char* first : {"", "ON", "OFF"}) {
        SCOPED_TRACE(first);
        PlayerPrefs::SetString("Audio", first);
        Started();
        // Taken after the start, since the menu sets the ticks and the pause from the saved text.
        const bool onTick = m->soundOnTick->activeSelf(), offTick = m->soundOffTick->activeSelf();
        const bool paused = engine::AudioListener::pause();
        // Unlike audioOffFunc and audioOnFunc, this toggle changes the pause and the saved text
        // but not the ticks. Starting from "OFF", the first call saves "ON" and the second saves
        // "OFF" again.
        m->audioMuteOnOff();
        EXPECT_NE(engine::AudioListener::pause(), paused);
        EXPECT_EQ(PlayerPrefs::GetString("Audio"), paused ? "ON" : "OFF");
        m->audioMuteOnOff();
        EXPECT_EQ(engine::AudioListener::pause(), paused);
        // An empty first value comes back as "ON": both mean sound on.
        EXPECT_EQ(PlayerPrefs::GetString("Audio"), paused ? "OFF" : "ON");
        EXPECT_EQ(m->soundOnTick->activeSelf(), onTick);
        EXPECT_EQ(m->soundOffTick->activeSelf(), offTick);
    }
}

TEST_F(MainMenuTest, SoundButtonsSetTicksStoreAndPause) {
    Started();
    // The sound state lives in four places: the saved text, the listener's pause, the two ticks
    // and audioBool. Each button has to move them together.
    m->audioOffFunc();
    EXPECT_EQ(PlayerPrefs::GetString("Audio"), "OFF");
    EXPECT_TRUE(engine::AudioListener::pause());
    EXPECT_TRUE(m->soundOffTick->activeSelf());
    EXPECT_FALSE(m->soundOnTick->activeSelf());
    EXPECT_TRUE(m->audioBool);
    m->audioOnFunc();
    EXPECT_EQ(PlayerPrefs::GetString("Audio"), "ON");
    EXPECT_FALSE(engine::AudioListener::pause());
    EXPECT_TRUE(m->soundOnTick->activeSelf());
    EXPECT_FALSE(m->soundOffTick->activeSelf());
    EXPECT_FALSE(m->audioBool);
}

TEST_F(MainMenuTest, ReturnFromANextLevelRunOpensOnLevelSelectionOnce) {
    // These flags are static, so they outlive the scene and carry the request from a level into
    // the next menu.
    game::GameManager::next = true;
    game::GameManagerPuzzle::nextPuzzleNew = true;
    Started();
    EXPECT_FALSE(m->mainMenu->activeSelf());
    EXPECT_TRUE(m->levelSelectionPanel->activeSelf());
    EXPECT_FALSE(game::GameManager::next);
    // The puzzle flag goes too, so the level picked in the grid is the one the puzzle scene plays.
    EXPECT_FALSE(game::GameManagerPuzzle::nextPuzzleNew);
    // The first start has used up the flag, so the same build now opens on the main panel.
    Started();  // the following visit
    EXPECT_TRUE(m->mainMenu->activeSelf());
    EXPECT_FALSE(m->levelSelectionPanel->activeSelf());
}

TEST_F(MainMenuTest, ReturnFromANextPuzzleRunOpensOnTheMainPanelAndForgetsTheNextPuzzle) {
    // The puzzle flag alone does not lead to the level grid, yet the start still clears it.
    game::GameManagerPuzzle::nextPuzzleNew = true;
    Started();
    EXPECT_TRUE(m->mainMenu->activeSelf());
    EXPECT_FALSE(m->levelSelectionPanel->activeSelf());
    EXPECT_FALSE(game::GameManagerPuzzle::nextPuzzleNew);
}

TEST_F(MainMenuTest, PlayButtonLogsItsEventWithTheTrailingBlank) {
    Started();
    m->showAdPanelMenuToCustomize();
    EXPECT_FALSE(m->mainMenu->activeSelf());
    EXPECT_TRUE(m->adLoadingPanel->activeSelf());
    m->characterCustomizeEvent();
    m->showModeSelection();
    EXPECT_TRUE(m->modeSelection->activeSelf());
    // Names are compared as exact text and in order, so the blank at the end of the first is part
    // of the event's name.
    EXPECT_EQ(EventNames(),
              (std::vector<std::string>{"Play Button Clicked Menu ", "Character Screen Play Button Clicked"}));
}

TEST_F(MainMenuTest, ExitGoesThroughTheAdPanelAndThePromotion) {
    Started();
    m->showAdPaneExit();
    EXPECT_TRUE(m->adLoadingPanelExit->activeSelf());
    // Starting the exit must not show this panel yet; it comes when the promotion is closed.
    EXPECT_FALSE(m->exitPanel->activeSelf());
    m->closePromoFunc();
    EXPECT_TRUE(m->exitPanel->activeSelf());
    m->exitFunc();
    EXPECT_TRUE(engine.quitRequested());
}

TEST_F(MainMenuTest, StorePagesOpenTheirAddressesAndAnEmptyOneOpensNothing) {
    Started();
    m->rateUsUrl = "https://example.org/app";
    // The buttons count from 1 and the list from 0, so crossPromo5 reads the fifth entry, which is
    // empty and must not be recorded as opened.
    m->crossPromoUrls = {"https://example.org/1", "", "", "", ""};
    m->rateUS();
    m->crossPromo1();
    m->crossPromo5();
    EXPECT_EQ(engine::AppServices::OpenedUrls(),
              (std::vector<std::string>{"https://example.org/app", "https://example.org/1"}));
}

TEST_F(MainMenuTest, RateUsAndMoreGamesSaySoWhenNoBrowserCouldBeOpened) {
    struct Case {
        const char* what;
        bool launched;
        bool notice;
    } cases[] = {{"a browser took the page", true, false}, {"the opener could not start", false, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Started();
        // Lifted for the case so that opening a page reaches the launcher set on the next line.
        engine::AppServices::SetHeadless(false);
        engine::AppServices::SetUrlLauncher([&](const std::vector<std::string>&) { return c.launched; });
        m->rateUsUrl = "https://example.org/app";
        m->moreGamesUrl = "https://example.org/ours";
        m->rateUS();
        EXPECT_EQ(m->noBrowserNotice->activeSelf(), c.notice) << "Rate us";
        // Hidden by hand, so the second button has to bring the notice up itself.
        m->noBrowserNotice->SetActive(false);
        m->moreGames();
        EXPECT_EQ(m->noBrowserNotice->activeSelf(), c.notice) << "More games";
        // The launcher refers to this case's loop variable, so it has to be removed before the
        // case ends.
        engine::AppServices::SetUrlLauncher(nullptr);
        engine::AppServices::SetHeadless(true);
    }
}

// The desktop's opener answers from its own process: an opener that finds no browser exits with an error a moment
// later, and the notice comes then; one that succeeds leaves the menu as it is.
TEST_F(MainMenuTest, AnOpenerThatEndsWithAnErrorBringsTheNoticeAFewFramesLater) {
    dvtest::TempFolder bin;
    const char* oldPath = std::getenv("PATH");
    // Copied at once, because the pointer from getenv may stop being valid when setenv changes
    // PATH. An unset PATH becomes an empty text.
    const std::string savedPath = oldPath ? oldPath : "";
    for (int exitCode : {3, 0}) {
        SCOPED_TRACE(exitCode);
        // Stands in for the desktop's opener and does nothing but end with the wanted code: 3 for
        // failure, 0 for success.
        dvtest::WriteText(bin.path() / "xdg-open", "#!/bin/sh\nexit " + std::to_string(exitCode) + "\n");
        std::filesystem::permissions(bin.path() / "xdg-open", std::filesystem::perms::owner_all);
        // The folder comes first in PATH, so this script is found before a real opener of the same
        // name.
        setenv("PATH", (bin.path().string() + ":" + savedPath).c_str(), 1);
        Started();
        engine::AppServices::SetHeadless(false);
        m->rateUsUrl = "https://example.org/app";
        m->rateUS();
        // short frames with real waits between them, so the opener has seconds of real time to end
        for (int i = 0; i < 2000 && !m->noBrowserNotice->activeSelf(); ++i) {
            // Up to 2000 turns of at least 2 ms give four seconds or more. The failing case leaves
            // the loop as soon as the notice shows, while the successful one runs to the end to
            // show that none comes.
            engine.Frame(0.002f);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        EXPECT_EQ(m->noBrowserNotice->activeSelf(), exitCode != 0);
        engine::AppServices::SetHeadless(true);
        setenv("PATH", savedPath.c_str(), 1);
    }
}

TEST_F(MainMenuTest, CharacterShowsOnlyWithTheDressUpPanel) {
    Started();
    m->checkIfCharacter();
    EXPECT_FALSE(m->character->activeSelf());
    // Opening the panel does not by itself count as proof; the character is judged after
    // checkIfCharacter has looked at the panel again.
    m->characterCustomizePanel->SetActive(true);
    m->checkIfCharacter();
    EXPECT_TRUE(m->character->activeSelf());
}

TEST_F(MainMenuTest, MissingReferencesAreReportedAndSkipped) {
    MainMenuManager* bare = nullptr;
    {
        engine::Engine::BuildScope scope(engine);
        // None of the fields is filled in, so each handler called below meets missing panels,
        // labels and sound.
        bare = Obj("Bare")->AddComponent<MainMenuManager>();
    }
    auto cap = engine::LogCapture::Start();
    engine.Frame(kFrame);
    bare->showAdPanelMenuToCustomize();
    bare->coinAddition();
    // Long enough for the one-second count to run out with no labels to write to.
    engine.Frames(70, kFrame);
    cap->Stop();
    EXPECT_TRUE(cap->Contains("MainMenuManager: mainMenu is not set in the scene."));
    // The coins are saved even though there is nothing to show them on.
    EXPECT_EQ(PlayerPrefs::GetInt("Cash"), 300);
}

}  // namespace
}  // namespace menustest
