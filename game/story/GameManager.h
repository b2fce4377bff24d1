#pragma once
#include <string>
#include <vector>

#include "engine/audio/AudioSource.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Text.h"

namespace game {

class Timer;
class NavmeshPathDraw;

// The story scene's coordinator: which level is played, its chain of objective texts, win, loss, coins, pause,
// the level's panels and its sound setting. Other story components reach it through Instance().
class GameManager : public engine::Component {
    DV_COMPONENT(GameManager)
public:
    using ObjectRef = engine::Ref<engine::GameObject>;
    using ObjectList = std::vector<ObjectRef>;
    static constexpr int kLevelCount = 20;
    static constexpr int kLastLevel = 19;

    static GameManager* Instance() { return _instance.get(); }
    // Continue-to-next-level flag; lives for the process, the main menu clears it.
    static bool next;
    static void ResetForTests();

    engine::Ref<Timer> timerScript;
    ObjectRef Player;
    ObjectRef handIcon;
    ObjectRef playerControls;
    ObjectRef miniMap;
    ObjectRef TaskText;
    ObjectRef youWinPanel, youLosePanel, ObjectivePanel, pausePanel;
    ObjectRef playerItems;
    ObjectRef adLoadingPanel, adLoadingPanelForPause, adLoadingPanelForNavigation, adLoadingPanelForReward;
    ObjectRef baby1, baby2;
    ObjectList textLevelParent;
    ObjectList levels;
    ObjectList level1Texts, level2Texts, level3Texts, level4Texts, level5Texts, level6Texts, level7Texts, level8Texts,
        level9Texts, level10Texts, level11Texts, level12Texts, level13Texts, level14Texts, level15Texts, level16Texts,
        level17Texts, level18Texts, level19Texts, level20Texts;
    int maximumTextCount = 0;
    int textCount = 0;
    int currentLevel = 0;
    engine::Ref<engine::AudioSource> TaskCompleteSound, youWinSound, youLoseSound, bgSound;
    bool keyInHand = false;
    std::vector<int> timeLevels;
    engine::Ref<engine::AudioSource> cashCollectSound;
    ObjectRef rewardPanel;
    engine::Ref<engine::Text> cashText;
    int cash = 0;
    ObjectRef navigationPath;
    ObjectRef adRewardButton;
    ObjectRef adNotAvailable;
    engine::Ref<NavmeshPathDraw> navPathDraw;
    ObjectRef soundOnTick, soundOffTick;
    bool audioBool = false;
    int levelCompletedInt = 0;

    // Objective texts of a level (0..19); null outside that range.
    ObjectList* LevelTexts(int level);
    // The level played in this scene: "LevelCompleted" while continuing to the next level, else "Level".
    static int LevelToPlay();

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    // Called by the triggers, chores and props.
    void IncreaseLevelText();
    void findDestination();
    void changePositionPlayer(engine::GameObject* pos);
    void youWinFunc();

    // Buttons, panels and scene events.
    void youLoseFunc();
    void nextLevelFunc();
    void mainMenuFunc();
    void restartFunc();
    void pauseFunc();
    void resumeFunc();
    void TimeStop();
    void TimeMove();
    void muteAll();
    void unmuteAll();
    void audioOnFunc();
    void audioOffFunc();
    void adLoadFunc();
    void adshow();
    void adShowingFalse();
    void adShowForPause();
    void InterstitialClosed();
    void coinAddition();
    void watchRewardedVideo();
    void CompleteMethod(bool completed);
    void adShowForReward();
    void adReward();
    void watchRewardedVideoForNavigation();
    void adShowForNavigation();
    void NavigationFunction();
    void navigationPathFalse();
    void carFunc();
    void carFuncOut();
    void DisableIK();
    void enableItems();

    // The coin counter's one-second count from the number on screen to newValue.
    engine::Sequence ChangeText(int newValue);
    // Coin counter animation state of the latest ChangeText.
    float duration = 1.0f;
    float elapsedTime = 0.0f;

    static void Reflect(engine::Reflector<GameManager>& r);

private:
    void AddCoins(int amount);
    static void SetShown(const ObjectRef& o, bool on);
    static engine::Ref<GameManager> _instance;
};

}  // namespace game
