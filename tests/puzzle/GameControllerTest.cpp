/*
 * Loads a whole puzzle scene and checks what its game controller does with timers, hints, saved
 * progress, restarts, pausing, sound and the hand-over between camera and pieces. Scene settings
 * and saved preferences must be in place before the scene loads, as the first frame already acts
 * on them. After that, tests act through the buttons, simulated input or the controller's own
 * calls and read back labels, panels, game time and preferences.
 */
#include "PuzzleSceneSupport.h"
#include "engine/prefs/PlayerPrefs.h"

namespace puzzle_test {
namespace {

struct GameScreen : PuzzleFixture, SceneView {
    // Tests change its limits and grid size before registering it, because the scene is loaded
    // with those values.
    PuzzleScene scene;

    // The fixture's camera pointer must be set again because the loaded scene brings its own main
    // camera. The helper returns void, as ASSERT_TRUE requires.
    void Load() {
        scene.Register(engine);
        ASSERT_TRUE(engine.LoadSceneNow("JigsawPuzzle"));
        camera = Camera::main();
        engine.Frame(kFrame);
    }
    GameObject* RewardPanel() { return manager()->rewardPanelForHint.get(); }
};

// Fractions of a second are cut off, so 119.9 shows as 1:59. Play time splits off hours and the
// countdown does not: 3907 s is 1:5:07 in one and 65:07 in the other. Only the seconds are padded
// to two digits.
TEST(GameControllerTexts, PlayTimeAndCountdown) {
    struct Case {
        float seconds;
        const char* playTime;
        const char* countdown;
    } cases[] = {
        {0, "0:0:00", "0:00"},      {42, "0:0:42", "0:42"},  {3907, "1:5:07", "65:07"},    {245, "0:4:05", "4:05"},
        {119.9f, "0:1:59", "1:59"}, {120, "0:2:00", "2:00"}, {36000, "10:0:00", "600:00"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(GameController::PlayTimeText(c.seconds), c.playTime) << c.seconds;
        EXPECT_EQ(GameController::CountdownText(c.seconds), c.countdown) << c.seconds;
    }
}

TEST_F(GameScreen, CountdownShowsTwoMinutesThenOneFiftyNineAndEndsInALoss) {
    scene.timer = 120;
    // The steps of Load are written out because the label has to be attached after the scene
    // exists but before its first frame.
    scene.Register(engine);
    ASSERT_TRUE(engine.LoadSceneNow("JigsawPuzzle"));
    camera = Camera::main();
    // the label of the level shown by the manager's start
    auto* label = GameObject::Create("TimerLabel")->AddComponent<Text>();
    // Every controller gets the label, since the manager chooses the level to show only when it
    // starts.
    for (auto& gc : manager()->gameControllerScripts) gc->timerCounterUI = label;
    engine.Frame(kFrame);
    EXPECT_TRUE(label->gameObject().activeSelf());
    EXPECT_EQ(label->text, "2:00");
    engine.RunFor(1.0f, kFrame);
    EXPECT_EQ(label->text, "1:59");

    // paused time does not count
    controller()->PauseMiniFunc();
    EXPECT_EQ(Time::timeScale(), 0);
    engine.RunFor(30, kFrame);
    EXPECT_EQ(label->text, "1:59");
    controller()->PauseMiniFunc();
    // With the second played before the pause this makes about 119.5 s, just short of the limit.
    // The next second crosses it, so the 30 paused seconds cannot have counted.
    engine.RunFor(118.5f, kFrame);
    EXPECT_FALSE(controller()->gameFinished);
    engine.RunFor(1.0f, kFrame);
    EXPECT_TRUE(controller()->gameFinished);
    EXPECT_TRUE(controller()->loseUI->activeSelf());
}

TEST_F(GameScreen, WithoutALimitTheCountdownIsHiddenAndPlayTimeCarriesOver) {
    // Time played without a limit is stored as a negative number. The 75 s saved here and the 10 s
    // run below add up to 85 s, shown as 0:1:25.
    PlayerPrefs::SetFloat("Puzzle_Level0_timer", -75);  // saved after 75 s of play without a limit
    scene.Register(engine);
    ASSERT_TRUE(engine.LoadSceneNow("JigsawPuzzle"));
    camera = Camera::main();
    auto* countdown = GameObject::Create("TimerLabel")->AddComponent<Text>();
    auto* played = GameObject::Create("PlayTime")->AddComponent<Text>();
    // The comma joins both assignments into the single statement of the loop body.
    for (auto& gc : manager()->gameControllerScripts) gc->timerCounterUI = countdown, gc->elapsedTimeUI = played;
    engine.Frame(kFrame);
    EXPECT_FALSE(countdown->gameObject().activeSelf());
    engine.RunFor(10, kFrame);
    EXPECT_EQ(played->text, "0:1:25");
    EXPECT_FALSE(controller()->gameFinished);
}

TEST_F(GameScreen, EndlessHintsKeepTheButtonAndHideTheCounter) {
    scene.hintLimit = -1;
    Load();
    Text* counter = controller()->hintCounterUI.get();
    // The counter sits inside a parent object that must stay active, so only the label itself is
    // hidden.
    EXPECT_TRUE(counter->transform().parent()->gameObject().activeSelf());
    EXPECT_FALSE(counter->gameObject().activeSelf());
    engine.RunFor(2.5f, kFrame);
    // Each click places one piece, so six clicks empty the list of this six-piece puzzle.
    for (int i = 0; i < 6; ++i) manager()->hintButton->Click();
    EXPECT_TRUE(puzzle()->movedPieces.empty());
    EXPECT_FALSE(RewardPanel()->activeSelf());
    // The count keeps falling although hints are endless: -1 less six clicks is -7. Any negative
    // value must therefore go on meaning no limit.
    EXPECT_EQ(controller()->remainingHints, -7);
}

TEST_F(GameScreen, ThreeHintsThenTheRewardOffer) {
    scene.hintLimit = 3;
    Load();
    Text* counter = controller()->hintCounterUI.get();
    EXPECT_TRUE(counter->gameObject().activeSelf());
    EXPECT_EQ(counter->text, "3");
    engine.RunFor(2.5f, kFrame);
    for (int i = 0; i < 3; ++i) manager()->hintButton->Click();
    EXPECT_EQ(counter->text, "0");
    EXPECT_EQ(puzzle()->movedPieces.size(), 3u);
    EXPECT_FALSE(RewardPanel()->activeSelf());
    // The fourth click has no hint left to spend. It opens the reward panel, places no piece and
    // leaves the count at 0 instead of letting it turn negative.
    manager()->hintButton->Click();
    EXPECT_TRUE(RewardPanel()->activeSelf());
    EXPECT_EQ(puzzle()->movedPieces.size(), 3u);
    EXPECT_EQ(controller()->remainingHints, 0);
}

TEST_F(GameScreen, PiecesLeftLabel) {
    scene.columns = 8;
    scene.rows = 6;
    std::string inPlace, loose;
    // Placed pieces are saved as bare ids, each followed by a bar. Loose ones carry their id and
    // four more numbers separated by slashes, so the first is 36/-8/4/-0.01/0. That leaves 12 of
    // the 48 pieces loose.
    for (int i = 0; i < 36; ++i) inPlace += std::to_string(i) + "|";
    for (int i = 36; i < 48; ++i) loose += std::to_string(i) + "/" + std::to_string(i - 44) + "/4/-0.01/0|";
    PlayerPrefs::SetString("Puzzle_Level0", inPlace);
    PlayerPrefs::SetString("Puzzle_Level0_Positions", loose);
    Load();
    EXPECT_EQ(controller()->piecesLeftUI->text, "12 / 48");
}

TEST_F(GameScreen, APuzzleSavedFinishedIsWonAgainRightAway) {
    PlayerPrefs::SetString("Puzzle_Level0", "0|1|2|3|4|5|");
    PlayerPrefs::SetString("Puzzle_Level0_Positions", "");
    Load();
    EXPECT_TRUE(puzzle()->movedPieces.empty());
    EXPECT_TRUE(controller()->gameFinished);
    // The game counts as finished after the first frame, but the win screen is only looked for
    // after this wait.
    engine.RunFor(2.6f, kFrame);
    EXPECT_TRUE(controller()->winUI->activeSelf());
}

TEST_F(GameScreen, RestartsClearTheSavedPiecesAndStoreTheFullTime) {
    scene.timer = 90;
    Load();
    engine.RunFor(3, kFrame);
    controller()->Save();
    ASSERT_TRUE(PlayerPrefs::HasKey("Puzzle_Level0_Positions"));
    // Saving stores the time left, so 3 s of play out of 90 leaves 87.
    EXPECT_NEAR(PlayerPrefs::GetFloat("Puzzle_Level0_timer"), 87, 0.1);

    controller()->Restart();
    EXPECT_EQ(PlayerPrefs::GetString("Puzzle_Level0"), "");
    // Restart empties the list of placed pieces but keeps its key, while the key for loose
    // positions is removed altogether.
    EXPECT_TRUE(PlayerPrefs::HasKey("Puzzle_Level0"));
    EXPECT_FALSE(PlayerPrefs::HasKey("Puzzle_Level0_Positions"));
    EXPECT_FLOAT_EQ(PlayerPrefs::GetFloat("Puzzle_Level0_timer"), 90);
    engine.Frame(kFrame);  // the scene reloads
    engine.Frame(kFrame);
    EXPECT_EQ(puzzle()->movedPieces.size(), 6u);  // scattered afresh
    // timerTime is a moment on the game clock, not a duration, so the time left is its distance
    // from now.
    EXPECT_NEAR(controller()->timerTime - Time::time(), 90, 0.1);

    engine.RunFor(5, kFrame);
    controller()->Save();
    controller()->RestartPuzzle();
    EXPECT_FALSE(PlayerPrefs::HasKey("Puzzle_Level0"));  // the reset deletes what the restart emptied
    EXPECT_FALSE(PlayerPrefs::HasKey("Puzzle_Level0_Positions"));
    EXPECT_FLOAT_EQ(PlayerPrefs::GetFloat("Puzzle_Level0_timer"), 90);
    // No frame has run since RestartPuzzle, so it scatters the pieces within the call, whereas
    // Restart needed a scene reload.
    EXPECT_EQ(puzzle()->movedPieces.size(), 6u);
    EXPECT_EQ(Time::timeScale(), 1);
}

TEST_F(GameScreen, APressOnTheTableWithTheCameraComponentPansInsteadOfPicking) {
    Load();
    auto* cs = camera->gameObject().AddComponent<CameraController>();
    controller()->cameraScript = cs;
    cs->doubleClickZooming = false;
    engine.RunFor(2.5f, kFrame);
    PuzzleController* p = puzzle();
    Vector3 empty{0, 4, 0};
    Pointer(empty);
    Press(true);
    engine.Frame(kFrame);
    EXPECT_EQ(p->currentPiece, -1);
    // dragging over a piece while panning picks nothing
    int id = p->movedPieces.back();
    Pointer(Centre(*p, id));
    engine.Frame(kFrame);
    engine.Frame(kFrame);
    EXPECT_EQ(p->currentPiece, -1);
    EXPECT_TRUE(cs->inMovement);
    EXPECT_NE(camera->transform().position().x, 0);
    Press(false);
    // The pause keeps the next press clear of the guard time between pick-ups.
    engine.RunFor(0.2f, kFrame);

    // a held piece switches the camera component off
    Pointer(Centre(*p, id));
    // The pointer was worked out again from the piece after the pan, because the camera has moved
    // and the piece now appears elsewhere on the screen.
    Press(true);
    engine.Frame(kFrame);
    EXPECT_EQ(p->currentPiece, id);
    EXPECT_FALSE(cs->enabled());
    Press(false);
    engine.Frame(kFrame);
    // Letting go of the piece must switch the camera component on again, or the view could no
    // longer be panned.
    EXPECT_TRUE(cs->enabled());
}

TEST_F(GameScreen, PauseAsksForTheAdWhenAnInterstitialIsReady) {
    Load();
    auto* pausePanel = GameObject::Create("PauseAdPanel");
    // The panel starts hidden so that finding it active proves that Pause opened it.
    pausePanel->SetActive(false);
    manager()->adLoadingPanelPause = pausePanel;
    packages::ads::AdService::Instance().SetReady(packages::ads::AdKind::Interstitial, true);
    controller()->Pause();
    EXPECT_TRUE(pausePanel->activeSelf());
    EXPECT_EQ(Time::timeScale(), 1);  // the panel's ad flow pauses, not this call
    // The ad service is one shared instance, so the ready flag stays set until it is cleared.
    // Without a ready ad, Pause toggles the time scale directly, first to 0 and then back to 1.
    packages::ads::AdService::Instance().SetReady(packages::ads::AdKind::Interstitial, false);
    controller()->Pause();
    EXPECT_EQ(Time::timeScale(), 0);
    controller()->Pause();
    EXPECT_EQ(Time::timeScale(), 1);
}

TEST_F(GameScreen, MusicAndSoundSwitchesAreRemembered) {
    Load();
    GameController* gc = controller();
    gc->musicPlayer = gc->gameObject().AddComponent<AudioSource>();
    gc->soundPlayer = gc->gameObject().AddComponent<AudioSource>();
    gc->musicMain = AudioClip::Create("main");
    gc->SetMusicActive(false);
    gc->SetSoundActive(false);
    EXPECT_EQ(PlayerPrefs::GetInt("MusicPlayer"), 0);
    EXPECT_EQ(PlayerPrefs::GetInt("SoundPlayer"), 0);
    // Both players are switched on behind the controller's back, so only the stored zeros can make
    // LoadAudioActivity turn them off again.
    gc->musicPlayer->SetEnabled(true);
    gc->soundPlayer->SetEnabled(true);
    gc->LoadAudioActivity();
    EXPECT_FALSE(gc->musicPlayer->enabled());
    EXPECT_FALSE(gc->soundPlayer->enabled());
    gc->SetMusicActive(true);
    EXPECT_TRUE(gc->musicPlayer->isPlaying());
    EXPECT_TRUE(gc->musicPlayer->loop);
}

TEST_F(GameScreen, AControllerWithoutAPuzzleSwitchesItselfOff) {
    auto* go = GameObject::Create("Lonely");
    GameController* gc = nullptr;
    {
        // The component is added inside the scope and examined after it closes, with no frame run
        // in between.
        Engine::BuildScope scope(engine);
        gc = go->AddComponent<GameController>();
    }
    EXPECT_FALSE(gc->enabled());
    auto cap = LogCapture::Start();
    // Passing no puzzle makes the start fail with a plain false and a message naming the game
    // object, here Lonely.
    EXPECT_FALSE(gc->StartPuzzle(nullptr));
    EXPECT_TRUE(cap->Contains("A PuzzleController must be assigned to the <i>puzzle</i> field of Lonely"));
    cap->Stop();
}

}  // namespace
}  // namespace puzzle_test
