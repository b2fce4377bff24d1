#pragma once
#include <string>
#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"

namespace game {

// The level-selection panel: hides the locks of every level up to the stored progress of each mode, opens a
// locked level for this visit of the menu after a video, and starts the chosen level.
class LevelManager : public engine::Component {
    DV_COMPONENT(LevelManager)
public:
    using ObjectRef = engine::Ref<engine::GameObject>;

    std::vector<ObjectRef> gameLocks;
    std::vector<ObjectRef> gameLocksPuzzle;
    ObjectRef adLoadingPanel;
    ObjectRef adLoadingPanelRewardLevel;
    int TotalCompletedLevels = 0;
    int TotalCompletedLevelsPuzzle = 0;
    int currentLock = 0;
    ObjectRef lockPanelReward;
    ObjectRef adNotAvailableReward;
    ObjectRef storyModeLevels, puzzleModeLevels;
    ObjectRef storyModeDescription, puzzleModeDescription;
    std::string Mode;

    void OnEnable() override;
    void Start() override;

    void lockUnlock();
    void lockFunctionPanel(int num);
    void lockUnlockRewardFunc();
    void lockUnlockRewardFuncChild();
    void lockRewardComplete(bool completed);
    void lockRewardCompleteInt();
    void levelLoad(int Level);
    void levelLoadPuzzle(int Level);
    void adShow();
    void InterstitialClosed();
    void sceneLoad();

    static void Reflect(engine::Reflector<LevelManager>& r);

private:
    void Show(const ObjectRef& o, bool on, const char* field);
    void OpenCurrentLock();
};

}  // namespace game
