// The story bot plays levels in the real window: every finger it puts on the screen goes into SDL's event queue
// as a touch event, and what it sees is the window's own frame.
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "backends/sdl/WindowFrontEnd.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/render/RenderWorld.h"
#include "engine/scene/Engine.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "game/story/GameManager.h"
#include "game/story/bot/StoryBot.h"
#include "packages/ads/AdService.h"
#include "packages/character/OnScreenStick.h"
#include "scenes/Scenes.h"
#include "tests/sdl/WindowFixture.h"

namespace {

using engine::Color32;
using engine::Vector2;

SDL_Keycode ToSdl(engine::KeyCode k) {
    const int i = static_cast<int>(k);
    if (k >= engine::KeyCode::A && k <= engine::KeyCode::Z) return SDLK_a + (i - static_cast<int>(engine::KeyCode::A));
    switch (k) {
        case engine::KeyCode::UpArrow:
            return SDLK_UP;
        case engine::KeyCode::DownArrow:
            return SDLK_DOWN;
        case engine::KeyCode::LeftArrow:
            return SDLK_LEFT;
        case engine::KeyCode::RightArrow:
            return SDLK_RIGHT;
        default:
            return SDLK_UNKNOWN;
    }
}

float Brightness(Color32 c) {
    return (c.r + c.g + c.b) / 3.0f;
}

class StoryWindowTest : public dvtest::WindowFixture {
protected:
    // a small window without shadows: the software renderer of a test display draws it several times faster
    StoryWindowTest()
        : WindowFixture({.seed = 7,
                         .width = 640,
                         .height = 360,
                         .loadFirstScene = true,
                         .quietLog = true,
                         .registerScenes = scenes::RegisterAll}) {}
    void SetUp() override {
        WindowFixture::SetUp();
        if (IsSkipped()) return;
        engine::RenderWorld::Get(*engine_).shadowQuality = engine::ShadowQuality::Off;
        auto& ads = packages::ads::AdService::Instance();
        ads.SetReady(packages::ads::AdKind::Interstitial, false);
        ads.SetReady(packages::ads::AdKind::Rewarded, false);
    }

    // A finger at engine screen pixels (origin bottom left) into SDL's queue, as the touch screen reports it.
    void Finger(Uint32 type, const engine::Touch& t) {
        SDL_Event ev{};
        ev.type = type;
        ev.tfinger.touchId = 1;
        ev.tfinger.fingerId = t.fingerId;
        ev.tfinger.x = t.position.x / static_cast<float>(engine_->screenWidth);
        ev.tfinger.y = 1.0f - t.position.y / static_cast<float>(engine_->screenHeight);
        ev.tfinger.pressure = 1;
        ev.tfinger.timestamp = SDL_GetTicks();
        ev.tfinger.windowID = SDL_GetWindowID(front_->window().handle());
        SDL_PushEvent(&ev);
    }
    void Key(engine::KeyCode k, bool down) {
        SDL_Event ev{};
        ev.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        ev.key.windowID = SDL_GetWindowID(front_->window().handle());
        ev.key.state = down ? SDL_PRESSED : SDL_RELEASED;
        ev.key.keysym.sym = ToSdl(k);
        SDL_PushEvent(&ev);
    }
    game::StoryBot MakeBot() {
        return game::StoryBot({[this](const std::vector<engine::Touch>& touches) {
                                   for (const auto& t : touches)
                                       Finger(t.phase == engine::TouchPhase::Began   ? SDL_FINGERDOWN
                                              : t.phase == engine::TouchPhase::Ended ? SDL_FINGERUP
                                                                                     : SDL_FINGERMOTION,
                                              t);
                               },
                               [this](engine::KeyCode k, bool down) { Key(k, down); }});
    }
    static Color32 At(const engine::Texture& shot, Vector2 p) {
        return shot.GetPixel32(static_cast<int>(p.x), static_cast<int>(p.y));
    }

    struct Played {
        game::StoryBot::Status status = game::StoryBot::Status::Waiting;
        bool sawKnobPushed = false;
        std::string last;
    };
    // Plays the level the store names; on the first frame the stick is pushed well off centre, checks that the
    // window shows the knob where the finger holds it and the base's shade in the centre it left.
    Played Play(int level) {
        engine::PlayerPrefs::SetInt("Level", level);
        engine::PlayerPrefs::SetInt("LevelCompleted", level);
        Played out;
        EXPECT_TRUE(engine_->LoadSceneNow("MainScene"));
        front_->Frame(1.0f / 60);
        auto* gm = game::GameManager::Instance();
        if (!gm) return out;
        auto* stick = engine_->FindObjectOfType<packages::character::OnScreenStick>();
        if (!stick) return out;
        auto bot = MakeBot();
        for (int f = 0; f < 60 * 240; ++f) {
            out.status = bot.Tick();
            if (std::string r = bot.TakeReport(); !r.empty()) out.last = r;
            if (out.status == game::StoryBot::Status::Won || out.status == game::StoryBot::Status::Lost ||
                out.status == game::StoryBot::Status::Stuck)
                break;
            front_->Frame(1.0f / 60);
            if (!out.sawKnobPushed && stick->held() && stick->value().magnitude() > 0.9f) {
                out.sawKnobPushed = true;
                auto shot = front_->Screenshot();
                EXPECT_TRUE(shot);
                if (!shot) continue;
                const Vector2 centre = stick->screenCentre();
                const Vector2 knob = stick->knob->screenRect().center();
                EXPECT_GT(Vector2::Distance(knob, centre), stick->screenRadius() * 0.9f);
                const float atKnob = Brightness(At(*shot, knob)), atCentre = Brightness(At(*shot, centre));
                EXPECT_GT(atKnob, 200) << "the knob is drawn under the finger";
                EXPECT_LT(atCentre, atKnob - 40) << "and not in the centre it left";
            }
        }
        return out;
    }
};

TEST_F(StoryWindowTest, TheStickRestsInTheCornerWithItsKnobInTheMiddleAtTheStart) {
    engine::PlayerPrefs::SetInt("Level", 0);
    ASSERT_TRUE(engine_->LoadSceneNow("MainScene"));
    for (int i = 0; i < 5; ++i) front_->Frame(1.0f / 60);
    auto* stick = engine_->FindObjectOfType<packages::character::OnScreenStick>();
    ASSERT_NE(stick, nullptr);
    auto shot = front_->Screenshot();
    ASSERT_TRUE(shot);
    const Vector2 centre = stick->screenCentre();
    const float r = stick->screenRadius();
    ASSERT_GT(r, 20);
    EXPECT_LT(centre.x, static_cast<float>(engine_->screenWidth) / 3) << "the thumb's corner, bottom left";
    EXPECT_LT(centre.y, static_cast<float>(engine_->screenHeight) / 3);
    const float knob = Brightness(At(*shot, centre));
    const float ring = Brightness(At(*shot, centre + Vector2{r * 0.8f, 0}));
    const float outside = Brightness(At(*shot, centre + Vector2{r * 1.3f, r * 1.3f}));
    EXPECT_GT(knob, 200) << "the light knob in the middle";
    EXPECT_LT(ring, knob - 40) << "the base's darker ring around it";
    EXPECT_NE(ring, outside) << "the base shades the scene behind it";
}

// The stick is round: inside its rim the base shades the scene, while the corners of its square (and of the knob's
// square) leave what lies behind them as it is. The same frame with the controls hidden is what "behind" means.
TEST_F(StoryWindowTest, TheStickIsDrawnRoundTheCornersOfItsSquareShowTheSceneBehind) {
    engine::PlayerPrefs::SetInt("Level", 0);
    ASSERT_TRUE(engine_->LoadSceneNow("MainScene"));
    for (int i = 0; i < 30; ++i) front_->Frame(1.0f / 60);
    auto* stick = engine_->FindObjectOfType<packages::character::OnScreenStick>();
    ASSERT_NE(stick, nullptr);
    const Vector2 centre = stick->screenCentre();
    const float r = stick->screenRadius();
    const float k = stick->knob->screenRect().width * 0.5f;
    ASSERT_GT(r, 20);
    auto shown = front_->Screenshot();
    ASSERT_TRUE(shown);
    stick->gameObject().SetActive(false);
    front_->Frame(1.0f / 60);
    auto hidden = front_->Screenshot();
    ASSERT_TRUE(hidden);
    auto difference = [&](Vector2 p) {
        const Color32 a = At(*shown, p), b = At(*hidden, p);
        return std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
    };
    struct Case {
        const char* what;
        Vector2 offset;  // from the stick's centre, screen pixels
        bool drawn;      // whether the stick changes the pixel there
    };
    const float corner = 0.93f;  // well inside the square, well outside its circle
    const Case cases[] = {
        {"the base inside the rim, right", {r * 0.75f, 0}, true},
        {"the base inside the rim, below", {0, -r * 0.75f}, true},
        {"the rim", {0, r * 0.94f}, true},
        {"the knob", {0, 0}, true},
        {"the corner of the knob's square is the base, not the knob", {k * corner, k * corner}, true},
        {"the top-right corner of the base's square", {r * corner, r * corner}, false},
        {"the bottom-left corner of the base's square", {-r * corner, -r * corner}, false},
        {"the top-left corner of the base's square", {-r * corner, r * corner}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.drawn)
            EXPECT_GT(difference(centre + c.offset), 8);
        else
            EXPECT_LE(difference(centre + c.offset), 3);
    }
    // the knob is the lightest, the rim lighter than the base's shade inside it
    const float knob = Brightness(At(*shown, centre)), rim = Brightness(At(*shown, centre + Vector2{0, r * 0.94f}));
    const float knobCorner = Brightness(At(*shown, centre + Vector2{k * corner, k * corner}));
    EXPECT_GT(knob, knobCorner + 40) << "the knob is round too";
    EXPECT_GT(rim, Brightness(At(*shown, centre + Vector2{0, r * 0.75f})) + 20);
}

// Level 0 with its task panel, level 7 out by the car.
class StoryWindowLevel : public StoryWindowTest, public ::testing::WithParamInterface<int> {};

TEST_P(StoryWindowLevel, TheBotWinsTheLevelThroughTouchesInTheWindow) {
    const Played run = Play(GetParam());
    EXPECT_EQ(run.status, game::StoryBot::Status::Won) << "last: " << run.last;
    EXPECT_TRUE(run.sawKnobPushed);
    auto* gm = game::GameManager::Instance();
    ASSERT_NE(gm, nullptr);
    EXPECT_TRUE(gm->youWinPanel->activeInHierarchy());
}
INSTANTIATE_TEST_SUITE_P(Levels, StoryWindowLevel, ::testing::Values(0, 7));

}  // namespace
