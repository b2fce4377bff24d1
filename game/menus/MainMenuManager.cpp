/*
 * Runs the main menu: Start brings panels, coin labels, banner and sound in line with the saved
 * preferences, and the other methods react to input. The coin balance lives in the "Cash"
 * preference; the labels merely display it, through SetAllLabels or the ChangeText count. A reward
 * goes from watchRewardedVideo, which picks a panel, to showRewardAd, which plays an ad whose
 * callback ends in coinAddition. Sound state is held in the "Audio" preference, the listener's
 * pause and audioBool, and the three have to agree.
 */
#include "game/menus/MainMenuManager.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/Debug.h"
#include "engine/input/Input.h"
#include "engine/io/app/AppServices.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/scene/Application.h"
#include "engine/scene/Engine.h"
#include "engine/scene/Reflection.h"
#include "game/menus/MenuServices.h"
#include "game/menus/MenuUtil.h"
#include "game/services/StorePageOpener.h"

namespace game {

using engine::PlayerPrefs;
namespace svc = menu_services;

// The field text names the object in the warning for an unset reference, so it has to match the
// member passed as o.
void MainMenuManager::Show(const ObjectRef& o, bool on, const char* field) {
    menu_util::SetShown(o, on, "MainMenuManager", field);
}

// Changes the display only; the saved balance stays as it is. Unset entries are skipped, so a gap
// in the list does not stop the other labels.
void MainMenuManager::SetAllLabels(int value) {
    const std::string text = std::to_string(value);
    for (auto& label : cashText)
        if (label) label->text = text;
}

// The next-level flag has to be read before it is cleared, so the panel choice comes ahead of
// ClearNextLevelFlags.
void MainMenuManager::Start() {
    Show(privacyButton, true, "privacyButton");
    if (adRectangle)
        adRectangle->DestroyBannerView();
    else
        engine::Debug::LogWarning("MainMenuManager: adRectangle is not set in the scene.");
    // The labels start from the saved balance, which matters later because coinAddition works out
    // its targets from what they show.
    SetAllLabels(PlayerPrefs::GetInt("Cash"));
    engine::AppServices::RequestOrientation(engine::Orientation::Landscape);
    svc::ShowTopBanner();
    // A player who came back through "next level" skips the main menu and lands on the level
    // selection panel. Otherwise both panels stay as the scene has them.
    if (svc::ReturnedThroughNextLevel()) {
        Show(mainMenu, false, "mainMenu");
        Show(levelSelectionPanel, true, "levelSelectionPanel");
    }
    // Both next-level flags end here, so the level picked from the grid is the one the level scene plays.
    svc::ClearNextLevelFlags();
    // Only the exact text "OFF" mutes. Any other value, "ON" included, takes the branch with
    // sound.
    if (PlayerPrefs::GetString("Audio") == "OFF") {
        Show(soundOffTick, true, "soundOffTick");
        Show(soundOnTick, false, "soundOnTick");
        engine::AudioListener::SetPause(true);
        // True means muted. audioMuteOnOff relies on this to know which way to switch.
        audioBool = true;
    } else {
        audioBool = false;
        Show(soundOnTick, true, "soundOnTick");
        Show(soundOffTick, false, "soundOffTick");
        engine::AudioListener::SetPause(false);
    }
}

// Opens the exit panel only from the bare main menu. IsUp is false for an unset object, so without
// mainMenu the key does nothing, while an unset levelSelectionPanel does not block it.
void MainMenuManager::Update() {
    // Escape stands for the phone's back key on the desktop.
    if (engine::Input::GetKeyDown(engine::KeyCode::Escape) && menu_util::IsUp(mainMenu) &&
        !menu_util::IsUp(levelSelectionPanel))
        Show(exitPanel, true, "exitPanel");
}

// Swaps the main menu for the ad-loading panel and goes no further: no ad is requested and no
// customization panel is opened here.
void MainMenuManager::showAdPanelMenuToCustomize() {
    // The trailing space is part of the event name that is logged.
    svc::LogEvent("Play Button Clicked Menu ");
    Show(mainMenu, false, "mainMenu");
    Show(adLoadingPanel, true, "adLoadingPanel");
}

// The character is shown only while the customization panel is up. It is never hidden here, so
// calling this with the panel closed changes nothing.
void MainMenuManager::checkIfCharacter() {
    if (menu_util::IsUp(characterCustomizePanel)) Show(character, true, "character");
}

void MainMenuManager::characterCustomizeEvent() {
    svc::LogEvent("Character Screen Play Button Clicked");
}

void MainMenuManager::showModeSelection() {
    Show(modeSelection, true, "modeSelection");
}

void MainMenuManager::showRectangleBanner() {
    svc::ShowRectangleAt(0, 0);
}

// Chooses a panel without starting an ad; showRewardAd does that. An interstitial counts as a
// substitute for a rewarded video, so the "not available" panel appears only when neither is
// ready.
void MainMenuManager::watchRewardedVideo() {
    if (svc::RewardedVideoReady() || svc::InterstitialReady())
        Show(adLoadingPanelReward, true, "adLoadingPanelReward");
    else
        Show(adNotAvailableReward, true, "adNotAvailableReward");
}

// Readiness is tested again here, because it may have changed since watchRewardedVideo chose the
// panel. The rewarded video comes first; if neither kind is ready, nothing happens and no coins
// are paid.
void MainMenuManager::showRewardAd() {
    // The callbacks run later, when this menu may be gone, so they hold a Ref and test it before
    // use instead of capturing a bare this.
    engine::Ref<MainMenuManager> self(this);
    if (svc::RewardedVideoReady()) {
        svc::ShowRewardedVideo([self](bool watched) {
            if (self) self->CompleteMethod(watched);
        });
    } else if (svc::InterstitialReady()) {
        // An interstitial reports only that it closed, with no watched flag, so closing it is
        // enough to earn the reward.
        svc::ShowInterstitial([self] {
            if (self) self->completeMethodCoinAddition();
        });
    }
}

// Result of the rewarded video: coins are paid only when it was watched to completion, and
// otherwise the reward panel stays as it is.
void MainMenuManager::CompleteMethod(bool completed) {
    if (completed) {
        Show(rewardPanel, false, "rewardPanel");
        coinAddition();
    } else {
        engine::Debug::Log("No reward");
    }
    // Needed for the branch without a reward, since coinAddition clears the flag only when it
    // runs.
    svc::ClearAdShowing();
}

// Payout after an interstitial. The time scale is set to 1 before coinAddition starts the label
// count, which advances by the engine's deltaTime.
void MainMenuManager::completeMethodCoinAddition() {
    Show(rewardPanel, false, "rewardPanel");
    engine::Time::SetTimeScale(1);
    coinAddition();
}

// Pays the same reward with no ad involved and without touching the time scale.
void MainMenuManager::addCashInt() {
    Show(rewardPanel, false, "rewardPanel");
    coinAddition();
}

// Common end of the reward paths. The new balance is saved before the labels start to move, so it
// does not depend on the count reaching its end.
void MainMenuManager::coinAddition() {
    svc::ClearAdShowing();
    PlayerPrefs::SetInt("Cash", PlayerPrefs::GetInt("Cash") + kReward);
    // Targets are taken before any count starts, from what each label shows now.
    std::vector<int> targets;
    // With a label showing 500 and kReward at 300, the target is 800. Taking the number later
    // would read a label that a running count has already changed.
    for (auto& label : cashText) targets.push_back((label ? menu_util::ShownNumber(*label) : 0) + kReward);
    // There is one count per entry, yet each count writes to all labels. While the labels agree,
    // the counts share start and target and write the same numbers.
    for (int target : targets) StartSequence(ChangeText(target));
    menu_util::Play(cashCollectSound);
}

// Jumps straight to the saved balance without counting. PlayerCustomizationScript::buyButton calls
// this after a purchase, so "Cash" must be saved beforehand.
void MainMenuManager::coinUiUpdate() {
    SetAllLabels(PlayerPrefs::GetInt("Cash"));
    menu_util::Play(cashCollectSound);
}

// Counts all labels to newValue over one second, one step per frame. From 500 to 800 they show 650
// at half a second.
engine::Sequence MainMenuManager::ChangeText(int newValue) {
    // The last set label wins. If no label is set, oldValue keeps what it held before.
    for (auto& label : cashText)
        if (label) oldValue = menu_util::ShownNumber(*label);
    // Several counts can run at once and share the member oldValue, so each keeps its own starting
    // number across the frames.
    const int start = oldValue;
    const float duration = 1.0f;
    float elapsed = 0;
    while (elapsed < duration) {
        SetAllLabels(menu_util::CountUpValue(start, newValue, elapsed / duration));
        elapsed += engine::Time::deltaTime();
        co_await engine::nextFrame();
    }
    // Inside the loop the fraction stays below 1, so this last write is what guarantees the exact
    // target.
    SetAllLabels(newValue);
}

// A failed load leaves the menu running and logs the name that was asked for.
void MainMenuManager::play(std::string SceneName) {
    if (!engine::SceneManager::LoadScene(SceneName))
        engine::Debug::LogWarning("MainMenuManager: there is no scene called \"" + SceneName + "\".");
}

// Passes no callback, so nothing in the menu waits for this ad and no reward follows it.
void MainMenuManager::adShow() {
    if (svc::InterstitialReady()) svc::ShowInterstitial();
}

// Shared by the rating, more-games and cross-promotion buttons. An empty address returns before
// the opener is involved, so the browser notice cannot appear for it.
void MainMenuManager::OpenStorePage(const std::string& url) {
    if (url.empty()) return;
    StorePageOpener::Open(*this, url, noBrowserNotice);
}

void MainMenuManager::rateUS() {
    OpenStorePage(rateUsUrl);
}
void MainMenuManager::moreGames() {
    OpenStorePage(moreGamesUrl);
}
void MainMenuManager::privacyPolicy() {}

// Positions count from 0, so crossPromo1 opens entry 0 and crossPromo5 entry 4. With three
// addresses set, the fourth and fifth tiles do nothing.
void MainMenuManager::OpenCrossPromo(size_t index) {
    if (index < crossPromoUrls.size()) OpenStorePage(crossPromoUrls[index]);
}
void MainMenuManager::crossPromo1() {
    OpenCrossPromo(0);
}
void MainMenuManager::crossPromo2() {
    OpenCrossPromo(1);
}
void MainMenuManager::crossPromo3() {
    OpenCrossPromo(2);
}
void MainMenuManager::crossPromo4() {
    OpenCrossPromo(3);
}
void MainMenuManager::crossPromo5() {
    OpenCrossPromo(4);
}

// Flips the sound from the state in audioBool and saves the result for the next Start. The tick
// marks are moved by audioOnFunc and audioOffFunc, not here.
void MainMenuManager::audioMuteOnOff() {
    if (audioBool) {
        engine::AudioListener::SetPause(false);
        PlayerPrefs::SetString("Audio", "ON");
    } else {
        engine::AudioListener::SetPause(true);
        PlayerPrefs::SetString("Audio", "OFF");
    }
    audioBool = !audioBool;
}

// Sets sound on whatever the state was, so repeated calls give the same result. Listener,
// preference, ticks and audioBool change together here and in audioOffFunc.
void MainMenuManager::audioOnFunc() {
    engine::AudioListener::SetPause(false);
    PlayerPrefs::SetString("Audio", "ON");
    Show(soundOnTick, true, "soundOnTick");
    Show(soundOffTick, false, "soundOffTick");
    audioBool = false;
}

void MainMenuManager::audioOffFunc() {
    engine::AudioListener::SetPause(true);
    PlayerPrefs::SetString("Audio", "OFF");
    Show(soundOnTick, false, "soundOnTick");
    Show(soundOffTick, true, "soundOffTick");
    audioBool = true;
}

void MainMenuManager::showAdPaneExit() {
    Show(adLoadingPanelExit, true, "adLoadingPanelExit");
}
// Despite its name this hides nothing; it brings up the exit panel, as Escape does in Update.
void MainMenuManager::closePromoFunc() {
    Show(exitPanel, true, "exitPanel");
}
void MainMenuManager::exitFunc() {
    engine::Application::Quit();
}

// The reflector knows the members by these strings, so renaming a member in C++ does not change
// the name registered for it.
void MainMenuManager::Reflect(engine::Reflector<MainMenuManager>& r) {
    r.field("exitPanel", &MainMenuManager::exitPanel)
        .field("mainMenu", &MainMenuManager::mainMenu)
        .field("levelSelectionPanel", &MainMenuManager::levelSelectionPanel)
        .field("soundOnTick", &MainMenuManager::soundOnTick)
        .field("soundOffTick", &MainMenuManager::soundOffTick)
        .field("rewardPanel", &MainMenuManager::rewardPanel)
        .field("adNotAvailableReward", &MainMenuManager::adNotAvailableReward)
        .field("noBrowserNotice", &MainMenuManager::noBrowserNotice)
        .field("characterCustomizePanel", &MainMenuManager::characterCustomizePanel)
        .field("backFromPuzzlePanel", &MainMenuManager::backFromPuzzlePanel)
        .field("character", &MainMenuManager::character)
        .field("adLoadingPanel", &MainMenuManager::adLoadingPanel)
        .field("adLoadingPanelReward", &MainMenuManager::adLoadingPanelReward)
        .field("adLoadingPanelExit", &MainMenuManager::adLoadingPanelExit)
        .field("audioBool", &MainMenuManager::audioBool)
        .field("cashText", &MainMenuManager::cashText)
        .field("oldValue", &MainMenuManager::oldValue)
        .field("cashCollectSound", &MainMenuManager::cashCollectSound)
        .field("adRectangle", &MainMenuManager::adRectangle)
        .field("privacyButton", &MainMenuManager::privacyButton)
        .field("modeSelection", &MainMenuManager::modeSelection)
        .field("rateUsUrl", &MainMenuManager::rateUsUrl)
        .field("moreGamesUrl", &MainMenuManager::moreGamesUrl)
        .field("crossPromoUrls", &MainMenuManager::crossPromoUrls);
    // Helpers such as Show, SetAllLabels and ChangeText are not registered and are reached only
    // from C++.
    r.method("showAdPanelMenuToCustomize", &MainMenuManager::showAdPanelMenuToCustomize)
        .method("checkIfCharacter", &MainMenuManager::checkIfCharacter)
        .method("characterCustomizeEvent", &MainMenuManager::characterCustomizeEvent)
        .method("showModeSelection", &MainMenuManager::showModeSelection)
        .method("showRectangleBanner", &MainMenuManager::showRectangleBanner)
        .method("watchRewardedVideo", &MainMenuManager::watchRewardedVideo)
        .method("showRewardAd", &MainMenuManager::showRewardAd)
        .method("CompleteMethod", &MainMenuManager::CompleteMethod)
        .method("completeMethodCoinAddition", &MainMenuManager::completeMethodCoinAddition)
        .method("addCashInt", &MainMenuManager::addCashInt)
        .method("coinAddition", &MainMenuManager::coinAddition)
        .method("coinUiUpdate", &MainMenuManager::coinUiUpdate)
        .method("play", &MainMenuManager::play)
        .method("adShow", &MainMenuManager::adShow)
        .method("rateUS", &MainMenuManager::rateUS)
        .method("moreGames", &MainMenuManager::moreGames)
        .method("privacyPolicy", &MainMenuManager::privacyPolicy)
        .method("audioMuteOnOff", &MainMenuManager::audioMuteOnOff)
        .method("audioOnFunc", &MainMenuManager::audioOnFunc)
        .method("audioOffFunc", &MainMenuManager::audioOffFunc)
        .method("crossPromo1", &MainMenuManager::crossPromo1)
        .method("crossPromo2", &MainMenuManager::crossPromo2)
        .method("crossPromo3", &MainMenuManager::crossPromo3)
        .method("crossPromo4", &MainMenuManager::crossPromo4)
        .method("crossPromo5", &MainMenuManager::crossPromo5)
        .method("showAdPaneExit", &MainMenuManager::showAdPaneExit)
        .method("closePromoFunc", &MainMenuManager::closePromoFunc)
        .method("exitFunc", &MainMenuManager::exitFunc);
}

}  // namespace game
