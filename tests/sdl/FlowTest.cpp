// The game's own scenes in the real window: from the start screen to the main menu with clicks that go through
// SDL's event queue, the app-open ad closed on its card.
#ifdef DV_HAVE_SCENES
#include <SDL.h>
#include <gtest/gtest.h>

#include <set>

#include "XvfbDisplay.h"
#include "backends/sdl/AdCard.h"
#include "backends/sdl/WindowFrontEnd.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "packages/ads/AdService.h"
#include "scenes/Scenes.h"

namespace {

using engine::Vector2;

class FlowTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string why;
        if (!dvtest::EnsureDisplay(why)) GTEST_SKIP() << "no X display: " << why;
        packages::ads::AdService::ResetForTests();
        engine_ = std::make_unique<engine::Engine>(engine::EngineOptions{nullptr, 7, false});
        scenes::RegisterAll(*engine_);
        front_ = std::make_unique<backends::sdl::WindowFrontEnd>(*engine_);
        backends::sdl::Options o;
        o.window.vsync = false;
        o.audio = false;
        std::string error;
        if (!front_->Open(o, error)) GTEST_SKIP() << "no window: " << error;
    }
    void TearDown() override {
        front_.reset();
        engine_.reset();
        packages::ads::AdService::ResetForTests();
    }

    // A press and a release at engine screen pixels, through SDL's queue, one frame each.
    void Click(Vector2 p) {
        auto& w = front_->window();
        int x = static_cast<int>(p.x * w.windowWidth() / engine_->screenWidth);
        int y = static_cast<int>((engine_->screenHeight - p.y) * w.windowHeight() / engine_->screenHeight);
        for (Uint32 type : {SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP}) {
            SDL_Event ev{};
            ev.type = type;
            ev.button.windowID = SDL_GetWindowID(w.handle());
            ev.button.button = SDL_BUTTON_LEFT;
            ev.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
            ev.button.x = x;
            ev.button.y = y;
            SDL_PushEvent(&ev);
            front_->Frame(1.0f / 60.0f);
        }
    }
    // The active label showing `text`, or null.
    engine::Text* Label(const std::string& text) {
        for (auto* t : engine_->FindObjectsOfType<engine::Text>())
            if (t->plainText() == text) return t;
        return nullptr;
    }

    std::unique_ptr<engine::Engine> engine_;
    std::unique_ptr<backends::sdl::WindowFrontEnd> front_;
};

TEST_F(FlowTest, TheStartScreenLeadsToTheMainMenuThroughClicksOnTheWindow) {
    bool tapped = false, adClosed = false;
    for (int frame = 0; frame < 60 * 60 && engine_->activeScene().name != "MainMenu"; ++frame) {
        auto& card = front_->adCard();
        if (card.blocking() && card.closeAvailable()) {
            Click(card.closeButton().center());
            adClosed = true;
        } else if (auto* tap = Label("Tap to continue"); tap && !tapped) {
            Click(tap->screenRect().center());
            tapped = true;
        }
        front_->Frame(1.0f / 60.0f);
    }
    ASSERT_EQ(engine_->activeScene().name, "MainMenu");
    EXPECT_TRUE(tapped);
    EXPECT_TRUE(adClosed) << "the app-open ad was shown and closed on its card";

    auto shot = front_->Screenshot();
    ASSERT_TRUE(shot);
    std::set<uint32_t> colours;
    for (auto c : shot->data()) colours.insert(uint32_t(c.r) << 16 | uint32_t(c.g) << 8 | c.b);
    EXPECT_GT(colours.size(), 8u) << "the menu is drawn, not a blank frame";
    // the menu's Play label is drawn on its button: light glyph pixels and the button's own colour
    if (auto* play = Label("Play")) {
        engine::Rect r = play->screenRect();
        std::set<uint32_t> inside;
        for (int y = int(r.y); y < int(r.yMax()); ++y)
            for (int x = int(r.x); x < int(r.xMax()); ++x) {
                auto c = shot->GetPixel32(x, y);
                inside.insert(uint32_t(c.r) << 16 | uint32_t(c.g) << 8 | c.b);
            }
        EXPECT_GT(inside.size(), 3u);
    }
}

}  // namespace
#endif
