/*
 * Picks the puzzle level to play when the scene starts, records a win as progress, and handles the
 * coins, ads and extra hints around the puzzle. Start switches on one entry of the level list, and
 * the same index then picks the game controller that takes hints and saves. Progress lives in
 * PlayerPrefs, so a win must be written there before the next level is worked out from it. Moving
 * on reloads the scene, with a static flag telling the new instance to start from progress rather
 * than from the chosen level. Ad callbacks may outlive the scene, so they check a Ref to the
 * manager before using it.
 */
#include "game/puzzle/game/GameManagerPuzzle.h"

#include <charconv>

#include "engine/core/Debug.h"
#include "engine/core/TestResets.h"
#include "engine/io/app/AppServices.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/scene/Engine.h"
#include "engine/scene/Reflection.h"
#include "game/services/AdShowingScript.h"
#include "packages/ads/AdService.h"
#include "packages/analytics/AnalyticsService.h"

namespace game {

// Tests start from launch values.
[[maybe_unused]] const bool kTestResetRegistered = engine::RegisterTestReset(&GameManagerPuzzle::ResetForTests);

using engine::Debug;
using engine::PlayerPrefs;

engine::Ref<GameManagerPuzzle> GameManagerPuzzle::_instance;
// Static so that it outlives the scene load in nextFunc and can be read by the next instance's
// Start.
bool GameManagerPuzzle::nextPuzzleNew = false;

using packages::ads::AdService;

namespace {
// Every ad close and completion handler ends by clearing the scene's ad-on-screen flag.
void ClearAdShowing() {
    if (auto* s = AdShowingScript::Instance()) s->adShowing = false;
}

// Index of the last level, counted from 0; stored progress is not raised beyond it.
constexpr int kLastLevel = 19;
constexpr int kWinReward = 500;
constexpr int kHintsForAd = 2;
}  // namespace

// The quoted names are independent of the C++ identifiers: renaming a member here does not change
// the name that reflection users see.
void GameManagerPuzzle::Reflect(engine::Reflector<GameManagerPuzzle>& r) {
    r.field("levels", &GameManagerPuzzle::levels)
        .field("currentLevel", &GameManagerPuzzle::currentLevel)
        .field("cashCollectSound", &GameManagerPuzzle::cashCollectSound)
        .field("adLoadingPanelPause", &GameManagerPuzzle::adLoadingPanelPause)
        .field("adLoadingPanel", &GameManagerPuzzle::adLoadingPanel)
        .field("cashText", &GameManagerPuzzle::cashText)
        .field("cash", &GameManagerPuzzle::cash)
        .field("startingParticles", &GameManagerPuzzle::startingParticles)
        .field("adRectangle", &GameManagerPuzzle::adRectangle)
        .field("levelCompletedInt", &GameManagerPuzzle::levelCompletedInt)
        .field("gameControllerScripts", &GameManagerPuzzle::gameControllerScripts)
        .field("hintButton", &GameManagerPuzzle::hintButton)
        .field("rewardPanelForHint", &GameManagerPuzzle::rewardPanelForHint)
        .field("handPointer", &GameManagerPuzzle::handPointer)
        .field("backgroundMusic", &GameManagerPuzzle::backgroundMusic)
        .field("winSound", &GameManagerPuzzle::winSound)
        .field("winPanel", &GameManagerPuzzle::winPanel)
        .field("nextButton", &GameManagerPuzzle::nextButton)
        .field("allDoneLabel", &GameManagerPuzzle::allDoneLabel)
        .method("youWinFunc", &GameManagerPuzzle::youWinFunc)
        .method("showAD", &GameManagerPuzzle::showAD)
        .method("showAdPause", &GameManagerPuzzle::showAdPause)
        .method("nextFunc", &GameManagerPuzzle::nextFunc)
        .method("coinAddition", &GameManagerPuzzle::coinAddition)
        .method("rewardPanelHintFunc", &GameManagerPuzzle::rewardPanelHintFunc)
        .method("gameHintRewardFunc", &GameManagerPuzzle::gameHintRewardFunc)
        .method("CompleteMethodForHints", &GameManagerPuzzle::CompleteMethodForHints)
        .method("CompleteMethodForHintsInt", &GameManagerPuzzle::CompleteMethodForHintsInt)
        .method("startParticle", &GameManagerPuzzle::startParticle)
        .method("destroyBannerView", &GameManagerPuzzle::destroyBannerView)
        .method("handPointerOnFunc", &GameManagerPuzzle::handPointerOnFunc);
}

void GameManagerPuzzle::Awake() {
    _instance = this;
    engine::AppServices::RequestOrientation(engine::Orientation::Portrait);
}

void GameManagerPuzzle::OnDestroy() {
    // A newer manager may already have registered itself in Awake, so the pointer is cleared only
    // while it still refers to this one.
    if (_instance.get() == this) _instance = nullptr;
}

void GameManagerPuzzle::Start() {
    levelCompletedInt = PlayerPrefs::GetInt("LevelCompletedPuzzle");
    destroyBannerView();
    // After the next-puzzle button the level comes from progress; otherwise it is the one stored
    // under LevelPuzzle.
    currentLevel = nextPuzzleNew ? PlayerPrefs::GetInt("LevelCompletedPuzzle") : PlayerPrefs::GetInt("LevelPuzzle");
    if (currentLevel < 0 || currentLevel >= static_cast<int>(levels.size())) {
        // Only an edited store can name a level the scene does not have.
        Debug::LogWarning("The stored puzzle level " + std::to_string(currentLevel) + " is not in this scene (" +
                          std::to_string(levels.size()) + " levels); playing the first level instead.");
        currentLevel = 0;
    }
    for (auto& l : levels)
        if (auto* go = l.get()) go->SetActive(false);
    // Checked again because an empty level list leaves even the fallback index 0 out of range.
    if (currentLevel < static_cast<int>(levels.size()))
        if (auto* go = levels[currentLevel].get()) go->SetActive(true);
    levelPuzzleNames_.clear();
    // Records which puzzle each controller holds at the start, for PlaysItsOwnPuzzle to compare
    // with later. A controller without a puzzle still adds an empty name, which keeps the list in
    // step with the level indices.
    for (auto& gc : gameControllerScripts)
        levelPuzzleNames_.push_back(gc && gc->puzzle ? gc->puzzle->gameObject().name : std::string());

    if (auto* b = hintButton.get()) {
        engine::Ref<GameManagerPuzzle> self(this);
        // The controller is looked up at each click, not captured, and the Ref guards against a
        // manager that is gone by then.
        b->onClick.AddListener([self] {
            if (!self) return;
            if (auto* gc = self->CurrentController())
                gc->ShowHint();
            else
                Debug::LogWarning("The hint button has no game controller for puzzle level " +
                                  std::to_string(self->currentLevel) + ".");
        });
    }
    if (currentLevel == 0) Invoke(2.0f, [this] { handPointerOnFunc(); });
    Invoke(1.7f, [this] { startParticle(); });
}

// Gives null when the level has no controller. The range is tested here as well because Start
// checks the index against the level list, whose length may differ from this one.
GameController* GameManagerPuzzle::CurrentController() const {
    if (currentLevel < 0 || currentLevel >= static_cast<int>(gameControllerScripts.size())) return nullptr;
    return gameControllerScripts[currentLevel].get();
}

void GameManagerPuzzle::youWinFunc() {
    showAD();
    // A picture of the player's own, cut over the level, wins nothing for the level: no event, no progress.
    if (!PlaysItsOwnPuzzle()) return;
    packages::analytics::AnalyticsService::Instance().LogEvent("level_Completed_Puzzle:" +
                                                               std::to_string(currentLevel));
    int progress = PlayerPrefs::GetInt("LevelCompletedPuzzle");
    // Only winning the level that progress stands at moves it on: with progress 4, winning level 4
    // stores 5, while replaying level 2 changes nothing. Winning level 19 leaves 19 stored.
    if (currentLevel == progress && currentLevel < kLastLevel)
        PlayerPrefs::SetInt("LevelCompletedPuzzle", progress + 1);
    // Must follow the progress write, since the choice between the button and the label is made
    // from the stored value.
    ShowNextOrAllDone();
}

int GameManagerPuzzle::NextPuzzleLevel() const {
    // Progress stops at the last level, so winning it there leaves the button pointing at the puzzle just won.
    const int next = PlayerPrefs::GetInt("LevelCompletedPuzzle");
    // Gives -1 when nothing is left. Winning level 18 stores 19, so 19 is returned; at level 19
    // the stored 19 equals the current level and the result is -1. Replaying level 3 with 19
    // stored still leads to 19.
    return next == currentLevel && currentLevel >= kLastLevel ? -1 : next;
}

void GameManagerPuzzle::ShowNextOrAllDone() {
    const bool hasNext = NextPuzzleLevel() >= 0;
    if (auto* b = nextButton.get()) b->SetActive(hasNext);
    if (auto* l = allDoneLabel.get()) l->SetActive(!hasNext);
}

// Compares the puzzle's object name now with the one noted in Start. When there is nothing to
// compare (no controller, no puzzle or no recorded name) the level counts as its own, so a win
// still earns progress.
bool GameManagerPuzzle::PlaysItsOwnPuzzle() const {
    GameController* gc = CurrentController();
    const auto i = static_cast<size_t>(currentLevel);
    if (!gc || !gc->puzzle || i >= levelPuzzleNames_.size() || levelPuzzleNames_[i].empty()) return true;
    return gc->puzzle->gameObject().name == levelPuzzleNames_[i];
}

// Only raises the loading panel, and only when an interstitial is ready; the ad itself is not
// requested here.
void GameManagerPuzzle::showAD() {
    if (AdService::Instance().IsInterstitialReady())
        if (auto* p = adLoadingPanel.get()) p->SetActive(true);
}

void GameManagerPuzzle::showAdPause() {
    if (AdService::Instance().IsInterstitialReady())
        if (auto* p = adLoadingPanelPause.get()) p->SetActive(true);
}

void GameManagerPuzzle::nextFunc() {
    // The puzzle being left keeps what the player did, as it does on a quit.
    if (auto* gc = CurrentController()) gc->SaveAndFlush();
    destroyBannerView();
    if (NextPuzzleLevel() < 0) {
        // Past the last puzzle there is nothing new to play: back to the menu rather than the same puzzle again.
        Debug::Log("Every puzzle level is done; the next-puzzle button leads to the menu.");
        engine::Time::SetTimeScale(1);
        engine::SceneManager::LoadScene("MainMenu");
        return;
    }
    // Set before the load so that the new scene's Start reads progress instead of LevelPuzzle.
    nextPuzzleNew = true;
    engine::Time::SetTimeScale(1);
    engine::SceneManager::LoadScene("JigsawPuzzle");
}

// Reads the number back from the label. Parsing stops at the first character that is not a digit,
// so "1200 coins" gives 1200; empty text, text without a leading number or a value too large for
// int gives 0.
int GameManagerPuzzle::ShownCash() const {
    auto* t = cashText.get();
    if (!t) return 0;
    int v = 0;
    const std::string& s = t->text;
    auto r = std::from_chars(s.data(), s.data() + s.size(), v);
    return r.ec == std::errc() ? v : 0;
}

void GameManagerPuzzle::coinAddition() {
    PlayerPrefs::SetInt("Cash", PlayerPrefs::GetInt("Cash") + kWinReward);
    cash = PlayerPrefs::GetInt("Cash");
    // The count runs from what the label shows, not from the stored total: a label at 1200 counts
    // up to 1700.
    StartSequence(ChangeText(ShownCash() + kWinReward));
    if (auto* s = cashCollectSound.get()) s->Play();
}

// Counts the label from its present number to newValue over one second, one step per frame. From
// 1200 to 1700, half a second in shows 1450.
engine::Sequence GameManagerPuzzle::ChangeText(int newValue) {
    const int oldValue = ShownCash();
    const float duration = 1.0f;
    float elapsed = 0;
    for (;;) {
        // Fetched anew each frame because the label can be destroyed while the sequence waits; the
        // count then simply ends.
        auto* t = cashText.get();
        if (!t) co_return;
        // The last step writes newValue itself, so the result is exact however the frame times add
        // up.
        if (elapsed >= duration) {
            t->text = std::to_string(newValue);
            co_return;
        }
        float f = std::min(elapsed / duration, 1.0f);
        t->text = std::to_string(
            engine::Mathf::RoundToInt(static_cast<float>(oldValue) + static_cast<float>(newValue - oldValue) * f));
        elapsed += engine::Time::deltaTime();
        co_await engine::nextFrame();
    }
}

void GameManagerPuzzle::rewardPanelHintFunc() {
    if (auto* p = rewardPanelForHint.get()) p->SetActive(true);
}

// Prefers a rewarded video and falls back to an interstitial. With neither ready, nothing happens
// and the hint panel stays as it is.
void GameManagerPuzzle::gameHintRewardFunc() {
    auto& ads = AdService::Instance();
    // The callbacks come on a later frame; the scene may be gone by then.
    engine::Ref<GameManagerPuzzle> self(this);
    if (ads.IsRewardedVideoReady()) {
        ads.ShowRewardedVideo([self](bool watched) {
            if (self)
                self->CompleteMethodForHints(watched);
            else
                ClearAdShowing();
        });
    } else if (ads.IsInterstitialReady()) {
        ads.ShowInterstitial([self] {
            if (self)
                self->CompleteMethodForHintsInt();
            else
                ClearAdShowing();
        });
    }
}

// Adds to the hints still left, so 1 becomes 3, and redraws the counter, which does not follow the
// field by itself. The panel closes even if the level has no controller.
void GameManagerPuzzle::GrantHints() {
    if (auto* gc = CurrentController()) {
        gc->remainingHints += kHintsForAd;
        gc->updateHintText();
    }
    if (auto* p = rewardPanelForHint.get()) p->SetActive(false);
}

// An unfinished video gives no hints and leaves the reward panel open, but the ad flag is cleared
// either way.
void GameManagerPuzzle::CompleteMethodForHints(bool completed) {
    if (completed)
        GrantHints();
    else
        Debug::Log("No reward");
    ClearAdShowing();
}

// An interstitial reports no watched result, so its closing alone earns the hints.
void GameManagerPuzzle::CompleteMethodForHintsInt() {
    GrantHints();
    ClearAdShowing();
}

void GameManagerPuzzle::startParticle() {
    for (auto& p : startingParticles)
        if (auto* ps = p.get()) ps->Play();
}

void GameManagerPuzzle::destroyBannerView() {
    // Without the scene's rectangle component the rectangle is still hidden: one left up by the menu must go.
    if (auto* r = adRectangle.get())
        r->DestroyBannerView();
    else
        AdService::Instance().HideMediumRectangle();
}

void GameManagerPuzzle::handPointerOnFunc() {
    if (auto* h = handPointer.get()) h->SetActive(true);
}

}  // namespace game
