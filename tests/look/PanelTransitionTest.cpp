// A panel's entrance: the fade and the slide run in unscaled time, so a pause menu shown with time stopped
// animates too, and every graphic and element ends exactly as it was built.
#include <gtest/gtest.h>

#include "engine/core/TestResets.h"
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Time.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "scenes/ui/PanelTransition.h"
#include "scenes/ui/UiKit.h"

namespace {

using engine::GameObject;
using engine::Vector2;

constexpr float kFrame = 1.0f / 60.0f;

class PanelTransitionTest : public ::testing::Test {
protected:
    PanelTransitionTest() { engine::ResetAllForTests(); }
    ~PanelTransitionTest() override { engine::ResetAllForTests(); }

    // A dimmed panel holding a card and a button, hidden, as the builders make them.
    void Build(Vector2 slide) {
        auto* canvas = kit.Canvas("Canvas");
        panel = kit.Panel("Panel", canvas->transform(), {0, 0, 0, 0.8f});
        transition = panel->GetComponent<scenes::PanelTransition>();
        transition->slide = slide;
        card = kit.Box("Card", panel->transform(), {0.5f, 0.5f}, {0.5f, 0.5f}, {10, 20}, {300, 200},
                       {0.2f, 0.3f, 0.4f, 1});
        button = kit.Button("Button", panel->transform(), "Go", {0.5f, 0.5f}, {0, -150}, {200, 80})
                     ->GetComponent<engine::RectTransform>();
    }
    Vector2 CardAt() const { return card->GetComponent<engine::RectTransform>()->anchoredPosition; }

    engine::Engine engine{engine::EngineOptions{nullptr, 3}};
    scenes::UiKit kit;
    GameObject* panel = nullptr;
    scenes::PanelTransition* transition = nullptr;
    engine::Image* card = nullptr;
    engine::RectTransform* button = nullptr;
};

TEST_F(PanelTransitionTest, FadesAndSlidesInUnscaledTimeAndEndsWhereEverythingWasBuilt) {
    for (float timeScale : {1.0f, 0.0f}) {
        SCOPED_TRACE("time scale " + std::to_string(timeScale));
        Build({240, 0});
        engine::Time::SetTimeScale(timeScale);
        const float backdrop = panel->GetComponent<engine::Image>()->color.a;
        panel->SetActive(true);
        ASSERT_TRUE(transition->running());
        EXPECT_NEAR(CardAt().x, 250, 0.01f) << "the content starts off to the side";
        EXPECT_EQ(panel->GetComponent<engine::RectTransform>()->anchoredPosition.x, 0) << "the backdrop stays";
        EXPECT_LT(card->color.a, 0.1f);
        float lastX = CardAt().x, lastAlpha = card->color.a;
        int frames = 0;
        for (; transition->running() && frames < 100; ++frames) {
            engine.Frame(kFrame);
            EXPECT_LE(CardAt().x, lastX);
            EXPECT_GE(card->color.a, lastAlpha);
            lastX = CardAt().x, lastAlpha = card->color.a;
        }
        EXPECT_LE(frames, static_cast<int>(transition->duration / kFrame) + 2);
        EXPECT_EQ(CardAt().x, 10);
        EXPECT_EQ(CardAt().y, 20);
        EXPECT_EQ(button->anchoredPosition.x, 0);
        EXPECT_EQ(card->color.a, 1);
        EXPECT_EQ(panel->GetComponent<engine::Image>()->color.a, backdrop);
        engine::Time::SetTimeScale(1);
        engine::Destroy(&panel->transform().parent()->gameObject());
        engine.Frame(kFrame);
    }
}

// Hidden halfway, shown again, hidden again: no offset or alpha is left over from an entrance cut short.
TEST_F(PanelTransitionTest, AnEntranceCutShortLeavesNothingBehind) {
    Build({0, -120});
    for (int round = 0; round < 3; ++round) {
        panel->SetActive(true);
        engine.Frame(kFrame);
        panel->SetActive(false);
        EXPECT_EQ(CardAt().y, 20);
        EXPECT_EQ(card->color.a, 1);
    }
}

// An element placed anew while the content slides (the screen turned upright) keeps its new place.
TEST_F(PanelTransitionTest, AnElementPlacedAnewMidSlideKeepsItsNewPlace) {
    Build({240, 0});
    panel->SetActive(true);
    engine.Frame(kFrame);
    card->GetComponent<engine::RectTransform>()->anchoredPosition = {-100, 40};
    for (int i = 0; i < 30; ++i) engine.Frame(kFrame);
    ASSERT_FALSE(transition->running());
    EXPECT_EQ(CardAt().x, -100);
    EXPECT_EQ(CardAt().y, 40);
    EXPECT_EQ(button->anchoredPosition.x, 0);
}

// A tap while the content moves would go down on a button and come up beside it; it is taken by nothing instead,
// and the same tap once the content has arrived clicks.
TEST_F(PanelTransitionTest, ATapWhileTheContentSlidesIsTakenByNothing) {
    Build({240, 0});
    int clicks = 0;
    button->GetComponent<engine::Button>()->onClick.AddListener([&clicks] { ++clicks; });
    auto tap = [&] {
        engine.input().SetPointer(button->screenRect().center());
        engine.input().SetMouseButton(0, true);
        engine.Frame(kFrame);
        engine.input().SetMouseButton(0, false);
        engine.Frame(kFrame);
    };
    panel->SetActive(true);
    engine.Frame(kFrame);
    tap();
    EXPECT_EQ(clicks, 0);
    for (int i = 0; i < 30 && transition->running(); ++i) engine.Frame(kFrame);
    ASSERT_FALSE(transition->running());
    tap();
    EXPECT_EQ(clicks, 1);
}

// A fade only: nothing moves.
TEST_F(PanelTransitionTest, WithoutASlideNothingMoves) {
    Build({0, 0});
    panel->SetActive(true);
    EXPECT_EQ(CardAt().x, 10);
    engine.Frame(kFrame);
    EXPECT_EQ(CardAt().x, 10);
    EXPECT_TRUE(transition->running());
}

}  // namespace
