#pragma once
#include <string>
#include <vector>

#include "engine/audio/AudioSource.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Text.h"
#include "game/services/AdRectangle.h"

namespace game {

// Runs the "MainMenu" scene: coin labels, the sound setting, the coin reward, the way from the play button through
// the dress-up panel to the mode choice, store pages, the menu's ads and the exit panel.
class MainMenuManager : public engine::Component {
    DV_COMPONENT(MainMenuManager)
public:
    using ObjectRef = engine::Ref<engine::GameObject>;
    static constexpr int kReward = 300;

    ObjectRef exitPanel;
    ObjectRef mainMenu;
    ObjectRef levelSelectionPanel;
    ObjectRef soundOnTick, soundOffTick;
    ObjectRef rewardPanel;
    ObjectRef adNotAvailableReward;
    // Says so when Rate us, More games or a cross-promotion tile found no browser to open its page.
    ObjectRef noBrowserNotice;
    ObjectRef characterCustomizePanel;
    ObjectRef backFromPuzzlePanel;
    ObjectRef character;
    ObjectRef adLoadingPanel;
    ObjectRef adLoadingPanelReward;
    ObjectRef adLoadingPanelExit;
    bool audioBool = false;
    std::vector<engine::Ref<engine::Text>> cashText;
    int oldValue = 0;
    engine::Ref<engine::AudioSource> cashCollectSound;
    engine::Ref<AdRectangle> adRectangle;
    ObjectRef privacyButton;
    ObjectRef modeSelection;

    // Store addresses (settings). An empty address opens nothing.
    std::string rateUsUrl;
    std::string moreGamesUrl;
    std::vector<std::string> crossPromoUrls;

    void Start() override;
    void Update() override;

    void showAdPanelMenuToCustomize();
    void checkIfCharacter();
    void characterCustomizeEvent();
    void showModeSelection();
    void showRectangleBanner();
    void watchRewardedVideo();
    void showRewardAd();
    void CompleteMethod(bool completed);
    void completeMethodCoinAddition();
    void addCashInt();
    void coinAddition();
    void coinUiUpdate();
    engine::Sequence ChangeText(int newValue);
    void play(std::string SceneName);
    void adShow();
    void rateUS();
    void moreGames();
    void privacyPolicy();
    void audioMuteOnOff();
    void audioOnFunc();
    void audioOffFunc();
    void crossPromo1();
    void crossPromo2();
    void crossPromo3();
    void crossPromo4();
    void crossPromo5();
    void showAdPaneExit();
    void closePromoFunc();
    void exitFunc();

    static void Reflect(engine::Reflector<MainMenuManager>& r);

private:
    void Show(const ObjectRef& o, bool on, const char* field);
    void OpenStorePage(const std::string& url);
    void OpenCrossPromo(size_t index);
    void SetAllLabels(int value);
};

}  // namespace game
