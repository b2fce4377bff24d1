// Every screen of every scene, each of its panels shown in turn, at several screen shapes: each text run reads
// against what is drawn under it, and nothing the player must press or read lies under an ad placeholder.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/TestResets.h"
#include "engine/graphics/Camera.h"
#include "engine/graphics/Sprite.h"
#include "engine/io/app/AppData.h"
#include "engine/prefs/MemoryPrefsStore.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/scene/Engine.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiPainter.h"
#include "game/app/SaveProblemNotice.h"
#include "packages/ads/AdLayout.h"
#include "packages/ads/AdService.h"
#include "scenes/Scenes.h"
#include "scenes/ui/PanelTransition.h"

namespace looktest {
namespace {

using engine::Color;
using engine::GameObject;
using engine::Rect;
using engine::UiCommand;
using engine::UiDrawList;
using packages::ads::AdLayout;
using packages::ads::AdService;

// WCAG's relative luminance and contrast ratio.
float Channel(float c) {
    return c <= 0.03928f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f);
}
float Luminance(Color c) {
    return 0.2126f * Channel(c.r) + 0.7152f * Channel(c.g) + 0.0722f * Channel(c.b);
}
float Contrast(Color a, Color b) {
    const float la = Luminance(a), lb = Luminance(b);
    return (std::max(la, lb) + 0.05f) / (std::min(la, lb) + 0.05f);
}
Color Over(Color top, Color under) {
    const float a = std::clamp(top.a, 0.0f, 1.0f);
    return {top.r * a + under.r * (1 - a), top.g * a + under.g * (1 - a), top.b * a + under.b * (1 - a), 1};
}
bool Overlap(Rect a, Rect b) {
    const float w = std::min(a.xMax(), b.xMax()) - std::max(a.x, b.x);
    const float h = std::min(a.yMax(), b.yMax()) - std::max(a.y, b.y);
    return w > 1 && h > 1;
}
Rect Intersect(Rect a, Rect b) {
    const float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    return {x0, y0, std::max(0.0f, std::min(a.xMax(), b.xMax()) - x0),
            std::max(0.0f, std::min(a.yMax(), b.yMax()) - y0)};
}
std::string PathOf(const GameObject* go) {
    std::string p = go ? go->name : "?";
    for (auto* t = go ? go->transform().parent() : nullptr; t; t = t->parent()) p = t->gameObject().name + "/" + p;
    return p;
}
bool IsAncestor(const GameObject& a, const GameObject& of) {
    for (auto* t = &of.transform(); t; t = t->parent())
        if (&t->gameObject() == &a) return true;
    return false;
}

// The colour the quads drawn before command `upTo` leave at `p`, over `base`.
Color ColourUnder(const UiDrawList& list, size_t upTo, engine::Vector2 p, Color base) {
    Color out = base;
    std::optional<Rect> clip;
    for (size_t i = 0; i < upTo; ++i) {
        const UiCommand& c = list.commands[i];
        if (c.type == UiCommand::Clip) clip = c.rect;
        if (c.type == UiCommand::NoClip) clip.reset();
        if (c.type != UiCommand::Quad || !c.rect.Contains(p) || (clip && !clip->Contains(p))) continue;
        Color colour = c.color;
        if (c.sprite && c.sprite->texture) {
            const auto& s = *c.sprite;
            const float u = c.uv.x + (p.x - c.rect.x) / c.rect.width * c.uv.width;
            const float v = c.uv.y + (p.y - c.rect.y) / c.rect.height * c.uv.height;
            const int x = std::clamp(static_cast<int>(s.rect.x + u * s.rect.width), 0, s.texture->width() - 1);
            const int y = std::clamp(static_cast<int>(s.rect.y + v * s.rect.height), 0, s.texture->height() - 1);
            colour = colour * s.texture->GetPixel(x, y);
        }
        out = Over(colour, out);
    }
    return out;
}

struct Shape {
    int w, h;
};

class ScreensLookTest : public ::testing::Test {
protected:
    explicit ScreensLookTest(std::unique_ptr<engine::PrefsStore> prefs = nullptr)
        : engine(engine::EngineOptions{std::move(prefs), 7}) {
        std::string pattern = (std::filesystem::temp_directory_path() / "dv-look-XXXXXX").string();
        dir_ = mkdtemp(pattern.data());
        engine::AppData::SetOverride(dir_);
        engine::ResetAllForTests();
        scenes::RegisterAll(engine);
    }
    ~ScreensLookTest() override {
        engine::ResetAllForTests();
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }

    std::vector<engine::Canvas*> Canvases() {
        std::vector<engine::Canvas*> out;
        for (auto* c : engine.FindObjectsOfType<engine::Canvas>())
            if (!c->transform().parent()) out.push_back(c);
        std::stable_sort(out.begin(), out.end(), [](auto* a, auto* b) { return a->sortingOrder < b->sortingOrder; });
        return out;
    }
    // Whether `go` is on top at the middle of `r`: nothing from another branch (a panel over it) catches the pointer.
    static bool OnTop(const GameObject& go, Rect r) {
        auto* top = engine::EventSystem::RaycastTop(r.center());
        if (!top) return true;
        const GameObject& t = top->gameObject();
        return IsAncestor(t, go) || IsAncestor(go, t);
    }

    // Checks what is on screen now; `where` names the scene, shape and panel in the messages.
    void Check(const std::string& where) {
        const int w = engine.screenWidth, h = engine.screenHeight;
        std::vector<Rect> ads{
            AdLayout::Banner(w, h, packages::ads::BannerPosition::Top, packages::ads::BannerType::Short)};
        const auto screen = AdService::Instance().screen();
        if (screen.rectangleVisible) ads.push_back(AdLayout::MediumRectangle(w, h, screen));
        // Under the interface lies the camera's clear colour; a 3D world may be light or dark anywhere, so over one
        // a text must read against both.
        std::vector<Color> bases{{0, 0, 0, 1}};
        if (auto* cam = engine::Camera::main()) {
            bases = {cam->backgroundColor};
            if (cam->clearFlags == engine::CameraClearFlags::Skybox)
                bases = {{0.92f, 0.92f, 0.9f, 1}, {0.08f, 0.08f, 0.1f, 1}};
        }

        UiDrawList list;
        engine::UiPainter::Paint(Canvases(), list);
        ++states_;
        std::optional<Rect> clip;
        for (size_t i = 0; i < list.commands.size(); ++i) {
            const UiCommand& c = list.commands[i];
            if (c.type == UiCommand::Clip) clip = c.rect;
            if (c.type == UiCommand::NoClip) clip.reset();
            if (c.type != UiCommand::Text) continue;
            const auto& run = list.texts[c.first];
            const auto* text = c.owner ? c.owner->GetComponent<engine::Text>() : nullptr;
            if (!text || text->plainText().find_first_not_of(" ") == std::string::npos) continue;
            if (!OnTop(*c.owner, run.rect)) continue;  // behind a panel: dimmed on purpose, not for reading
            if (clip && !clip->Contains(run.rect.center())) continue;  // scrolled out of its list
            ++texts_;
            float ratio = 1e9f;
            for (const Color& base : bases) {
                const Color under = ColourUnder(list, i, run.rect.center(), base);
                ratio = std::min(ratio, Contrast(Over(run.color, under), under));
            }
            const float needed = run.fontSize * run.scale >= 24 ? 3.0f : 4.5f;
            EXPECT_GE(ratio, needed) << where << ": \"" << text->plainText() << "\" (" << PathOf(c.owner) << ") reads "
                                     << ratio << ":1 against what is under it";
            const Rect seen = clip ? Intersect(run.rect, *clip) : run.rect;
            for (const Rect& ad : ads)
                EXPECT_FALSE(Overlap(seen, ad))
                    << where << ": the text " << PathOf(c.owner) << " lies under an ad placeholder";
        }
        std::vector<std::pair<GameObject*, Rect>> pressable;
        for (auto* b : engine.FindObjectsOfType<engine::Button>()) {
            auto* g = b->GetComponent<engine::Graphic>();
            if (!g || !g->isActiveAndEnabled() || !g->raycastTarget || g->color.a <= 0) continue;
            Rect r = g->screenRect();
            // what a list shows of it
            for (auto* t = b->transform().parent(); t; t = t->parent())
                if (t->gameObject().GetComponent<engine::ScrollRect>())
                    if (auto* rt = t->gameObject().GetComponent<engine::RectTransform>())
                        r = Intersect(r, rt->screenRect());
            if (r.width <= 0 || r.height <= 0 || !OnTop(b->gameObject(), r)) continue;
            // the start screen's whole-screen tap catches the pointer everywhere, as it should
            if (r.width >= w && r.height >= h) continue;
            ++buttons_;
            for (const Rect& ad : ads)
                EXPECT_FALSE(Overlap(r, ad))
                    << where << ": the button " << PathOf(&b->gameObject()) << " lies under an ad placeholder";
            pressable.push_back({&b->gameObject(), r});
        }
        if (!checkFit_) return;
        // the balance is read, so it takes its room as a button does
        for (auto* t : engine.FindObjectsOfType<engine::Text>())
            if (t->gameObject().name == "CashText" && t->isActiveAndEnabled())
                if (auto* pill = t->transform().parent())
                    if (auto* rt = pill->gameObject().GetComponent<engine::RectTransform>();
                        rt && OnTop(pill->gameObject(), rt->screenRect()))
                        pressable.push_back({&pill->gameObject(), rt->screenRect()});
        const Rect screenRect{0, 0, static_cast<float>(w), static_cast<float>(h)};
        for (size_t i = 0; i < pressable.size(); ++i) {
            const auto& [b, r] = pressable[i];
            const Rect in = Intersect(r, screenRect);
            EXPECT_TRUE(in.width >= r.width - 1 && in.height >= r.height - 1)
                << where << ": " << PathOf(b) << " runs off the screen";
            for (size_t k = i + 1; k < pressable.size(); ++k) {
                const auto& [other, o] = pressable[k];
                // a lock over its level's tile is one control
                if (IsAncestor(*b, *other) || IsAncestor(*other, *b)) continue;
                EXPECT_FALSE(Overlap(r, o)) << where << ": " << PathOf(b) << " and " << PathOf(other) << " overlap";
            }
        }
    }

    // The scene as it loads, then each of its panels shown on its own.
    void Walk(const std::string& scene, Shape shape) {
        engine.screenWidth = shape.w;
        engine.screenHeight = shape.h;
        ASSERT_TRUE(engine.LoadSceneNow(scene)) << scene;
        engine.Frames(20, 1.0f / 60.0f);  // past the first panel's fade
        const std::string at = scene + " at " + std::to_string(shape.w) + "x" + std::to_string(shape.h);
        for (auto* t : engine.FindObjectsOfType<scenes::PanelTransition>(true)) t->duration = 0;
        Check(at);
        for (auto* t : engine.FindObjectsOfType<scenes::PanelTransition>(true)) {
            GameObject& panel = t->gameObject();
            // show the panel and the panels it sits in, then put them back as they were
            std::vector<GameObject*> shown;
            for (auto* p = &panel.transform(); p; p = p->parent())
                if (!p->gameObject().activeSelf()) shown.push_back(&p->gameObject());
            for (auto it = shown.rbegin(); it != shown.rend(); ++it) (*it)->SetActive(true);
            Check(at + ", " + PathOf(&panel) + " shown");
            for (auto* g : shown) g->SetActive(false);
            ++panels_;
        }
    }

    engine::Engine engine;
    std::filesystem::path dir_;
    int states_ = 0, texts_ = 0, buttons_ = 0, panels_ = 0;
    // also check that every pressable element lies whole on the screen and none lies over another
    bool checkFit_ = false;
};

const Shape kShapes[] = {{1280, 720}, {1024, 768}, {2400, 1080}, {1920, 1080}};

TEST_F(ScreensLookTest, EveryPanelOfEveryScreenReadsAndKeepsClearOfTheAds) {
    for (const char* scene : {"Start", "SplashScreen", "MainMenu", "Loading", "JigsawPuzzle", "MainScene"})
        for (const Shape& shape : kShapes) {
            SCOPED_TRACE(std::string(scene) + " " + std::to_string(shape.w) + "x" + std::to_string(shape.h));
            Walk(scene, shape);
        }
    // the walk saw the screens it is about
    std::cout << states_ << " states, " << texts_ << " text runs, " << buttons_ << " buttons checked\n";
    EXPECT_GT(panels_, 100);
    EXPECT_GT(texts_, 500);
    EXPECT_GT(buttons_, 200);
}

// The puzzle is also played on a phone held upright.
TEST_F(ScreensLookTest, ThePuzzleScreenReadsAndKeepsClearOfTheAdsUpright) {
    Walk("JigsawPuzzle", {720, 1280});
    Walk("JigsawPuzzle", {1080, 2400});
    EXPECT_GT(texts_, 20);
}

// The menus on a phone held upright: every screen and panel reads, keeps clear of the ads, and fits.
// The menus on a phone held upright: every screen and panel reads, keeps clear of the ads, and fits (each
// pressable element and the balance lie whole on the screen and apart), the level grids of both modes too.
TEST_F(ScreensLookTest, TheMenusReadFitAndKeepClearOfTheAdsUpright) {
    checkFit_ = true;
    for (const char* mode : {"Story", "Puzzle"})
        for (const char* scene : {"Start", "SplashScreen", "MainMenu", "Loading"})
            for (const Shape& shape : {Shape{720, 1280}, Shape{1080, 2400}}) {
                SCOPED_TRACE(std::string(mode) + " " + scene + " " + std::to_string(shape.w) + "x" +
                             std::to_string(shape.h));
                engine::PlayerPrefs::SetString("Mode", mode);
                Walk(scene, shape);
            }
    EXPECT_GT(buttons_, 200);
}

// ... and on the wide screens the menus were laid out for first.
TEST_F(ScreensLookTest, TheMenusFitAWideScreen) {
    checkFit_ = true;
    for (const char* mode : {"Story", "Puzzle"})
        for (const Shape& shape : kShapes) {
            engine::PlayerPrefs::SetString("Mode", mode);
            Walk("MainMenu", shape);
        }
    EXPECT_GT(buttons_, 300);
}

// A store that keeps every write for the run but can save none, as on a full disk.
class UnsavableStore : public engine::MemoryPrefsStore {
public:
    std::string saveProblem() const override { return "the disk is full"; }
};

class SaveNoticeLookTest : public ScreensLookTest {
protected:
    SaveNoticeLookTest() : ScreensLookTest(std::make_unique<UnsavableStore>()) {}

    // The notice as drawn now: its text reads against the red under it, nothing is drawn over it, it lies on
    // screen and clear of the ads. It floats over screens whose own panels catch the pointer, so the walk's
    // contrast check, which reads only what is on top, would pass it by.
    void CheckNotice(const std::string& where) {
        const int w = engine.screenWidth, h = engine.screenHeight;
        const Rect banner =
            AdLayout::Banner(w, h, packages::ads::BannerPosition::Top, packages::ads::BannerType::Short);
        UiDrawList list;
        engine::UiPainter::Paint(Canvases(), list);
        std::optional<size_t> at;
        for (size_t i = 0; i < list.commands.size(); ++i) {
            const UiCommand& c = list.commands[i];
            if (c.type == UiCommand::Text && c.owner && PathOf(c.owner) == "SaveNoticeCanvas/SaveNotice/Label") at = i;
        }
        ASSERT_TRUE(at) << where << ": the notice is not drawn";
        const auto& run = list.texts[list.commands[*at].first];
        EXPECT_EQ(run.text, game::SaveProblemNotice::NoticeText("the disk is full")) << where;
        const Rect screen{0, 0, static_cast<float>(w), static_cast<float>(h)};
        EXPECT_EQ(Intersect(run.rect, screen).width, run.rect.width) << where << ": the notice runs off the screen";
        EXPECT_EQ(Intersect(run.rect, screen).height, run.rect.height) << where;
        EXPECT_FALSE(Overlap(run.rect, banner)) << where << ": the notice lies under the banner";
        const Color under = ColourUnder(list, *at, run.rect.center(), {1, 1, 1, 1});
        EXPECT_GE(Contrast(Over(run.color, under), under), 4.5f) << where;
        for (size_t i = *at + 1; i < list.commands.size(); ++i) {
            const UiCommand& c = list.commands[i];
            if (c.type == UiCommand::Quad || c.type == UiCommand::Text) {
                EXPECT_FALSE(Overlap(c.rect, run.rect)) << where << ": " << PathOf(c.owner) << " covers the notice";
            }
        }
    }
};

TEST_F(SaveNoticeLookTest, TheNoticeThatProgressCannotBeSavedReadsOnEveryScreen) {
    std::vector<Shape> shapes(std::begin(kShapes), std::end(kShapes));
    shapes.push_back({720, 1280});
    for (const char* scene : {"Start", "SplashScreen", "MainMenu", "Loading", "JigsawPuzzle", "MainScene"})
        for (const Shape& shape : shapes) {
            const std::string where =
                std::string(scene) + " at " + std::to_string(shape.w) + "x" + std::to_string(shape.h);
            engine.screenWidth = shape.w;
            engine.screenHeight = shape.h;
            ASSERT_TRUE(engine.LoadSceneNow(scene)) << scene;
            engine.Frames(3, 1.0f / 60.0f);
            CheckNotice(where);
        }
}

// The measure itself: the pairs it must tell apart.
TEST(ContrastMeasure, MatchesTheKnownPairs) {
    struct Case {
        Color a, b;
        float ratio;
    };
    for (const Case& c : {Case{{0, 0, 0, 1}, {1, 1, 1, 1}, 21.0f}, Case{{1, 1, 1, 1}, {1, 1, 1, 1}, 1.0f},
                          Case{{0.4627f, 0.4627f, 0.4627f, 1}, {1, 1, 1, 1}, 4.54f}})
        EXPECT_NEAR(Contrast(c.a, c.b), c.ratio, 0.02f);
    // white text at half alpha on black blends to mid grey
    EXPECT_NEAR(Over({1, 1, 1, 0.5f}, {0, 0, 0, 1}).r, 0.5f, 1e-6f);
}

}  // namespace
}  // namespace looktest
