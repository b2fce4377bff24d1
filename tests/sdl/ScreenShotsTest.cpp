// Every screen of the game in a real window, each of its panels shown in turn: the frame is not blank, every
// rounded button on top shows its face colour inside its left edge, and every coin icon its gold at its middle.
// With DV_SCREENSHOT_DIR set, each frame is also written there as a PNG to look at.
#ifdef DV_HAVE_SCENES
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "WindowFixture.h"
#include "backends/sdl/WindowFrontEnd.h"
#include "engine/io/app/AppServices.h"
#include "engine/io/image/ImageCodec.h"
#include "engine/prefs/MemoryPrefsStore.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"
#include "game/app/FirstScreenScript.h"
#include "packages/ads/AdService.h"
#include "scenes/Scenes.h"
#include "scenes/ui/Palette.h"
#include "scenes/ui/PanelTransition.h"
#include "scenes/ui/UiKit.h"

namespace {

using engine::Color;
using engine::Color32;
using engine::GameObject;

bool Near(Color32 a, Color c, int tolerance) {
    const Color32 b = Color32::From(c);
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}
bool IsAncestor(const GameObject& a, const GameObject& of) {
    for (auto* t = &of.transform(); t; t = t->parent())
        if (&t->gameObject() == &a) return true;
    return false;
}
std::string PathOf(const GameObject* go) {
    std::string p = go->name;
    for (auto* t = go->transform().parent(); t; t = t->parent()) p = t->gameObject().name + "/" + p;
    return p;
}
// On top at `p`: what catches the pointer there is the object itself, inside it or around it.
bool OnTop(const GameObject& go, engine::Vector2 p) {
    auto* top = engine::EventSystem::RaycastTop(p);
    return !top || IsAncestor(top->gameObject(), go) || IsAncestor(go, top->gameObject());
}

// Outside the view of a list it scrolls in.
bool Clipped(const GameObject& go, engine::Vector2 p) {
    for (auto* t = go.transform().parent(); t; t = t->parent())
        if (t->gameObject().GetComponent<engine::ScrollRect>())
            if (auto* rt = t->gameObject().GetComponent<engine::RectTransform>(); rt && !rt->screenRect().Contains(p))
                return true;
    return false;
}

class ScreenShotsTest : public dvtest::WindowFixture {
protected:
    ScreenShotsTest()
        : WindowFixture({.seed = 3, .width = 960, .height = 540, .registerScenes = scenes::RegisterAll}) {}
    void SetUp() override {
        WindowFixture::SetUp();
        if (IsSkipped()) return;
        // no full-screen ad card over the screens
        auto& ads = packages::ads::AdService::Instance();
        for (auto kind :
             {packages::ads::AdKind::Interstitial, packages::ads::AdKind::Rewarded, packages::ads::AdKind::AppOpen})
            ads.SetReady(kind, false);
        if (const char* out = std::getenv("DV_SCREENSHOT_DIR")) saveTo_ = out;
    }

    void Save(const engine::Texture& shot, const std::string& name) {
        if (saveTo_.empty()) return;
        std::string file = name;
        for (char& c : file)
            if (c == '/' || c == ' ') c = '_';
        auto png = engine::ImageCodec::EncodePng(shot);
        std::ofstream(saveTo_ / (file + ".png"), std::ios::binary)
            .write(reinterpret_cast<const char*>(png.bytes.data()), static_cast<std::streamsize>(png.bytes.size()));
    }

    // The window's frame now, checked; `where` names it.
    void Check(const std::string& where) {
        front_->Frame(1.0f / 60.0f);
        auto shot = front_->Screenshot();
        ASSERT_TRUE(shot) << where;
        Save(*shot, where);
        std::set<uint32_t> colours;
        for (auto c : shot->data()) colours.insert(uint32_t(c.r) << 16 | uint32_t(c.g) << 8 | c.b);
        EXPECT_GE(colours.size(), 8u) << where << " looks blank";
        auto at = [&](float x, float y) { return shot->GetPixel32(static_cast<int>(x), static_cast<int>(y)); };
        for (auto* img : engine_->FindObjectsOfType<engine::Image>()) {
            if (!checkFaces_) break;
            if (!img->isActiveAndEnabled() || img->color.a < 1 || !img->sprite) continue;
            const engine::Rect r = img->screenRect();
            if (r.width < 24 || r.height < 24 || r.x < 0 || r.y < 0 || r.xMax() > shot->width() ||
                r.yMax() > shot->height())
                continue;
            if (img->GetComponent<engine::Button>() && img->imageType == engine::ImageType::Sliced) {
                const engine::Vector2 p{r.x + 8, r.center().y};
                if (!OnTop(img->gameObject(), p) || Clipped(img->gameObject(), p)) continue;
                ++buttons_;
                EXPECT_TRUE(Near(at(p.x, p.y), img->color, 16))
                    << where << ": the face of " << img->gameObject().name << " at " << p.x << ", " << p.y;
            } else if (img->gameObject().name == "CoinIcon") {
                if (!OnTop(img->gameObject(), r.center())) continue;
                ++coins_;
                EXPECT_TRUE(Near(at(r.center().x, r.center().y), scenes::Palette::kCoin, 16))
                    << where << ": the coin by the balance";
            }
        }
    }

    void Load(const std::string& scene) {
        ASSERT_TRUE(engine_->LoadSceneNow(scene));
        for (int i = 0; i < 20 && engine_->activeScene().name == scene; ++i) front_->Frame(1.0f / 60.0f);
        if (upright_) {
            // the menu asks for landscape; a phone in split screen or a tall desktop window may not give it
            engine::AppServices::RequestOrientation(engine::Orientation::Portrait);
            for (int i = 0; i < 3; ++i) front_->Frame(1.0f / 60.0f);
        }
        for (auto* t : engine_->FindObjectsOfType<scenes::PanelTransition>(true)) t->duration = 0;
    }
    std::vector<engine::Ref<GameObject>> Panels() {
        std::vector<engine::Ref<GameObject>> out;
        for (auto* t : engine_->FindObjectsOfType<scenes::PanelTransition>(true)) out.emplace_back(&t->gameObject());
        return out;
    }
    void Walk(const std::string& scene) {
        Load(scene);
        Check(scene);
        const size_t count = Panels().size();
        for (size_t k = 0; k < count; ++k) {
            // a frame with a panel up may lead on to another scene: the scene comes back for the next panel
            auto panels = Panels();
            if (engine_->activeScene().name != scene || panels.size() != count) {
                Load(scene);
                panels = Panels();
            }
            ASSERT_EQ(panels.size(), count) << scene;
            GameObject* panel = panels[k].get();
            std::vector<engine::Ref<GameObject>> shown;
            for (auto* p = &panel->transform(); p; p = p->parent())
                if (!p->gameObject().activeSelf()) shown.emplace_back(&p->gameObject());
            for (auto it = shown.rbegin(); it != shown.rend(); ++it) (*it)->SetActive(true);
            Check(scene + " " + PathOf(panel));
            for (auto& g : shown)
                if (g) g->SetActive(false);
        }
    }

    bool upright_ = false;  // kept upright whatever orientation a scene asks for
    std::filesystem::path saveTo_;
    int buttons_ = 0, coins_ = 0;
    bool checkFaces_ = true;
};

TEST_F(ScreenShotsTest, EveryScreenAndPanelShowsItsButtonsAndCoins) {
    for (const char* scene : {"Start", "SplashScreen", "MainMenu", "Loading", "JigsawPuzzle"}) {
        SCOPED_TRACE(scene);
        Walk(scene);
    }
    // the walk saw the screens it is about
    EXPECT_GT(buttons_, 60);
    EXPECT_GT(coins_, 5);
}

// The same screens on a window held upright, as a phone is.
class UprightScreenShotsTest : public ScreenShotsTest {
protected:
    UprightScreenShotsTest() { setup_.width = 540, setup_.height = 960, upright_ = true; }
};

TEST_F(UprightScreenShotsTest, EveryMenuScreenAndPanelShowsItsButtonsAndCoins) {
    for (const char* scene : {"Start", "SplashScreen", "MainMenu", "Loading"}) {
        SCOPED_TRACE(scene);
        Walk(scene);
        auto shot = front_->Screenshot();
        ASSERT_TRUE(shot);
        EXPECT_GT(shot->height(), shot->width()) << "the window did not stay upright";
    }
    EXPECT_GT(buttons_, 40);
    EXPECT_GT(coins_, 3);
}

// The story's screens, each panel shown in turn, are not blank.
TEST_F(ScreenShotsTest, TheStoryScreensAreNotBlank) {
    checkFaces_ = false;
    Walk("MainScene");
}

// How many of a picture's sample points the window shows as the picture has them: `expected` gives the colour a
// point should have, or nothing where the point says nothing (under another element, half transparent).
struct Agreement {
    int checked = 0, agreed = 0;
    float share() const { return checked ? static_cast<float>(agreed) / static_cast<float>(checked) : 0; }
};
template <typename F>
Agreement Compare(const engine::Texture& shot, engine::Rect area, F expected) {
    Agreement a;
    for (int j = 0; j < 24; ++j)
        for (int i = 0; i < 48; ++i) {
            const engine::Vector2 p{area.x + (static_cast<float>(i) + 0.5f) * area.width / 48,
                                    area.y + (static_cast<float>(j) + 0.5f) * area.height / 24};
            if (p.x < 0 || p.y < 0 || p.x >= static_cast<float>(shot.width()) ||
                p.y >= static_cast<float>(shot.height()))
                continue;
            const std::optional<Color> want = expected(p);
            if (!want) continue;
            ++a.checked;
            // the window's sampling of a scaled picture differs a little from one bilinear look-up
            if (Near(shot.GetPixel32(static_cast<int>(p.x), static_cast<int>(p.y)), *want, 40)) ++a.agreed;
        }
    return a;
}
// The colour of `image`'s sprite at screen point `p`.
Color SpriteAt(const engine::Image& image, engine::Vector2 p) {
    const engine::Rect r = image.screenRect();
    return image.sprite->texture->GetPixelBilinear((p.x - r.x) / r.width, (p.y - r.y) / r.height);
}
float Luma(Color32 c) {
    return (0.2126f * c.r + 0.7152f * c.g + 0.0722f * c.b) / 255.0f;
}
// Pixels of `r` in the shot near `c`.
int PixelsNear(const engine::Texture& shot, engine::Rect r, Color c) {
    int n = 0;
    for (int y = static_cast<int>(r.y); y < static_cast<int>(r.yMax()); ++y)
        for (int x = static_cast<int>(r.x); x < static_cast<int>(r.xMax()); ++x)
            if (Near(shot.GetPixel32(x, y), c, 40)) ++n;
    return n;
}

// The start screen once its logo has filled: the home's picture covers the window, the logo shows its letters
// over it at the top, clear of the banner's strip and of the prompt, and the prompt reads on its dark pill.
TEST_F(ScreenShotsTest, TheStartScreenShowsTheHomeAndTheLogoApart) {
    Load("Start");
    auto* script = engine_->FindObjectOfType<game::FirstScreenScript>();
    ASSERT_TRUE(script);
    for (int i = 0; i < 200 && !script->imageComplete; ++i) front_->Frame(1.0f / 60.0f);
    ASSERT_TRUE(script->imageComplete) << "the logo never filled";
    front_->Frame(1.0f / 60.0f);
    auto shot = front_->Screenshot();
    ASSERT_TRUE(shot);
    Save(*shot, "Start filled");

    auto image = [](const char* path) {
        auto* go = GameObject::Find(path);
        return go ? go->GetComponent<engine::Image>() : nullptr;
    };
    auto* art = image("Canvas/LeftAnimSet/StartArt");
    auto* logo = image("Canvas/GameLogo");
    auto* pill = image("Canvas/TapToContinue/Prompt");
    auto* hand = image("Canvas/TapHand");
    ASSERT_TRUE(art && art->sprite && logo && logo->sprite && pill && hand);
    const engine::Rect window{0, 0, static_cast<float>(shot->width()), static_cast<float>(shot->height())};
    const engine::Rect artRect = art->screenRect(), logoRect = logo->screenRect(), pillRect = pill->screenRect();
    EXPECT_TRUE(artRect.x <= 0.5f && artRect.y <= 0.5f && artRect.xMax() >= window.width - 0.5f &&
                artRect.yMax() >= window.height - 0.5f)
        << "the art leaves a band of the window bare";

    // the art wherever nothing lies over it
    auto covered = [&](engine::Vector2 p) {
        return logoRect.Contains(p) || pillRect.Contains(p) || hand->screenRect().Contains(p);
    };
    const Agreement shown = Compare(*shot, window, [&](engine::Vector2 p) -> std::optional<Color> {
        if (covered(p)) return std::nullopt;
        return SpriteAt(*art, p);
    });
    EXPECT_GT(shown.checked, 600);
    EXPECT_GE(shown.share(), 0.9f) << "the window does not show the home's picture";

    // the logo's letters where the logo is solid, the art through it where it is clear
    Agreement letters, through;
    letters = Compare(*shot, logoRect, [&](engine::Vector2 p) -> std::optional<Color> {
        const Color c = SpriteAt(*logo, p);
        return c.a > 0.98f ? std::optional<Color>(c) : std::nullopt;
    });
    through = Compare(*shot, logoRect, [&](engine::Vector2 p) -> std::optional<Color> {
        return SpriteAt(*logo, p).a < 0.02f ? std::optional<Color>(SpriteAt(*art, p)) : std::nullopt;
    });
    EXPECT_GT(letters.checked, 100);
    EXPECT_GE(letters.share(), 0.9f) << "the logo's letters are not drawn";
    EXPECT_GT(through.checked, 100);
    EXPECT_GE(through.share(), 0.9f) << "the logo hides the art with a box";

    const float scale = logoRect.width / 680.0f;
    EXPECT_LE(logoRect.yMax(), window.height - scenes::UiKit::kBannerReserve * scale + 0.5f)
        << "the logo reaches into the banner's strip";
    EXPECT_GE(logoRect.x, 0);
    EXPECT_LE(logoRect.xMax(), window.width);
    EXPECT_GT(logoRect.y, pillRect.yMax()) << "the logo and the prompt overlap";

    // the prompt: light letters on the dark pill
    const engine::Vector2 plain{pillRect.xMax() - 20 * scale, pillRect.center().y};
    EXPECT_LT(Luma(shot->GetPixel32(static_cast<int>(plain.x), static_cast<int>(plain.y))), 0.2f);
    auto* label = GameObject::Find("Canvas/TapToContinue/Prompt/Label");
    ASSERT_TRUE(label);
    const engine::Rect labelRect = label->GetComponent<engine::RectTransform>()->screenRect();
    EXPECT_GT(PixelsNear(*shot, labelRect, scenes::Palette::kPaper), 200) << "no prompt text on the pill";
}

// The puzzle grid with every level open: each tile shows its level's thumbnail, in the picture's own shape.
TEST_F(ScreenShotsTest, ThePuzzleGridShowsEachLevelsPicture) {
    engine::PlayerPrefs::SetInt("LevelCompletedPuzzle", 19);
    engine::PlayerPrefs::SetString("Mode", "Puzzle");
    Load("MainMenu");
    auto* canvas = GameObject::Find("Canvas");
    auto* panel = canvas ? canvas->transform().Find("LevelSelection") : nullptr;
    ASSERT_TRUE(panel);
    panel->gameObject().SetActive(true);
    for (int i = 0; i < 3; ++i) front_->Frame(1.0f / 60.0f);
    auto shot = front_->Screenshot();
    ASSERT_TRUE(shot);
    Save(*shot, "MainMenu puzzle levels");
    int tiles = 0;
    for (int level = 1; level <= 20; ++level) {
        SCOPED_TRACE(level);
        auto* go = panel->Find("PuzzleLevels/Level" + std::to_string(level) + "/Picture");
        ASSERT_TRUE(go && go->gameObject().activeInHierarchy());
        auto* picture = go->gameObject().GetComponent<engine::Image>();
        ASSERT_TRUE(picture->sprite);
        // where the picture is drawn: its box, narrowed to the picture's shape
        engine::Rect r = picture->screenRect();
        const float aspect = picture->sprite->rect.width / picture->sprite->rect.height;
        const float w = std::min(r.width, r.height * aspect), h = w / aspect;
        r = {r.center().x - w / 2, r.center().y - h / 2, w, h};
        const auto& texture = *picture->sprite->texture;
        const Agreement a = Compare(*shot, r, [&](engine::Vector2 p) -> std::optional<Color> {
            return texture.GetPixelBilinear((p.x - r.x) / r.width, (p.y - r.y) / r.height);
        });
        EXPECT_GT(a.checked, 500);
        EXPECT_GE(a.share(), 0.85f) << "the tile does not show its picture";
        ++tiles;
    }
    EXPECT_EQ(tiles, 20);
}

// A store that keeps every write for the run but can save none, as on a full disk.
class UnsavableStore : public engine::MemoryPrefsStore {
public:
    std::string saveProblem() const override { return "the disk is full"; }
};

class SaveNoticeShotTest : public ScreenShotsTest {
protected:
    void SetUp() override {
        prefs_ = std::make_unique<UnsavableStore>();
        ScreenShotsTest::SetUp();
    }
};

// The notice that progress cannot be saved, in the window over the menu and over a puzzle: its red strip below
// the banner's, its light letters on it, and nothing of the screen drawn over it.
TEST_F(SaveNoticeShotTest, TheNoticeIsDrawnAndReadsOverTheScreens) {
    for (const char* scene : {"MainMenu", "JigsawPuzzle"}) {
        SCOPED_TRACE(scene);
        Load(scene);
        front_->Frame(1.0f / 60.0f);
        auto shot = front_->Screenshot();
        ASSERT_TRUE(shot);
        Save(*shot, std::string(scene) + " save notice");
        auto* panel = GameObject::Find("SaveNoticeCanvas/SaveNotice");
        auto* label = GameObject::Find("SaveNoticeCanvas/SaveNotice/Label");
        ASSERT_TRUE(panel && label);
        ASSERT_TRUE(panel->activeInHierarchy()) << "the notice is not shown";
        EXPECT_EQ(label->GetComponent<engine::Text>()->text, "Progress cannot be saved: the disk is full.");
        const engine::Rect strip = panel->GetComponent<engine::RectTransform>()->screenRect();
        const engine::Rect text = label->GetComponent<engine::RectTransform>()->screenRect();
        const float scale = std::sqrt(static_cast<float>(shot->width()) / scenes::UiKit::kReference.x *
                                      static_cast<float>(shot->height()) / scenes::UiKit::kReference.y);
        EXPECT_LE(strip.yMax(), static_cast<float>(shot->height()) - scenes::UiKit::kBannerReserve * scale + 0.5f)
            << "the notice lies in the banner's strip";
        EXPECT_GE(strip.y, 0);
        // the strip's red at its two ends, where no letter is
        const Color red{0.55f, 0.08f, 0.08f, 1};
        for (float x : {strip.x + 6, strip.xMax() - 6})
            EXPECT_TRUE(Near(shot->GetPixel32(static_cast<int>(x), static_cast<int>(strip.center().y)), red, 24))
                << "the strip at x " << x;
        // letters: light pixels across the middle of the strip, none outside the text's box
        const int letters = PixelsNear(*shot, text, scenes::Palette::kPaper);
        EXPECT_GT(letters, 300) << "no readable text on the notice";
        int leftmost = shot->width(), rightmost = 0;
        for (int y = static_cast<int>(text.y); y < static_cast<int>(text.yMax()); ++y)
            for (int x = static_cast<int>(text.x); x < static_cast<int>(text.xMax()); ++x)
                if (Near(shot->GetPixel32(x, y), scenes::Palette::kPaper, 40)) {
                    leftmost = std::min(leftmost, x);
                    rightmost = std::max(rightmost, x);
                }
        // a whole line of text, not a stray mark: it spans a good part of the strip
        EXPECT_GT(rightmost - leftmost, static_cast<int>(strip.width * 0.3f));
    }
}

}  // namespace
#endif
