// The game's own scenes in the real window: from the start screen to the main menu with clicks that go through
// SDL's event queue, the app-open ad closed on its card.
#ifdef DV_HAVE_SCENES
#include <SDL.h>
#include <gtest/gtest.h>

#include <set>

#include "WindowFixture.h"
#include "backends/sdl/AdCard.h"
#include "backends/sdl/WindowFrontEnd.h"
#include "engine/graphics/Camera.h"
#include "engine/io/app/AppServices.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/puzzle/bot/PuzzleBot.h"
#include "game/puzzle/engine/PuzzleController.h"
#include "game/puzzle/engine/PuzzlePieceGroup.h"
#include "game/puzzle/game/CameraController.h"
#include "game/puzzle/game/GameController.h"
#include "game/puzzle/game/GameManagerPuzzle.h"
#include "game/story/GameManager.h"
#include "packages/ads/AdService.h"
#include "scenes/Scenes.h"
#include "scenes/ui/PanelTransition.h"

namespace {

using engine::Vector2;

// The game from its first scene; it writes its files (analytics, reminders) into the test's data folder.
class FlowTest : public dvtest::WindowFixture {
protected:
    FlowTest() : WindowFixture({.seed = 7, .loadFirstScene = true, .registerScenes = scenes::RegisterAll}) {}

    // A mouse event at engine screen pixels into SDL's queue.
    void Mouse(Uint32 type, Vector2 p) {
        auto& w = front_->window();
        int x = static_cast<int>(p.x * w.windowWidth() / engine_->screenWidth);
        int y = static_cast<int>((engine_->screenHeight - p.y) * w.windowHeight() / engine_->screenHeight);
        SDL_Event ev{};
        ev.type = type;
        if (type == SDL_MOUSEMOTION) {
            ev.motion.windowID = SDL_GetWindowID(w.handle());
            ev.motion.x = x;
            ev.motion.y = y;
        } else {
            ev.button.windowID = SDL_GetWindowID(w.handle());
            ev.button.button = SDL_BUTTON_LEFT;
            ev.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
            ev.button.x = x;
            ev.button.y = y;
        }
        SDL_PushEvent(&ev);
    }
    void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i) front_->Frame(1.0f / 60.0f);
    }
    // A press and a release at engine screen pixels, through SDL's queue, one frame each.
    void Click(Vector2 p) {
        Mouse(SDL_MOUSEMOTION, p);
        for (Uint32 type : {SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP}) {
            Mouse(type, p);
            Step();
        }
    }
    // Closes whatever ad card is up, as a player would; true when there was one.
    bool CloseAd() {
        auto& card = front_->adCard();
        if (!card.blocking()) return false;
        if (card.closeAvailable())
            Click(card.closeButton().center());
        else if (card.skipAvailable())
            Click(card.skipButton().center());
        Step();
        return true;
    }
    // Runs frames (closing ads) until `done`, at most `seconds` of frames.
    template <typename F>
    bool Until(F done, float seconds) {
        for (int i = 0; i < static_cast<int>(seconds * 60) && !done(); ++i)
            if (!CloseAd()) Step();
        return done();
    }
    // Clicks the active UI object at `path` at the middle of its rectangle, once it is there and has stopped
    // moving, as a person waits for a screen that slides in.
    bool ClickPath(const std::string& path) {
        engine::GameObject* go = nullptr;
        auto settled = [&] {
            for (auto* t : engine_->FindObjectsOfType<scenes::PanelTransition>())
                if (t->running()) return false;
            return true;
        };
        if (!Until(
                [&] {
                    return (go = engine::GameObject::Find(path)) != nullptr && go->activeInHierarchy() && settled();
                },
                10))
            return false;
        auto* rt = go->GetComponent<engine::RectTransform>();
        if (!rt) return false;
        Click(rt->screenRect().center());
        Step(10);
        return true;
    }
    bool ToMainMenu() {
        bool tapped = false;
        return Until(
            [&] {
                if (auto* tap = Label("Tap to continue"); tap && !tapped && !front_->adCard().blocking()) {
                    Click(tap->screenRect().center());
                    tapped = true;
                }
                return engine_->activeScene().name == "MainMenu";
            },
            60);
    }
    static size_t Colours(const engine::Texture& t) {
        std::set<uint32_t> colours;
        for (auto c : t.data()) colours.insert(uint32_t(c.r) << 16 | uint32_t(c.g) << 8 | c.b);
        return colours.size();
    }
    // The active label showing `text`, or null.
    engine::Text* Label(const std::string& text) {
        for (auto* t : engine_->FindObjectsOfType<engine::Text>())
            if (t->plainText() == text) return t;
        return nullptr;
    }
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

TEST_F(FlowTest, PuzzleLevelZeroIsReachedShownAndPlayedWithTheMouseThroughSdl) {
    ASSERT_TRUE(ToMainMenu()) << "stuck in " << engine_->activeScene().name;
    for (const char* path : {"Canvas/MainMenu/PlayButton", "Canvas/CharacterCustomizePanel/PlayButton",
                             "Canvas/ModeSelection/PuzzleButton", "Canvas/LevelSelection/PuzzleLevels/Level1"})
        ASSERT_TRUE(ClickPath(path)) << "no " << path << " in " << engine_->activeScene().name;
    ASSERT_TRUE(Until([&] { return engine_->activeScene().name == "JigsawPuzzle"; }, 30))
        << "stuck in " << engine_->activeScene().name;
    game::PuzzleController* puzzle = nullptr;
    ASSERT_TRUE(Until([&] { return (puzzle = engine_->FindObjectOfType<game::PuzzleController>()) != nullptr; }, 5));
    Step(90);  // the pieces fly out to their places beside the board

    // the scattered pieces are on screen: a picture's many colours, and a piece's own colour under its middle
    auto shot = front_->Screenshot();
    ASSERT_TRUE(shot);
    EXPECT_GT(Colours(*shot), 200u);
    ASSERT_FALSE(puzzle->movedPieces.empty());
    // The bot plays the level to its win; every move it makes is an SDL mouse event through the window's queue.
    bool held = false;
    game::PuzzleBot bot([&](engine::Vector2 p, bool down) {
        Mouse(SDL_MOUSEMOTION, p);
        if (down != held) Mouse(down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP, p);
        held = down;
    });
    auto status = game::PuzzleBot::Status::Waiting;
    for (int frame = 0; frame < 60 * 300; ++frame) {
        if (CloseAd()) continue;
        status = bot.Tick();
        if (status == game::PuzzleBot::Status::Won || status == game::PuzzleBot::Status::Stuck) break;
        Step();
    }
    ASSERT_EQ(status, game::PuzzleBot::Status::Won) << puzzle->movedPieces.size() << " pieces left";
    EXPECT_TRUE(puzzle->IsAssembled());
    auto* manager = game::GameManagerPuzzle::Instance();
    ASSERT_NE(manager, nullptr);
    EXPECT_TRUE(Until([&] { return manager->winPanel && manager->winPanel->activeInHierarchy(); }, 10))
        << "the win panel comes up";
}

}  // namespace
#endif
