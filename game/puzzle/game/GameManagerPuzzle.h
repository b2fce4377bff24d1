#pragma once
#include <string>
#include <vector>

#include "engine/audio/AudioSource.h"
#include "engine/graphics/ParticleSystem.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "game/puzzle/game/GameController.h"
#include "game/services/AdRectangle.h"

namespace game {

// The level manager of the puzzle scene: picks the level to show, wires the shared hint button to that level's
// game controller, records progress on a win, pays the win reward with a counting-up label, grants extra hints for
// a watched ad and hands ad moments to the ad glue.
class GameManagerPuzzle : public engine::Component {
    DV_COMPONENT(GameManagerPuzzle)
public:
    static GameManagerPuzzle* Instance() { return _instance.get(); }

    std::vector<engine::Ref<engine::GameObject>> levels;
    int currentLevel = 0;
    engine::Ref<engine::AudioSource> cashCollectSound;
    engine::Ref<engine::GameObject> adLoadingPanelPause;
    engine::Ref<engine::GameObject> adLoadingPanel;
    engine::Ref<engine::Text> cashText;
    int cash = 0;
    // Set by the next-puzzle button: while set, a start of the scene plays the newest unlocked level. The main
    // menu's start clears it (ClearNextPuzzle), so restarts of the puzzle scene keep replaying that level and a level
    // chosen in level selection after a visit to the menu is the one played.
    static bool nextPuzzleNew;
    std::vector<engine::Ref<engine::ParticleSystem>> startingParticles;
    engine::Ref<AdRectangle> adRectangle;
    int levelCompletedInt = 0;
    std::vector<engine::Ref<GameController>> gameControllerScripts;
    engine::Ref<engine::Button> hintButton;
    engine::Ref<engine::GameObject> rewardPanelForHint;
    engine::Ref<engine::GameObject> handPointer;
    // Scene references without behaviour here.
    engine::Ref<engine::AudioSource> backgroundMusic;
    engine::Ref<engine::AudioSource> winSound;
    engine::Ref<engine::GameObject> winPanel;
    // The win panel's next-puzzle button and the line that stands in for it once every puzzle is done.
    engine::Ref<engine::GameObject> nextButton;
    engine::Ref<engine::GameObject> allDoneLabel;

    static void ClearNextPuzzle() { nextPuzzleNew = false; }
    // Back to launch values (tests only).
    static void ResetForTests() {
        nextPuzzleNew = false;
        _instance = nullptr;
    }

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    void youWinFunc();
    void showAD();
    void showAdPause();
    void nextFunc();
    void coinAddition();
    engine::Sequence ChangeText(int newValue);
    void rewardPanelHintFunc();
    void gameHintRewardFunc();
    void CompleteMethodForHints(bool completed);
    void CompleteMethodForHintsInt();
    void startParticle();
    void destroyBannerView();
    void handPointerOnFunc();
    // The level the next-puzzle button leads to, or -1 when it would only replay the puzzle just won (the last
    // level won at the frontier).
    int NextPuzzleLevel() const;

    static void Reflect(engine::Reflector<GameManagerPuzzle>& r);

private:
    static engine::Ref<GameManagerPuzzle> _instance;
    // The names of the levels' own puzzles, taken at the start: one made with "create your own" in a level's place
    // is not the level. Names, not references, because making a new puzzle destroys the level's.
    std::vector<std::string> levelPuzzleNames_;
    bool PlaysItsOwnPuzzle() const;
    GameController* CurrentController() const;
    int ShownCash() const;
    void GrantHints();
    void ShowNextOrAllDone();
};

}  // namespace game
