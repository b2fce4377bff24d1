// Scroll views: where the content starts, dragging (also when the press lands on a button of the list), the glide
// after a flick, the scroll bar as a second way to move the list, and the pointer kept to what the view shows.
#include <gtest/gtest.h>

#include <string>

#include "engine/scene/Engine.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Scrollbar.h"

namespace {

using engine::GameObject;
using engine::Rect;
using engine::Vector2;

constexpr float kFrame = 1.0f / 60.0f;

// A 400 x 300 view in the middle of a 1280 x 720 screen over a list of five 400 x 200 buttons (1000 high).
struct ScrollRectTest : ::testing::Test {
    engine::Engine e{engine::EngineOptions{nullptr, 1}};
    engine::ScrollRect* scroll = nullptr;
    engine::RectTransform* content = nullptr;
    std::vector<engine::Button*> buttons;
    std::vector<int> clicks = std::vector<int>(5, 0);
    GameObject* canvas = nullptr;

    void Build(Vector2 contentPivot, Vector2 anchorMin = {0, 1}, Vector2 anchorMax = {1, 1}) {
        engine::Engine::BuildScope scope(e);
        if (canvas) e.DestroyImmediate(canvas);
        buttons.clear();
        canvas = e.CreateObject("Canvas");
        canvas->AddComponent<engine::RectTransform>()->Stretch();
        canvas->AddComponent<engine::Canvas>();
        GameObject* view = e.CreateObject("View", &canvas->transform());
        view->AddComponent<engine::RectTransform>()->sizeDelta = {400, 300};
        view->AddComponent<engine::Image>();
        scroll = view->AddComponent<engine::ScrollRect>();
        GameObject* list = e.CreateObject("Content", &view->transform());
        content = list->AddComponent<engine::RectTransform>();
        content->SetAnchors(anchorMin, anchorMax);
        content->pivot = contentPivot;
        content->sizeDelta = {anchorMin.x == anchorMax.x ? 400.0f : 0.0f, 1000};
        scroll->content = list;
        for (int i = 0; i < 5; ++i) {
            GameObject* item = e.CreateObject("Item" + std::to_string(i), &list->transform());
            auto* rt = item->AddComponent<engine::RectTransform>();
            rt->SetAnchors({0.5f, 1}, {0.5f, 1});
            rt->pivot = {0.5f, 1};
            rt->anchoredPosition = {0, -200.0f * i};
            rt->sizeDelta = {400, 200};
            item->AddComponent<engine::Image>();
            auto* b = item->AddComponent<engine::Button>();
            b->onClick.AddListener([this, i] { ++clicks[i]; });
            buttons.push_back(b);
        }
    }
    Rect ViewRect() { return scroll->GetComponent<engine::RectTransform>()->screenRect(); }
    Rect ContentRect() { return content->screenRect(); }
    void Press(Vector2 p) {
        e.input().SetPointer(p);
        e.input().SetMouseButton(0, true);
        e.Frame(kFrame);
    }
    void MoveTo(Vector2 p) {
        e.input().SetPointer(p);
        e.Frame(kFrame);
    }
    void Release() {
        e.input().SetMouseButton(0, false);
        e.Frame(kFrame);
    }
};

TEST_F(ScrollRectTest, TheListStartsWithItsTopOnTheViewsTopWhateverItsPivotAndAnchors) {
    struct Case {
        const char* what;
        Vector2 pivot, anchorMin, anchorMax;
    } cases[] = {
        {"centred pivot, top anchors", {0.5f, 0.5f}, {0, 1}, {1, 1}},
        {"top pivot, top anchors", {0.5f, 1}, {0, 1}, {1, 1}},
        {"bottom-left pivot, centre anchors", {0, 0}, {0.5f, 0.5f}, {0.5f, 0.5f}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Build(c.pivot, c.anchorMin, c.anchorMax);
        e.Frame(kFrame);
        EXPECT_NEAR(ContentRect().yMax(), ViewRect().yMax(), 0.01f);
        // the first entry is wholly in view, so its label is not clipped
        const Rect first = buttons[0]->GetComponent<engine::RectTransform>()->screenRect();
        EXPECT_GE(first.y, ViewRect().y - 0.01f);
        EXPECT_LE(first.yMax(), ViewRect().yMax() + 0.01f);
        scroll->SetNormalizedPosition({0, 0});
        EXPECT_NEAR(ContentRect().y, ViewRect().y, 0.01f) << "at 0 the list's bottom is on the view's bottom";
    }
}

TEST_F(ScrollRectTest, ADragThatStartsOnAButtonScrollsTheListAndDoesNotClick) {
    Build({0.5f, 1});
    e.Frame(kFrame);
    const float top = ContentRect().yMax();
    Press({640, 400});  // on the first item
    MoveTo({640, 405});
    EXPECT_EQ(ContentRect().yMax(), top) << "a few pixels are still a tap";
    for (int i = 1; i <= 10; ++i) MoveTo({640, 405.0f + 10 * i});
    EXPECT_NEAR(ContentRect().yMax(), top + 105, 0.5f) << "the list follows the pointer from where it was pressed";
    Release();
    EXPECT_EQ(clicks[0], 0);

    // a tap still clicks
    e.input().SetPointer({640, 400});
    scroll->StopMovement();
    scroll->SetNormalizedPosition({0, 1});
    Press({640, 400});
    Release();
    EXPECT_EQ(clicks[0], 1);
}

TEST_F(ScrollRectTest, AFlickGlidesOnSlowingDownAndAnEdgeStopsIt) {
    Build({0.5f, 1});
    e.SetTimeScale(0);  // a paused game's menu scrolls the same
    e.Frame(kFrame);
    Press({640, 300});
    for (int i = 1; i <= 5; ++i) MoveTo({640, 300.0f + 12 * i});
    Release();
    ASSERT_GT(scroll->velocity().y, 500.0f);
    std::vector<float> steps;
    float last = ContentRect().yMax();
    for (int i = 0; i < 20; ++i) {
        e.Frame(kFrame);
        steps.push_back(ContentRect().yMax() - last);
        last = ContentRect().yMax();
    }
    EXPECT_GT(steps.front(), 0) << "the list goes on after the pointer has let go";
    for (size_t i = 1; i < steps.size(); ++i) EXPECT_LE(steps[i], steps[i - 1] + 1e-3f) << "frame " << i;

    // a fast flick down from the top meets the edge at once and stops there
    scroll->SetNormalizedPosition({0, 1});
    e.Frame(kFrame);
    Press({640, 400});
    for (int i = 1; i <= 5; ++i) MoveTo({640, 400.0f - 30 * i});
    Release();
    e.Frames(30, kFrame);
    EXPECT_EQ(scroll->normalizedPosition().y, 1.0f);
    EXPECT_EQ(scroll->velocity().y, 0.0f);
}

TEST_F(ScrollRectTest, APointerHeldStillBeforeLettingGoLeavesNoGlide) {
    Build({0.5f, 1});
    e.Frame(kFrame);
    Press({640, 300});
    for (int i = 1; i <= 5; ++i) MoveTo({640, 300.0f + 12 * i});
    for (int i = 0; i < 20; ++i) MoveTo({640, 360});
    Release();
    const float at = ContentRect().yMax();
    e.Frames(10, kFrame);
    EXPECT_NEAR(ContentRect().yMax(), at, 1.0f);
}

// The view clips what it draws, so the pointer must not reach the list beyond it: an item scrolled over a button
// outside the view would take that button's taps unseen.
TEST_F(ScrollRectTest, TheListBeyondTheViewCatchesNoPointer) {
    Build({0.5f, 1});
    int behindClicks = 0;
    {
        engine::Engine::BuildScope scope(e);
        // a button just above the view (its top at y 510), drawn before it as a panel's buttons are
        GameObject* behind = e.CreateObject("Behind", &canvas->transform());
        behind->transform().SetAsFirstSibling();
        auto* rt = behind->AddComponent<engine::RectTransform>();
        rt->anchoredPosition = {0, 200};
        rt->sizeDelta = {400, 60};
        behind->AddComponent<engine::Image>();
        behind->AddComponent<engine::Button>()->onClick.AddListener([&behindClicks] { ++behindClicks; });
    }
    scroll->SetNormalizedPosition({0, 0});  // the list's end in view: item 3 spans 410..610, past the view's top
    e.Frame(kFrame);
    const Rect item3 = buttons[3]->GetComponent<engine::RectTransform>()->screenRect();
    ASSERT_LT(item3.y, ViewRect().yMax());
    ASSERT_GT(item3.yMax(), ViewRect().yMax() + 60);
    struct Case {
        const char* what;
        Vector2 at;
        std::string hit;  // empty: nothing
    } cases[] = {
        {"item 3 inside the view", {640, 480}, "Item3"},
        {"item 3 over the button, outside the view", {640, 560}, "Behind"},
        {"item 2 outside the view, over nothing", {640, 700}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto* top = engine::EventSystem::RaycastTop(c.at);
        EXPECT_EQ(top ? top->gameObject().name : std::string(), c.hit);
    }
    Press({640, 560});
    Release();
    EXPECT_EQ(behindClicks, 1);
    EXPECT_EQ(clicks[3], 0);
}

TEST_F(ScrollRectTest, AValuePutOnTheScrollBarMovesTheList) {
    Build({0.5f, 1});
    engine::Engine::BuildScope scope(e);
    auto* bar = e.CreateObject("Bar")->AddComponent<engine::Scrollbar>();
    scroll->verticalScrollbar = bar;
    e.Frame(kFrame);
    bar->SetValue(0.0f);
    e.Frame(kFrame);
    EXPECT_NEAR(ContentRect().y, ViewRect().y, 0.01f);
    EXPECT_EQ(scroll->normalizedPosition().y, 0.0f);
}

}  // namespace
