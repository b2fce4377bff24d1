#pragma once
#include <string>
#include <vector>

#include "PuzzleTestSupport.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"

namespace puzzle_test {

// A small "JigsawPuzzle" scene: a main camera, the level manager with its hint button, reward panel, hand
// pointer, coin label and ad panel, and `levels` level objects (hidden until the manager shows one), each with a
// game controller and a prepared puzzle of columns x rows pieces named "Puzzle_Level" + index.
struct PuzzleScene {
    int levels = 3;
    int columns = 3, rows = 2;
    bool randomizeRotation = false;
    float timer = 0;
    int hintLimit = -1;

    void Register(Engine& engine) {
        PuzzleScene copy = *this;
        engine.RegisterScene("JigsawPuzzle", 1, [copy] { copy.Build(); });
    }

    void Build() const {
        PuzzleFixture::MakeCamera();
        auto* managerObject = GameObject::Create("GameManagerPuzzle");
        auto* manager = managerObject->AddComponent<GameManagerPuzzle>();
        auto* hint = GameObject::Create("HintButton");
        manager->hintButton = hint->AddComponent<Button>();
        auto* reward = GameObject::Create("RewardPanelForHint");
        reward->SetActive(false);
        manager->rewardPanelForHint = reward;
        auto* hand = GameObject::Create("HandPointer");
        hand->SetActive(false);
        manager->handPointer = hand;
        auto* ad = GameObject::Create("AdLoadingPanel");
        ad->SetActive(false);
        manager->adLoadingPanel = ad;
        auto* cashObject = GameObject::Create("CashText");
        manager->cashText = cashObject->AddComponent<Text>();
        manager->cashText->text = "1200";
        for (int i = 0; i < levels; ++i) {
            auto* level = GameObject::Create("Level" + std::to_string(i));
            level->SetActive(false);
            auto* puzzle =
                PuzzleFixture::MakePuzzle(columns, rows, "Puzzle_Level" + std::to_string(i), &level->transform());
            puzzle->randomizeRotation = randomizeRotation;
            auto* gc = level->AddComponent<GameController>();
            gc->puzzle = puzzle;
            gc->timer = timer;
            gc->hintLimit = hintLimit;
            auto* win = GameObject::Create("WinUI", &level->transform());
            win->SetActive(false);
            gc->winUI = win;
            auto* lose = GameObject::Create("LoseUI", &level->transform());
            lose->SetActive(false);
            gc->loseUI = lose;
            auto* hintParent = GameObject::Create("HintCounterParent", &level->transform());
            gc->hintCounterUI = GameObject::Create("HintCounter", &hintParent->transform())->AddComponent<Text>();
            gc->piecesLeftUI = GameObject::Create("PiecesLeft", &level->transform())->AddComponent<Text>();
            manager->levels.push_back(level);
            manager->gameControllerScripts.push_back(gc);
        }
    }
};

// Finds the things of the running puzzle scene.
struct SceneView {
    GameManagerPuzzle* manager() const { return GameManagerPuzzle::Instance(); }
    GameController* controller() const {
        auto* m = manager();
        return m ? m->gameControllerScripts[static_cast<size_t>(m->currentLevel)].get() : nullptr;
    }
    PuzzleController* puzzle() const { return controller() ? controller()->puzzle.get() : nullptr; }
};

}  // namespace puzzle_test
