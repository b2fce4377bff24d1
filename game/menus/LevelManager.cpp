/*
 * Shows the level list of the stored mode, hides the locks already earned and opens the loading
 * scene for a chosen level. A locked level goes through lockFunctionPanel, which records the lock,
 * lockUnlockRewardFunc, which picks a panel, and lockUnlockRewardFuncChild, which requests the ad;
 * its callback leads to OpenCurrentLock. currentLock carries the choice across these calls, and
 * Mode decides which lock list it indexes. Progress is only read here; the store receives just the
 * chosen level number.
 */
#include "game/menus/LevelManager.h"

#include "engine/core/Debug.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/scene/Engine.h"
#include "engine/scene/Reflection.h"
#include "game/menus/MenuServices.h"
#include "game/menus/MenuUtil.h"

namespace game {

using engine::PlayerPrefs;
namespace svc = menu_services;

namespace {
constexpr const char* kOwner = "LevelManager";

// Hides the locks 0..count; a count past the end of the list stops at its end.
void HideLocksUpTo(const std::vector<engine::Ref<engine::GameObject>>& locks, int count) {
    // The bound is inclusive because the progress is the highest unlocked level: 0 hides lock 0,
    // and 3 hides locks 0 to 3, four in all.
    for (int i = 0; i <= count && i < static_cast<int>(locks.size()); ++i)
        if (locks[i]) locks[i]->SetActive(false);
}
}  // namespace

void LevelManager::Show(const ObjectRef& o, bool on, const char* field) {
    menu_util::SetShown(o, on, kOwner, field);
}

void LevelManager::OnEnable() {
    // Read at each enabling, so the panel follows a mode chosen since the last time. Any other
    // value leaves the four objects as they were.
    Mode = PlayerPrefs::GetString("Mode");
    if (Mode == "Story") {
        Show(puzzleModeLevels, false, "puzzleModeLevels");
        Show(storyModeLevels, true, "storyModeLevels");
        Show(storyModeDescription, true, "storyModeDescription");
        Show(puzzleModeDescription, false, "puzzleModeDescription");
    } else if (Mode == "Puzzle") {
        Show(storyModeLevels, false, "storyModeLevels");
        Show(puzzleModeLevels, true, "puzzleModeLevels");
        Show(storyModeDescription, false, "storyModeDescription");
        Show(puzzleModeDescription, true, "puzzleModeDescription");
    }
}

void LevelManager::Start() {
    // Both modes are loaded whatever Mode says, so switching modes needs no second pass over the
    // locks.
    TotalCompletedLevels = PlayerPrefs::GetInt("LevelCompleted");
    TotalCompletedLevelsPuzzle = PlayerPrefs::GetInt("LevelCompletedPuzzle");
    lockUnlock();
}

// Only hides locks and never shows one, so a repeated call cannot close a lock that a video has
// opened.
void LevelManager::lockUnlock() {
    HideLocksUpTo(gameLocks, TotalCompletedLevels);
    HideLocksUpTo(gameLocksPuzzle, TotalCompletedLevelsPuzzle);
}

void LevelManager::lockFunctionPanel(int num) {
    // num must be an index into the lock list of the current mode, as OpenCurrentLock uses it
    // there once the ad is over.
    currentLock = num;
    Show(lockPanelReward, true, "lockPanelReward");
}

void LevelManager::lockUnlockRewardFunc() {
    // Only chooses the panel to show; the ad itself is requested by lockUnlockRewardFuncChild.
    if (svc::RewardedVideoReady() || svc::InterstitialReady())
        Show(adLoadingPanelRewardLevel, true, "adLoadingPanelRewardLevel");
    else
        Show(adNotAvailableReward, true, "adNotAvailableReward");
}

void LevelManager::lockUnlockRewardFuncChild() {
    // The ad ends later, when this component may be gone. The callbacks therefore hold a Ref and
    // test it, where a bare this could dangle.
    engine::Ref<LevelManager> self(this);
    // Readiness is asked again because it may have changed since the panel was chosen. The
    // rewarded video comes first, the interstitial is the fallback.
    if (svc::RewardedVideoReady()) {
        svc::ShowRewardedVideo([self](bool watched) {
            if (self) self->lockRewardComplete(watched);
        });
    } else if (svc::InterstitialReady()) {
        svc::ShowInterstitial([self] {
            if (self) self->lockRewardCompleteInt();
        });
    }
}

void LevelManager::OpenCurrentLock() {
    // The opening is not stored: the next visit of the menu rebuilds the locks from the progress keys alone.
    if (Mode == "Story") {
        if (auto* lock = menu_util::Entry(gameLocks, currentLock, kOwner, "story lock")) lock->SetActive(false);
    } else if (Mode == "Puzzle") {
        if (auto* lock = menu_util::Entry(gameLocksPuzzle, currentLock, kOwner, "puzzle lock")) lock->SetActive(false);
    }
    // The offer closes whichever mode was handled above.
    Show(lockPanelReward, false, "lockPanelReward");
}

void LevelManager::lockRewardComplete(bool completed) {
    if (completed)
        OpenCurrentLock();
    else
        engine::Debug::Log("No reward");
    // Outside the condition on purpose: a video broken off earns no lock, but the ad is over all
    // the same.
    svc::ClearAdShowing();
}

// An interstitial reports no watched result, so its closing alone opens the lock.
void LevelManager::lockRewardCompleteInt() {
    OpenCurrentLock();
    svc::ClearAdShowing();
}

void LevelManager::levelLoad(int Level) {
    // Must be stored before the scene change, since the level scene reads it. The loading screen
    // picks that scene by "Mode", not by this key, so the mode has to be "Story" for this number
    // to count.
    PlayerPrefs::SetInt("Level", Level);
    engine::SceneManager::LoadScene("Loading");
}

void LevelManager::levelLoadPuzzle(int Level) {
    // Counterpart of levelLoad with a key of its own, so choosing a puzzle leaves the last story
    // level untouched.
    PlayerPrefs::SetInt("LevelPuzzle", Level);
    engine::SceneManager::LoadScene("Loading");
}

void LevelManager::adShow() {
    engine::Ref<LevelManager> self(this);
    // The scene change waits for the ad to close. No level number is written on this path, so the
    // one already stored applies.
    svc::ShowInterstitial([self] {
        if (self) self->InterstitialClosed();
    });
}

void LevelManager::InterstitialClosed() {
    svc::ClearAdShowing();
    sceneLoad();
}

void LevelManager::sceneLoad() {
    engine::SceneManager::LoadScene("Loading");
}

void LevelManager::Reflect(engine::Reflector<LevelManager>& r) {
    r.field("gameLocks", &LevelManager::gameLocks)
        .field("gameLocksPuzzle", &LevelManager::gameLocksPuzzle)
        .field("adLoadingPanel", &LevelManager::adLoadingPanel)
        .field("adLoadingPanelRewardLevel", &LevelManager::adLoadingPanelRewardLevel)
        .field("TotalCompletedLevels", &LevelManager::TotalCompletedLevels)
        .field("TotalCompletedLevelsPuzzle", &LevelManager::TotalCompletedLevelsPuzzle)
        .field("currentLock", &LevelManager::currentLock)
        .field("lockPanelReward", &LevelManager::lockPanelReward)
        .field("adNotAvailableReward", &LevelManager::adNotAvailableReward)
        .field("storyModeLevels", &LevelManager::storyModeLevels)
        .field("puzzleModeLevels", &LevelManager::puzzleModeLevels)
        .field("storyModeDescription", &LevelManager::storyModeDescription)
        .field("puzzleModeDescription", &LevelManager::puzzleModeDescription)
        .field("Mode", &LevelManager::Mode);
    r.method("lockUnlock", &LevelManager::lockUnlock)
        .method("lockFunctionPanel", &LevelManager::lockFunctionPanel)
        .method("lockUnlockRewardFunc", &LevelManager::lockUnlockRewardFunc)
        .method("lockUnlockRewardFuncChild", &LevelManager::lockUnlockRewardFuncChild)
        .method("lockRewardComplete", &LevelManager::lockRewardComplete)
        .method("lockRewardCompleteInt", &LevelManager::lockRewardCompleteInt)
        .method("levelLoad", &LevelManager::levelLoad)
        .method("levelLoadPuzzle", &LevelManager::levelLoadPuzzle)
        .method("adShow", &LevelManager::adShow)
        .method("InterstitialClosed", &LevelManager::InterstitialClosed)
        .method("sceneLoad", &LevelManager::sceneLoad);
}

}  // namespace game
