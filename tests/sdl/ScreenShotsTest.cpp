// Every screen of the game in a real window, each of its panels shown in turn: the frame is not blank, every
// rounded button on top shows its face colour inside its left edge, and every coin icon its gold at its middle.
// With DV_SCREENSHOT_DIR set, each frame is also written there as a PNG to look at.
#ifdef DV_HAVE_SCENES
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "XvfbDisplay.h"
#include "backends/sdl/WindowFrontEnd.h"
#include "engine/io/app/AppData.h"
#include "engine/io/app/AppServices.h"
#include "engine/io/image/ImageCodec.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "packages/ads/AdService.h"
#include "scenes/Scenes.h"
#include "scenes/ui/Palette.h"
#include "scenes/ui/PanelTransition.h"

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

class ScreenShotsTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string why;
        if (!dvtest::EnsureDisplay(why)) GTEST_SKIP() << "no X display: " << why;
        std::string pattern = (std::filesystem::temp_directory_path() / "dv-screenshots-XXXXXX").string();
        if (!mkdtemp(pattern.data())) GTEST_SKIP() << "no temporary folder";
        dir_ = pattern;
        engine::AppData::SetOverride(dir_);
        packages::ads::AdService::ResetForTests();
        engine::AppServices::ResetForTests();
        engine_ = std::make_unique<engine::Engine>(engine::EngineOptions{nullptr, 3, false});
        front_ = std::make_unique<backends::sdl::WindowFrontEnd>(*engine_);
        backends::sdl::Options o;
        o.window.width = 960;
        o.window.height = 540;
        o.window.vsync = false;
        o.audio = false;
        o.loadFirstScene = false;
        std::string error;
        if (!front_->Open(o, error)) GTEST_SKIP() << "no window: " << error;
        scenes::RegisterAll(*engine_);
        // no full-screen ad card over the screens
        auto& ads = packages::ads::AdService::Instance();
        for (auto kind :
             {packages::ads::AdKind::Interstitial, packages::ads::AdKind::Rewarded, packages::ads::AdKind::AppOpen})
            ads.SetReady(kind, false);
        if (const char* out = std::getenv("DV_SCREENSHOT_DIR")) saveTo_ = out;
    }
    void TearDown() override {
        front_.reset();
        engine_.reset();
        packages::ads::AdService::ResetForTests();
        engine::AppServices::ResetForTests();
        engine::AppData::ClearOverride();
        std::error_code ec;
        if (!dir_.empty()) std::filesystem::remove_all(dir_, ec);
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

    std::unique_ptr<engine::Engine> engine_;
    std::unique_ptr<backends::sdl::WindowFrontEnd> front_;
    std::filesystem::path dir_, saveTo_;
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

// The story's screens, each panel shown in turn, are not blank.
TEST_F(ScreenShotsTest, TheStoryScreensAreNotBlank) {
    checkFaces_ = false;
    Walk("MainScene");
}

}  // namespace
#endif
