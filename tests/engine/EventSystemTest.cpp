// The UI layer's pointers: every finger presses, drags and clicks on its own, the mouse beside them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/input/Input.h"
#include "engine/scene/Engine.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"

namespace {

using engine::GameObject;
using engine::TouchPhase;
using engine::Vector2;

constexpr float kFrame = 1.0f / 60.0f;

// Buttons A and B, 100 x 100 around (200, 200) and (600, 200), and a slider 200 wide from x = 900 to 1100 at
// y = 500, on a 1280 x 720 screen.
struct EventSystemTest : ::testing::Test {
    engine::Engine e{engine::EngineOptions{nullptr, 1}};
    std::string clicks;  // the buttons' names in the order they clicked
    engine::Button *a = nullptr, *b = nullptr;
    engine::Slider* slider = nullptr;

    // The screen size is set before the canvas that stretches over it. The closing frame runs with
    // no touches set, so the elements have been through one frame before a test presses anything.
    void SetUp() override {
        engine::Engine::BuildScope scope(e);
        e.screenWidth = 1280;
        e.screenHeight = 720;
        GameObject* canvas = e.CreateObject("Canvas");
        canvas->AddComponent<engine::RectTransform>()->Stretch();
        canvas->AddComponent<engine::Canvas>();
        auto element = [&](const char* name, Vector2 at, Vector2 size) {
            GameObject* go = e.CreateObject(name, &canvas->transform());
            auto* rt = go->AddComponent<engine::RectTransform>();
            // Both anchors sit at the canvas origin, so anchoredPosition is given in the same
            // numbers as a touch position: A, 100 wide around x = 200, takes touches from x = 150
            // to 250.
            rt->SetAnchors({0, 0}, {0, 0});
            rt->anchoredPosition = at;
            rt->sizeDelta = size;
            go->AddComponent<engine::Image>();
            return go;
        };
        auto button = [&](const char* name, Vector2 at) {
            auto* bt = element(name, at, {100, 100})->AddComponent<engine::Button>();
            bt->onClick.AddListener([this, name] { clicks += name; });
            return bt;
        };
        a = button("A", {200, 200});
        b = button("B", {600, 200});
        slider = element("Slider", {1000, 500}, {200, 40})->AddComponent<engine::Slider>();
        e.Frame(kFrame);
    }
};

struct Finger {
    int id;
    Vector2 at;
    TouchPhase phase;
};

// kNowhere misses all three elements: x = 400 lies between A, which ends at 250, and B, which
// starts at 550, and y = 600 is beyond the slider, which ends at 520.
constexpr Vector2 kA{200, 200}, kB{600, 200}, kNowhere{400, 600};

// The cases run one after another on a single engine, so a press left over from one would spoil
// the next. Hence the frame without touches after each case and the check that both buttons are
// up.
TEST_F(EventSystemTest, EachFingerClicksOnlyWhatItPressedAndLiftedOver) {
    struct Case {
        const char* what;
        std::vector<std::vector<Finger>> frames;  // the touches of each frame
        std::string clicks;
    };
    // In the first case finger 1 lifts in the third frame and finger 0 in the fourth, which gives
    // "BA" although A was pressed first: the order follows the lifts. Ids 4 and 9 in the second
    // show that ids need not start at 0 or be consecutive. In the last, finger 0 drops out of the
    // list with no Ended phase, and its press has to be released without a click.
    const Case cases[] = {
        {"two fingers, lifted in the other order",
         {{{0, kA, TouchPhase::Began}},
          {{0, kA, TouchPhase::Stationary}, {1, kB, TouchPhase::Began}},
          {{0, kA, TouchPhase::Stationary}, {1, kB, TouchPhase::Ended}},
          {{0, kA, TouchPhase::Ended}}},
         "BA"},
        {"both down and up in the same frames",
         {{{4, kA, TouchPhase::Began}, {9, kB, TouchPhase::Began}},
          {{4, kA, TouchPhase::Ended}, {9, kB, TouchPhase::Ended}}},
         "AB"},
        {"a finger sliding off its button before lifting clicks nothing, the other still does",
         {{{0, kA, TouchPhase::Began}, {1, kB, TouchPhase::Began}},
          {{0, kNowhere, TouchPhase::Moved}, {1, kB, TouchPhase::Stationary}},
          {{0, kNowhere, TouchPhase::Ended}, {1, kB, TouchPhase::Ended}}},
         "B"},
        {"a finger that lands beside a button and lifts on it clicks nothing",
         {{{0, kNowhere, TouchPhase::Began}}, {{0, kA, TouchPhase::Moved}}, {{0, kA, TouchPhase::Ended}}},
         ""},
        {"a second finger lifting on the first finger's button does not click it",
         {{{0, kA, TouchPhase::Began}, {1, kNowhere, TouchPhase::Began}},
          {{0, kA, TouchPhase::Stationary}, {1, kA, TouchPhase::Ended}},
          {{0, kA, TouchPhase::Ended}}},
         "A"},
        {"a canceled touch clicks nothing", {{{0, kA, TouchPhase::Began}}, {{0, kA, TouchPhase::Canceled}}}, ""},
        {"a finger the input stops listing (focus lost) clicks nothing",
         {{{0, kA, TouchPhase::Began}, {1, kB, TouchPhase::Began}}, {{1, kB, TouchPhase::Ended}}, {}},
         "B"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        clicks.clear();
        for (const auto& frame : c.frames) {
            std::vector<engine::Touch> touches;
            for (const Finger& f : frame) touches.push_back({f.id, f.at, {}, 1, f.phase});
            e.input().SetTouches(touches);
            e.Frame(kFrame);
        }
        e.input().SetTouches({});
        e.Frame(kFrame);
        EXPECT_EQ(clicks, c.clicks);
        EXPECT_FALSE(a->pressed());
        EXPECT_FALSE(b->pressed());
    }
}

TEST_F(EventSystemTest, AButtonHeldByTwoFingersStaysPressedUntilTheLastLifts) {
    e.input().SetTouches({{0, kA, {}, 1, TouchPhase::Began}, {1, kA + Vector2{20, 0}, {}, 1, TouchPhase::Began}});
    e.Frame(kFrame);
    // Finger 0 lifts over A and clicks, yet the button must stay down for finger 1. The two lifts
    // come in different frames and both count, hence "AA" at the end.
    e.input().SetTouches({{0, kA, {}, 1, TouchPhase::Ended}, {1, kA, {}, 1, TouchPhase::Stationary}});
    e.Frame(kFrame);
    EXPECT_TRUE(a->pressed());
    e.input().SetTouches({{1, kA, {}, 1, TouchPhase::Ended}});
    e.Frame(kFrame);
    EXPECT_FALSE(a->pressed());
    EXPECT_EQ(clicks, "AA");
}

TEST_F(EventSystemTest, ASliderFollowsOnlyTheFingerThatTookIt) {
    // The value is the finger's share of the 200 wide track from x = 900: (950 - 900) / 200 =
    // 0.25, and 1050 gives 0.75.
    e.input().SetTouches({{0, {950, 500}, {}, 1, TouchPhase::Began}});
    e.Frame(kFrame);
    EXPECT_NEAR(slider->value(), 0.25f, 1e-4f);
    // a tap elsewhere while the slider is held neither moves it nor is lost
    e.input().SetTouches({{0, {1050, 500}, {}, 1, TouchPhase::Moved}, {1, kB, {}, 1, TouchPhase::Began}});
    e.Frame(kFrame);
    EXPECT_NEAR(slider->value(), 0.75f, 1e-4f);
    e.input().SetTouches({{0, {1050, 500}, {}, 1, TouchPhase::Stationary}, {1, kB, {}, 1, TouchPhase::Ended}});
    e.Frame(kFrame);
    EXPECT_NEAR(slider->value(), 0.75f, 1e-4f);
    EXPECT_EQ(clicks, "B");
    // The lifting frame still carries a position, and the slider takes it: (1000 - 900) / 200 =
    // 0.5.
    e.input().SetTouches({{0, {1000, 500}, {}, 1, TouchPhase::Ended}});
    e.Frame(kFrame);
    EXPECT_NEAR(slider->value(), 0.5f, 1e-4f);
}

TEST_F(EventSystemTest, TheMouseIsOnePointerMoreAndStaysOutWhileFingersAreDown) {
    auto mouse = [&](Vector2 at, bool down) {
        e.input().SetPointer(at);
        e.input().SetMouseButton(0, down);
    };
    // a phone's fingers also come as a mouse: the mouse's copy of a finger's press is not a second press
    mouse(kB, true);
    // The mouse is down over B in the very frame the finger lands on A, so if the mouse were
    // followed too, B would be pressed and would click on release.
    e.input().SetTouches({{0, kA, {}, 1, TouchPhase::Began}});
    e.Frame(kFrame);
    EXPECT_FALSE(b->pressed());
    mouse(kB, false);
    e.input().SetTouches({{0, kA, {}, 1, TouchPhase::Ended}});
    e.Frame(kFrame);
    e.input().SetTouches({});
    e.Frame(kFrame);
    EXPECT_EQ(clicks, "A");

    // a mouse press keeps its button through a finger coming and going, and clicks when the mouse lets go
    mouse(kB, true);
    e.Frame(kFrame);
    // clicks still holds the "A" from above. The finger's own press and lift add a second one
    // while B stays held, and the mouse release adds the B, which makes "AAB".
    e.input().SetTouches({{0, kA, {}, 1, TouchPhase::Began}});
    e.Frame(kFrame);
    e.input().SetTouches({{0, kA, {}, 1, TouchPhase::Ended}});
    e.Frame(kFrame);
    EXPECT_TRUE(b->pressed());
    mouse(kB, false);
    e.Frame(kFrame);
    EXPECT_EQ(clicks, "AAB");
    // pressed and let go between two frames is still a click
    mouse(kA, true);
    // No frame runs between the two calls, so the button state alone would look unchanged; the
    // press has to be remembered until the next frame.
    mouse(kA, false);
    e.Frame(kFrame);
    EXPECT_EQ(clicks, "AABA");
}

}  // namespace
