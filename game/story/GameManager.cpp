/*
 * Runs one level of the game scene. Awake publishes the instance and gives the countdown its
 * minutes; Start then applies the stored sound choice, shows the level's objects and starts the
 * countdown. During play, other components use the instance to redraw the path or move the player,
 * and a win or loss opens its panel. Progress, cash and sound live in PlayerPrefs, while the
 * static next flag carries the choice of level across a scene load. Interstitials take two steps:
 * one method shows a loading panel, another shows the ad with its close handler.
 */
#include "game/story/GameManager.h"

#include <charconv>

#include "engine/core/Debug.h"
#include "engine/core/Mathf.h"
#include "engine/core/TestResets.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/scene/Engine.h"
#include "engine/scene/Reflection.h"
#include "engine/ui/Button.h"
#include "game/story/Interaction.h"
#include "game/story/NavmeshPathDraw.h"
#include "game/story/StoryServices.h"
#include "game/story/Timer.h"

namespace game {

// Tests start from launch values.
[[maybe_unused]] const bool kTestResetRegistered = engine::RegisterTestReset(&GameManager::ResetForTests);

namespace ads = story_services;

// Static so that it survives the scene load: nextLevelFunc sets it, and the new scene's manager
// reads it in LevelToPlay.
bool GameManager::next = false;
engine::Ref<GameManager> GameManager::_instance;

// Statics outlive a single test, so the flag, the instance and the interaction state are put back
// together.
void GameManager::ResetForTests() {
    next = false;
    _instance = nullptr;
    interaction::Reset();
}

void GameManager::SetShown(const ObjectRef& o, bool on) {
    // An unset reference is skipped, so a scene may leave out objects it does not need.
    if (auto* go = o.get()) go->SetActive(on);
}

// Levels count from 0 but the lists from 1: level 0 gives level1Texts and level 19 gives
// level20Texts. A number out of range gives null, which callers must check.
GameManager::ObjectList* GameManager::LevelTexts(int level) {
    ObjectList* all[kLevelCount] = {&level1Texts,  &level2Texts,  &level3Texts,  &level4Texts,  &level5Texts,
                                    &level6Texts,  &level7Texts,  &level8Texts,  &level9Texts,  &level10Texts,
                                    &level11Texts, &level12Texts, &level13Texts, &level14Texts, &level15Texts,
                                    &level16Texts, &level17Texts, &level18Texts, &level19Texts, &level20Texts};
    if (level < 0 || level >= kLevelCount) return nullptr;
    return all[level];
}

int GameManager::LevelToPlay() {
    // After a win, next selects the progress value, which youWinFunc has already raised; otherwise
    // the separately stored "Level" decides. Winning level 4 as the newest stores 5, so the next
    // scene plays 5.
    return next ? engine::PlayerPrefs::GetInt("LevelCompleted") : engine::PlayerPrefs::GetInt("Level");
}

void GameManager::Awake() {
    _instance = this;
    // Interaction state is not part of the scene, so anything still offered from the previous one
    // is dropped here.
    interaction::Reset();
    const int level = LevelToPlay();
    if (auto* timer = timerScript.get()) {
        // The minutes must be in place before Start calls StartTimer. A level beyond the list
        // keeps the timer's own value.
        if (level >= 0 && level < static_cast<int>(timeLevels.size()))
            timer->minutes = timeLevels[static_cast<size_t>(level)];
        else
            engine::Debug::LogWarning("GameManager: no time limit for level " + std::to_string(level) +
                                      "; the countdown keeps its minutes");
    }
}

void GameManager::OnDestroy() {
    // A newer manager may have taken the instance before this one is destroyed, and its entry must
    // stay.
    if (_instance.get() == this) _instance = nullptr;
}

void GameManager::Start() {
    levelCompletedInt = engine::PlayerPrefs::GetInt("LevelCompleted");
    currentLevel = LevelToPlay();

    ObjectList* texts = LevelTexts(currentLevel);
    if (!texts) {
        // Only an edited store can get here; the level scene stays as built.
        engine::Debug::LogError("GameManager: level " + std::to_string(currentLevel) +
                                " does not exist; nothing is shown");
        return;
    }
    maximumTextCount = static_cast<int>(texts->size());

    if (auto* t = cashText.get()) t->text = std::to_string(engine::PlayerPrefs::GetInt("Cash"));

    // Only the exact text "OFF" mutes; a missing or different value counts as on. audioBool is
    // true while the sound is off.
    if (engine::PlayerPrefs::GetString("Audio") == "OFF") {
        SetShown(soundOffTick, true);
        SetShown(soundOnTick, false);
        engine::AudioListener::SetPause(true);
        audioBool = true;
    } else {
        SetShown(soundOnTick, true);
        SetShown(soundOffTick, false);
        engine::AudioListener::SetPause(false);
        audioBool = false;
    }

    // All roots are hidden first, so one left visible in the scene cannot show beside the chosen
    // level. The two lists are checked separately because their lengths may differ.
    for (auto& root : levels) SetShown(root, false);
    const auto index = static_cast<size_t>(currentLevel);
    if (index < levels.size()) SetShown(levels[index], true);
    if (index < textLevelParent.size()) SetShown(textLevelParent[index], true);

    ads::LogEvent("level_Check" + std::to_string(currentLevel), "level_number", currentLevel);

    if (currentLevel == 0 || currentLevel == 2 || currentLevel == 3) {
        SetShown(baby1, false);
        SetShown(baby2, false);
    }

    // Level 0 opens with the objective panel and returns here, so Start does not run its
    // countdown.
    if (currentLevel == 0) {
        SetShown(ObjectivePanel, true);
        return;
    }
    SetShown(ObjectivePanel, false);
    if (auto* timer = timerScript.get())
        timer->StartTimer();
    else
        engine::Debug::LogWarning("GameManager: no countdown is set; the level runs without a time limit");
    if (currentLevel == 8) keyInHand = true;
}

void GameManager::IncreaseLevelText() {
    if (auto* s = TaskCompleteSound.get()) s->Play();
    const int level = LevelToPlay();
    ObjectList* texts = LevelTexts(level);
    if (!texts) {
        engine::Debug::LogError("GameManager: level " + std::to_string(level) + " has no objective list");
        return;
    }
    // Hiding the whole list means it does not matter which entry was showing. In a list of 3,
    // textCount goes 0, 1, 2 and shows the next entry each time; the third call makes it 3, and
    // nothing is shown.
    for (auto& t : *texts) SetShown(t, false);
    ++textCount;
    if (textCount < static_cast<int>(texts->size())) SetShown((*texts)[static_cast<size_t>(textCount)], true);
}

void GameManager::findDestination() {
    // Comes first because callers may have hidden the path, as DirtScript does during a cleaning.
    // It is shown even when no drawer is set.
    SetShown(navigationPath, true);
    auto* draw = navPathDraw.get();
    if (!draw) {
        engine::Debug::LogWarning("GameManager: no path drawer is set; the path is not redrawn");
        return;
    }
    draw->findDestinationFunc();
    draw->lookFunction();
}

void GameManager::changePositionPlayer(engine::GameObject* pos) {
    auto* player = Player.get();
    if (!player || !pos) {
        engine::Debug::LogWarning("GameManager: the player or the mark to move it to is missing");
        return;
    }
    // The rotation is taken too, so the mark also decides which way the player faces.
    player->transform().SetPositionAndRotation(pos->transform().position(), pos->transform().rotation());
}

void GameManager::youWinFunc() {
    if (auto* s = bgSound.get()) s->Stop();
    if (auto* s = youWinSound.get()) s->Play();
    SetShown(youWinPanel, true);
    coinAddition();
    ads::LogEvent("level_Completed:" + std::to_string(currentLevel));
    // This only shows the loading panel; adshow starts the ad itself.
    if (ads::InterstitialReady()) SetShown(adLoadingPanel, true);
    // Progress moves only when the newest level is won: replaying level 2 with 5 stored leaves 5.
    // The last level does not raise it, so the stored number never passes kLastLevel here.
    if (currentLevel == engine::PlayerPrefs::GetInt("LevelCompleted") && currentLevel < kLastLevel)
        engine::PlayerPrefs::SetInt("LevelCompleted", currentLevel + 1);
}

void GameManager::youLoseFunc() {
    if (auto* s = bgSound.get()) s->Stop();
    if (auto* s = youLoseSound.get()) s->Play();
    // A loss pays no coins and leaves the stored progress alone, so the same level can be tried
    // again.
    SetShown(youLosePanel, true);
    if (ads::InterstitialReady()) SetShown(adLoadingPanel, true);
}

void GameManager::nextLevelFunc() {
    // A pause or TimeStop may have left the scale at 0. It is global, so without this the loaded
    // scene could start frozen.
    engine::Time::SetTimeScale(1);
    // After the last level there is no further one to load, so next stays as it was and the puzzle
    // scene follows.
    if (currentLevel == kLastLevel) {
        engine::SceneManager::LoadScene("JigsawPuzzle");
        return;
    }
    // Must be set before the load, as the new manager reads it in Awake.
    next = true;
    engine::SceneManager::LoadScene("MainScene");
}

void GameManager::mainMenuFunc() {
    engine::Time::SetTimeScale(1);
    engine::SceneManager::LoadScene("MainMenu");
}

void GameManager::restartFunc() {
    engine::Time::SetTimeScale(1);
    // next is left untouched, so the reloaded scene reads its level from the same stored key as
    // before.
    engine::SceneManager::LoadScene(engine::SceneManager::GetActiveScene().name);
}

void GameManager::pauseFunc() {
    // Time and sound go on while the ad is pending; adShowForPause shows it, and
    // InterstitialClosed then stops both.
    if (ads::InterstitialReady()) {
        // The pause interstitial's close handler stops the time.
        SetShown(adLoadingPanelForPause, true);
        SetShown(pausePanel, true);
        return;
    }
    SetShown(pausePanel, true);
    engine::Time::SetTimeScale(0);
    engine::AudioListener::SetPause(true);
}

void GameManager::resumeFunc() {
    SetShown(pausePanel, false);
    // Goes through unmuteAll instead of lifting the pause directly, so a player who chose sound
    // off stays muted.
    unmuteAll();
    engine::Time::SetTimeScale(1);
}

void GameManager::TimeStop() {
    engine::Time::SetTimeScale(0);
}
void GameManager::TimeMove() {
    engine::Time::SetTimeScale(1);
}
void GameManager::muteAll() {
    engine::AudioListener::SetPause(true);
}
void GameManager::unmuteAll() {
    // Lifts the listener's pause only if the stored choice allows it; muteAll does not change that
    // choice.
    if (engine::PlayerPrefs::GetString("Audio") != "OFF") engine::AudioListener::SetPause(false);
}

void GameManager::audioOnFunc() {
    engine::AudioListener::SetPause(false);
    // Stored as well as applied, because Start and unmuteAll decide by the stored text.
    engine::PlayerPrefs::SetString("Audio", "ON");
    SetShown(soundOnTick, true);
    SetShown(soundOffTick, false);
    audioBool = false;
}

void GameManager::audioOffFunc() {
    engine::AudioListener::SetPause(true);
    engine::PlayerPrefs::SetString("Audio", "OFF");
    SetShown(soundOnTick, false);
    SetShown(soundOffTick, true);
    audioBool = true;
}

void GameManager::adLoadFunc() {
    if (ads::InterstitialReady()) SetShown(adLoadingPanel, true);
}

void GameManager::adshow() {
    // The ad may close after this manager is gone, for example after a scene change, so the
    // callback holds a Ref and checks it. The other ad methods do the same.
    engine::Ref<GameManager> self(this);
    ads::ShowInterstitial([self] {
        if (auto* gm = self.get()) gm->adShowingFalse();
    });
}

void GameManager::adShowingFalse() {
    ads::ClearAdShowing();
}

void GameManager::adShowForPause() {
    engine::Ref<GameManager> self(this);
    ads::ShowInterstitial([self] {
        if (auto* gm = self.get()) gm->InterstitialClosed();
    });
}

// Leaves the game as pauseFunc does without an ad: time stopped and sound paused behind the pause
// panel.
void GameManager::InterstitialClosed() {
    ads::ClearAdShowing();
    engine::Time::SetTimeScale(0);
    engine::AudioListener::SetPause(true);
}

// The new total is stored at once and only the label counts up, so leaving the scene during the
// animation loses no coins.
void GameManager::AddCoins(int amount) {
    const int total = engine::PlayerPrefs::GetInt("Cash") + amount;
    engine::PlayerPrefs::SetInt("Cash", total);
    cash = total;
    int shown = 0;
    if (auto* t = cashText.get()) {
        const std::string& s = t->text;
        // If the label holds no number, from_chars leaves shown at 0 and the count starts there.
        std::from_chars(s.data(), s.data() + s.size(), shown);
    }
    StartSequence(ChangeText(shown + amount));
    if (auto* s = cashCollectSound.get()) s->Play();
}

void GameManager::coinAddition() {
    AddCoins(500);
}

void GameManager::watchRewardedVideo() {
    // A rewarded video is preferred. Failing that, a ready interstitial earns the same reward
    // through adShowForReward, and with neither the player is told that no ad is available.
    if (ads::RewardedVideoReady()) {
        engine::Ref<GameManager> self(this);
        ads::ShowRewardedVideo([self](bool watched) {
            if (auto* gm = self.get()) gm->CompleteMethod(watched);
        });
        return;
    }
    if (ads::InterstitialReady())
        SetShown(adLoadingPanelForReward, true);
    else
        SetShown(adNotAvailable, true);
}

void GameManager::CompleteMethod(bool completed) {
    if (completed) {
        // Hiding the button ends the offer once it has paid. After an unfinished video it stays,
        // so the player can try again.
        SetShown(adRewardButton, false);
        AddCoins(500);
    } else {
        engine::Debug::Log("No reward");
    }
    // Runs on both outcomes, so the ad state is cleared even without a reward.
    ads::ClearAdShowing();
}

void GameManager::adShowForReward() {
    engine::Ref<GameManager> self(this);
    ads::ShowInterstitial([self] {
        if (auto* gm = self.get()) gm->adReward();
    });
}

// An interstitial reports no watched flag, so closing it is enough for the same 500 coins that a
// finished video pays.
void GameManager::adReward() {
    ads::ClearAdShowing();
    SetShown(adRewardButton, false);
    AddCoins(500);
}

void GameManager::watchRewardedVideoForNavigation() {
    // The reward panel closes only when an ad is ready; otherwise it stays open with the notice.
    // Time runs again in both cases.
    if (ads::InterstitialReady()) {
        SetShown(rewardPanel, false);
        engine::Time::SetTimeScale(1);
        SetShown(adLoadingPanelForNavigation, true);
        return;
    }
    engine::Time::SetTimeScale(1);
    SetShown(adNotAvailable, true);
}

void GameManager::adShowForNavigation() {
    engine::Ref<GameManager> self(this);
    ads::ShowInterstitial([self] {
        if (auto* gm = self.get()) gm->NavigationFunction();
    });
}

// The path is the reward here, and it is shown only once the ad has closed.
void GameManager::NavigationFunction() {
    ads::ClearAdShowing();
    SetShown(rewardPanel, false);
    SetShown(navigationPath, true);
    engine::Time::SetTimeScale(1);
}

void GameManager::navigationPathFalse() {
    SetShown(navigationPath, false);
}

void GameManager::carFunc() {
    if (currentLevel != 8) return;
    // DisableIK hides playerItems. Both car calls wait the same 1.5 s, so getting in at 0 s and
    // out at 1 s hides the items at 1.5 s and shows them at 2.5 s.
    Invoke(1.5f, [this] { DisableIK(); });
}

void GameManager::carFuncOut() {
    if (currentLevel != 8) return;
    Invoke(1.5f, [this] { enableItems(); });
}

void GameManager::DisableIK() {
    SetShown(playerItems, false);
}
void GameManager::enableItems() {
    SetShown(playerItems, true);
}

// Counts the label from the number it shows to newValue over one second, a step each frame. From
// 1000 to 1500 it shows 1125 after 0.25 s.
engine::Sequence GameManager::ChangeText(int newValue) {
    int start = 0;
    if (auto* t = cashText.get()) {
        const std::string& s = t->text;
        std::from_chars(s.data(), s.data() + s.size(), start);
    }
    duration = 1.0f;
    // The loop runs on this local, so overlapping counts keep their own time; elapsedTime only
    // mirrors it.
    float elapsed = 0.0f;
    elapsedTime = 0.0f;
    while (elapsed < duration) {
        const float t = engine::Mathf::Clamp01(elapsed / duration);
        // The label is fetched again on each pass because it may have gone while the sequence was
        // waiting.
        if (auto* text = cashText.get())
            text->text = std::to_string(
                engine::Mathf::RoundToInt(static_cast<float>(start) + static_cast<float>(newValue - start) * t));
        elapsed += engine::Time::deltaTime();
        elapsedTime = elapsed;
        // Gives the frame back; without it the whole count would run through at once and only the
        // end would be seen.
        co_await engine::nextFrame();
    }
    // The loop ends before the fraction is used at 1, so the exact final value is written here.
    if (auto* text = cashText.get()) text->text = std::to_string(newValue);
}

// Members are registered by name, so renaming one in C++ must leave its string as it is for data
// that refers to it.
void GameManager::Reflect(engine::Reflector<GameManager>& r) {
    r.field("timerScript", &GameManager::timerScript)
        .field("Player", &GameManager::Player)
        .field("handIcon", &GameManager::handIcon)
        .field("playerControls", &GameManager::playerControls)
        .field("miniMap", &GameManager::miniMap)
        .field("TaskText", &GameManager::TaskText)
        .field("youWinPanel", &GameManager::youWinPanel)
        .field("youLosePanel", &GameManager::youLosePanel)
        .field("ObjectivePanel", &GameManager::ObjectivePanel)
        .field("pausePanel", &GameManager::pausePanel)
        .field("playerItems", &GameManager::playerItems)
        .field("adLoadingPanel", &GameManager::adLoadingPanel)
        .field("adLoadingPanelForPause", &GameManager::adLoadingPanelForPause)
        .field("adLoadingPanelForNavigation", &GameManager::adLoadingPanelForNavigation)
        .field("adLoadingPanelForReward", &GameManager::adLoadingPanelForReward)
        .field("baby1", &GameManager::baby1)
        .field("baby2", &GameManager::baby2)
        .field("textLevelParent", &GameManager::textLevelParent)
        .field("levels", &GameManager::levels)
        .field("level1Texts", &GameManager::level1Texts)
        .field("level2Texts", &GameManager::level2Texts)
        .field("level3Texts", &GameManager::level3Texts)
        .field("level4Texts", &GameManager::level4Texts)
        .field("level5Texts", &GameManager::level5Texts)
        .field("level6Texts", &GameManager::level6Texts)
        .field("level7Texts", &GameManager::level7Texts)
        .field("level8Texts", &GameManager::level8Texts)
        .field("level9Texts", &GameManager::level9Texts)
        .field("level10Texts", &GameManager::level10Texts)
        .field("level11Texts", &GameManager::level11Texts)
        .field("level12Texts", &GameManager::level12Texts)
        .field("level13Texts", &GameManager::level13Texts)
        .field("level14Texts", &GameManager::level14Texts)
        .field("level15Texts", &GameManager::level15Texts)
        .field("level16Texts", &GameManager::level16Texts)
        .field("level17Texts", &GameManager::level17Texts)
        .field("level18Texts", &GameManager::level18Texts)
        .field("level19Texts", &GameManager::level19Texts)
        .field("level20Texts", &GameManager::level20Texts)
        .field("maximumTextCount", &GameManager::maximumTextCount)
        .field("textCount", &GameManager::textCount)
        .field("currentLevel", &GameManager::currentLevel)
        .field("TaskCompleteSound", &GameManager::TaskCompleteSound)
        .field("youWinSound", &GameManager::youWinSound)
        .field("youLoseSound", &GameManager::youLoseSound)
        .field("bgSound", &GameManager::bgSound)
        .field("keyInHand", &GameManager::keyInHand)
        .field("timeLevels", &GameManager::timeLevels)
        .field("cashCollectSound", &GameManager::cashCollectSound)
        .field("rewardPanel", &GameManager::rewardPanel)
        .field("cashText", &GameManager::cashText)
        .field("cash", &GameManager::cash)
        .field("navigationPath", &GameManager::navigationPath)
        .field("adRewardButton", &GameManager::adRewardButton)
        .field("adNotAvailable", &GameManager::adNotAvailable)
        .field("navPathDraw", &GameManager::navPathDraw)
        .field("soundOnTick", &GameManager::soundOnTick)
        .field("soundOffTick", &GameManager::soundOffTick)
        .field("audioBool", &GameManager::audioBool)
        .field("levelCompletedInt", &GameManager::levelCompletedInt)
        .method("IncreaseLevelText", &GameManager::IncreaseLevelText)
        .method("findDestination", &GameManager::findDestination)
        .method("youWinFunc", &GameManager::youWinFunc)
        .method("youLoseFunc", &GameManager::youLoseFunc)
        .method("nextLevelFunc", &GameManager::nextLevelFunc)
        .method("mainMenuFunc", &GameManager::mainMenuFunc)
        .method("restartFunc", &GameManager::restartFunc)
        .method("pauseFunc", &GameManager::pauseFunc)
        .method("resumeFunc", &GameManager::resumeFunc)
        .method("TimeStop", &GameManager::TimeStop)
        .method("TimeMove", &GameManager::TimeMove)
        .method("muteAll", &GameManager::muteAll)
        .method("unmuteAll", &GameManager::unmuteAll)
        .method("audioOnFunc", &GameManager::audioOnFunc)
        .method("audioOffFunc", &GameManager::audioOffFunc)
        .method("adLoadFunc", &GameManager::adLoadFunc)
        .method("adshow", &GameManager::adshow)
        .method("adShowingFalse", &GameManager::adShowingFalse)
        .method("adShowForPause", &GameManager::adShowForPause)
        .method("InterstitialClosed", &GameManager::InterstitialClosed)
        .method("coinAddition", &GameManager::coinAddition)
        .method("watchRewardedVideo", &GameManager::watchRewardedVideo)
        .method("CompleteMethod", &GameManager::CompleteMethod)
        .method("adShowForReward", &GameManager::adShowForReward)
        .method("adReward", &GameManager::adReward)
        .method("watchRewardedVideoForNavigation", &GameManager::watchRewardedVideoForNavigation)
        .method("adShowForNavigation", &GameManager::adShowForNavigation)
        .method("NavigationFunction", &GameManager::NavigationFunction)
        .method("navigationPathFalse", &GameManager::navigationPathFalse)
        .method("carFunc", &GameManager::carFunc)
        .method("carFuncOut", &GameManager::carFuncOut)
        .method("DisableIK", &GameManager::DisableIK)
        .method("enableItems", &GameManager::enableItems);
}

}  // namespace game
