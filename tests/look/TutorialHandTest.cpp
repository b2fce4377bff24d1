// The puzzle's first-level hand: it drags a loose piece towards its place over and over, lies under every panel,
// and goes for good once the player has put one piece home.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/prefs/PlayerPrefs.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiPainter.h"
#include "game/puzzle/bot/PuzzleBot.h"
#include "game/puzzle/game/GameController.h"
#include "game/puzzle/game/GameManagerPuzzle.h"
#include "scenes/ui/TutorialHand.h"
#include "tests/support/PuzzleScreenFixture.h"

namespace {

using engine::GameObject;

constexpr float kFrame = 1.0f / 30.0f;

struct TutorialHandTest : dvtest::PuzzleScreenFixture<11> {
    GameObject* Hand() {
        auto* m = game::GameManagerPuzzle::Instance();
        return m ? m->handPointer.get() : nullptr;
    }
    // The index of the first command drawn for `go`, or -1.
    int FirstCommandOf(const GameObject& go) {
        engine::UiDrawList list;
        std::vector<engine::Canvas*> canvases;
        for (auto* c : engine.FindObjectsOfType<engine::Canvas>())
            if (!c->transform().parent()) canvases.push_back(c);
        engine::UiPainter::Paint(canvases, list);
        for (size_t i = 0; i < list.commands.size(); ++i)
            if (list.commands[i].owner == &go) return static_cast<int>(i);
        return -1;
    }
};

TEST_F(TutorialHandTest, DragsAPieceUnderThePanelsAndGoesAfterTheFirstPieceHome) {
    engine::PlayerPrefs::SetInt("LevelPuzzle", 0);
    ASSERT_TRUE(engine.LoadSceneNow("JigsawPuzzle"));
    engine.RunFor(2.5f, kFrame);
    GameObject* hand = Hand();
    ASSERT_NE(hand, nullptr);
    ASSERT_TRUE(hand->activeInHierarchy()) << "the hand shows on the first level";

    // it travels: over one loop its position spans more than a piece's width on screen
    auto* rt = hand->GetComponent<engine::RectTransform>();
    float minX = 1e9f, maxX = -1e9f, minY = 1e9f, maxY = -1e9f;
    for (float t = 0; t < scenes::TutorialHand::kLoop; t += kFrame) {
        engine.Frame(kFrame);
        minX = std::min(minX, rt->anchoredPosition.x), maxX = std::max(maxX, rt->anchoredPosition.x);
        minY = std::min(minY, rt->anchoredPosition.y), maxY = std::max(maxY, rt->anchoredPosition.y);
    }
    EXPECT_GT(std::max(maxX - minX, maxY - minY), 60.0f) << "the hand drags, it does not stand still";

    // every panel that can come up is drawn after it, so over it
    GameObject* canvas = GameObject::Find("Canvas");
    ASSERT_NE(canvas, nullptr);
    for (const char* panel : {"PausePanel", "WinPanel", "RewardPanelForHint", "CreatePanel"}) {
        SCOPED_TRACE(panel);
        engine::Transform* t = canvas->transform().Find(panel);
        ASSERT_NE(t, nullptr);
        GameObject* p = &t->gameObject();
        p->SetActive(true);
        const int handAt = FirstCommandOf(*hand), panelAt = FirstCommandOf(*p);
        p->SetActive(false);
        ASSERT_GE(handAt, 0);
        EXPECT_GT(panelAt, handAt);
    }

    // one piece home through the pointer, and the hand is gone, for good
    game::PuzzleBot bot([this](engine::Vector2 p, bool down) {
        engine.input().SetPointer(p);
        engine.input().SetMouseButton(0, down);
    });
    auto* gc = game::GameManagerPuzzle::Instance()->gameControllerScripts[0].get();
    ASSERT_TRUE(gc && gc->puzzle);
    const int loose = gc->puzzle->remainingPieces();
    for (int f = 0; f < 30 * 60 && bot.placed() == 0; ++f) {
        bot.Tick();
        engine.Frame(kFrame);
        if (gc->puzzle->remainingPieces() == loose) {
            ASSERT_TRUE(hand->activeSelf()) << "the hand went before any piece was home";
        }
    }
    ASSERT_GE(bot.placed(), 1) << "the bot placed no piece";
    engine.RunFor(3.0f, kFrame);
    EXPECT_FALSE(hand->activeSelf());
}

}  // namespace
