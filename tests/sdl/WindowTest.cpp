// The real window on a private Xvfb display: what the renderer draws, what SDL's event queue reaches, the ad card,
// sound, and the window's own events.
#include <SDL.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

#include "WindowFixture.h"
#include "backends/sdl/AdCard.h"
#include "backends/sdl/GlRenderer.h"
#include "backends/sdl/SdlAudio.h"
#include "backends/sdl/WindowFrontEnd.h"
#include "engine/audio/AudioSource.h"
#include "engine/automation/AutomationDriver.h"
#include "engine/core/Debug.h"
#include "engine/graphics/Camera.h"
#include "engine/graphics/MeshRenderer.h"
#include "engine/graphics/SpriteRenderer.h"
#include "engine/io/app/AppData.h"
#include "engine/io/app/AppServices.h"
#include "engine/io/image/ImageCodec.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Icon.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextField.h"
#include "packages/ads/AdService.h"

namespace {

using engine::Color;
using engine::Color32;
using engine::GameObject;
using engine::Vector2;
using engine::Vector3;

// Base of the tests below, adding scene builders, a picture taker and an SDL event sender to the
// shared fixture. Scenes go up through the Make helpers, Shot or front_->Frame runs the engine one
// step, and the checks then read pixels or engine state. Queued input and changed objects show
// their effect once a frame has run, so the order is build or push, then frame, then look.
class WindowTest : public dvtest::WindowFixture {
protected:
    WindowTest() : WindowFixture({.seed = 1, .width = 640, .height = 360, .audio = true}) {}

    engine::Engine& e() { return *engine_; }

    // The camera stands at z = -10 and looks toward larger z, so a sprite at z = 1 is farther away
    // than one at z = 0. Tests that use ScreenOf need this first, since that helper goes through
    // the main camera.
    engine::Camera* MakeCamera(Color background, bool orthographic = true) {
        engine::Engine::BuildScope scope(e());
        GameObject* go = e().CreateObject("Main Camera");
        go->tag = "MainCamera";
        auto* cam = go->AddComponent<engine::Camera>();
        cam->orthographic = orthographic;
        cam->orthographicSize = 5;
        cam->backgroundColor = background;
        go->transform().SetPosition({0, 0, -10});
        return cam;
    }

    // The picture is plain white so that the tint alone decides the drawn colour. Its 4 pixels at
    // 4 / size pixels per unit come out `size` world units wide: with size 2 that is 2 pixels per
    // unit, so 4 / 2 = 2 units. The pivot is in the middle, so `pos` is the sprite's centre. Each
    // call makes a texture of its own, which lets a test repaint one sprite without touching the
    // others.
    engine::SpriteRenderer* MakeSprite(const std::string& name, Vector3 pos, Color c, float size = 2.0f) {
        engine::Engine::BuildScope scope(e());
        auto tex = engine::Texture::Create(4, 4, {255, 255, 255, 255});
        GameObject* go = e().CreateObject(name);
        auto* sr = go->AddComponent<engine::SpriteRenderer>();
        sr->sprite = engine::Sprite::Create(tex, {0, 0, 4, 4}, {0.5f, 0.5f}, 4.0f / size);
        sr->color = c;
        go->transform().SetPosition(pos);
        return sr;
    }

    // The stretched rectangle makes the canvas fill the screen, so offsets of elements placed
    // directly on it count from the middle of the window.
    GameObject* MakeCanvas() {
        engine::Engine::BuildScope scope(e());
        GameObject* go = e().CreateObject("Canvas");
        go->AddComponent<engine::RectTransform>()->Stretch();
        go->AddComponent<engine::Canvas>();
        return go;
    }

    // A UI element of `size` canvas pixels, its centre `offset` from the middle of its parent.
    GameObject* MakeElement(GameObject* parent, const std::string& name, Vector2 size, Vector2 offset = {}) {
        engine::Engine::BuildScope scope(e());
        GameObject* go = e().CreateObject(name, &parent->transform());
        auto* rt = go->AddComponent<engine::RectTransform>();
        rt->sizeDelta = size;
        rt->anchoredPosition = offset;
        return go;
    }

    // Draws a frame before reading the picture back, so changes made since the last frame are in
    // it. That frame also takes in queued SDL events and moves the engine on by a sixtieth of a
    // second.
    std::shared_ptr<engine::Texture> Shot() {
        front_->Frame(1.0f / 60.0f);
        return front_->Screenshot();
    }

    // Takes engine screen coordinates, with y growing upward, and drops the fraction: 140.9 reads
    // pixel column 140.
    static Color32 At(const engine::Texture& t, Vector2 p) {
        return t.GetPixel32(static_cast<int>(p.x), static_cast<int>(p.y));
    }
    // Drops the depth and keeps the pixel position. The main camera is used without a null check,
    // so a test has to call MakeCamera before this.
    Vector2 ScreenOf(Vector3 world) {
        Vector3 s = engine::Camera::main()->WorldToScreenPoint(world);
        return {s.x, s.y};
    }
    // Engine screen pixels to the window units SDL's mouse events carry (origin top-left).
    SDL_Point WindowPoint(Vector2 p) {
        // The window's size in SDL units can differ from the screen's size in pixels, hence a
        // factor for each axis. With a 1280 x 720 screen in a 640 x 360 window both are 0.5, and
        // the point (5, 5) near the bottom left becomes (2, 357): (720 - 5) * 0.5 = 357.5, cut to
        // 357.
        auto& w = front_->window();
        float sx = static_cast<float>(w.windowWidth()) / e().screenWidth;
        float sy = static_cast<float>(w.windowHeight()) / e().screenHeight;
        return {static_cast<int>(p.x * sx), static_cast<int>((e().screenHeight - p.y) * sy)};
    }
    // Queues the event and returns; nothing reacts until the next Frame. A failed assertion in
    // here leaves this helper but not the test that called it.
    void PushMouse(Uint32 type, Vector2 screen) {
        SDL_Point w = WindowPoint(screen);
        SDL_Event ev{};
        ev.type = type;
        // SDL_Event is a union, so the position has to go into the member that matches the type:
        // motion for a move, button for a press or release.
        if (type == SDL_MOUSEMOTION) {
            ev.motion.windowID = SDL_GetWindowID(front_->window().handle());
            ev.motion.x = w.x;
            ev.motion.y = w.y;
        } else {
            ev.button.windowID = SDL_GetWindowID(front_->window().handle());
            ev.button.button = SDL_BUTTON_LEFT;
            ev.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
            ev.button.clicks = 1;
            ev.button.x = w.x;
            ev.button.y = w.y;
        }
        ASSERT_EQ(SDL_PushEvent(&ev), 1) << SDL_GetError();
    }
    // The press and the release go into separate frames, so the engine sees the button held for
    // one frame before it is let go. The move comes first, so the pointer is already on the spot
    // when the press arrives. Two frames have passed when this returns.
    void Click(Vector2 screen) {
        PushMouse(SDL_MOUSEMOTION, screen);
        PushMouse(SDL_MOUSEBUTTONDOWN, screen);
        front_->Frame(1.0f / 60.0f);
        PushMouse(SDL_MOUSEBUTTONUP, screen);
        front_->Frame(1.0f / 60.0f);
    }
};

// Compares red, green and blue each on its own and leaves alpha out. The tolerance takes up
// rounding in blending: a channel of 140 matches 134 to 146 with the default of 6.
bool Near(Color32 a, Color32 b, int tolerance = 6) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}

// Checks depth order, tinting and alpha blending in one picture, at points chosen from where the
// sprites overlap.
TEST_F(WindowTest, SpritesAreBlendedFromFarToNearAndTheScreenshotIsNotOneColour) {
    MakeCamera({0.1f, 0.1f, 0.3f, 1});
    // created near-first, so only the depth sort can put the far one underneath
    MakeSprite("near green", {0.5f, 0, 0}, Color::green());
    MakeSprite("far red", {0, 0, 1}, Color::red());
    MakeSprite("blue", {-3, 2, 0}, Color::blue());
    // Half white over the background gives 0.5 * 255 + 0.5 * 25.5 = 140.25 for red and green and
    // 0.5 * 255 + 0.5 * 76.5 = 165.75 for blue, which is the 140, 140, 166 looked for below.
    MakeSprite("half white", {3, -2, 0}, {1, 1, 1, 0.5f});
    auto shot = Shot();
    ASSERT_TRUE(shot);
    EXPECT_EQ(shot->width(), e().screenWidth);

    // Packs each pixel into 24 bits without its alpha and counts the different values. The
    // background, three solid sprites and the blended one make five; four are enough to rule out
    // an empty picture.
    std::set<uint32_t> colours;
    for (auto c : shot->data()) colours.insert(uint32_t(c.r) << 16 | uint32_t(c.g) << 8 | c.b);
    EXPECT_GE(colours.size(), 4u);

    // Red spans x from -1 to 1 and green from -0.5 to 1.5, both being 2 units wide. So -0.75 lies
    // on red alone, while 0.25 lies on both.
    EXPECT_TRUE(Near(At(*shot, ScreenOf({-0.75f, 0, 0})), {255, 0, 0, 255}));  // red alone
    EXPECT_TRUE(Near(At(*shot, ScreenOf({0.25f, 0, 0})), {0, 255, 0, 255}));   // both: the nearer wins
    EXPECT_TRUE(Near(At(*shot, ScreenOf({-3, 2, 0})), {0, 0, 255, 255}));
    // half white over the background
    EXPECT_TRUE(Near(At(*shot, ScreenOf({3, -2, 0})), {140, 140, 166, 255}, 8));
    // A corner no sprite reaches: 0.1 * 255 = 25.5 and 0.3 * 255 = 76.5, rounded to 26 and 77.
    EXPECT_TRUE(Near(At(*shot, {2, 2}), {26, 26, 77, 255}));
}

// Paints four small textures in strong, different colours and looks close to each sprite's edges,
// where filtering that reaches past a picture's own area would mix in its neighbour's colour.
TEST_F(WindowTest, PicturesSharingAnAtlasPageDoNotBleedIntoEachOther) {
    MakeCamera(Color::black());
    // neighbours in packing order, each its own colour, some point-filtered (a page of their own)
    const Color32 colours[] = {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 0, 255}};
    std::vector<engine::SpriteRenderer*> sprites;
    // The centres are -4.5, -2, 0.5 and 3. Each piece is 2 units wide, so half a unit of
    // background stays between them and a wrong colour near an edge can't come from an overlapping
    // sprite.
    for (int i = 0; i < 4; ++i) {
        auto* sr = MakeSprite("piece", {-4.5f + i * 2.5f, 0, 0}, Color::white(), 2.0f);
        auto& tex = *sr->sprite->texture;
        tex.filterMode = i % 2 ? engine::FilterMode::Point : engine::FilterMode::Bilinear;
        for (int y = 0; y < tex.height(); ++y)
            for (int x = 0; x < tex.width(); ++x) tex.SetPixel32(x, y, colours[i]);
        // Apply follows the last pixel write, so the finished colours are in place before the
        // first frame draws them.
        tex.Apply();
        sprites.push_back(sr);
    }
    auto shot = Shot();
    for (int i = 0; i < 4; ++i) {
        // The upper edge is just past the last covered pixel, so it takes 3 to get as far inside
        // as 2 does at the lower edge. A piece from 100 to 172 covers pixels 100 to 171; 102 and
        // 169 each leave two covered pixels outside them.
        engine::Bounds b = sprites[i]->bounds();
        Vector2 lo = ScreenOf(b.min()), hi = ScreenOf(b.max());
        // two pixels inside every edge
        for (Vector2 p : {Vector2{lo.x + 2, (lo.y + hi.y) / 2}, Vector2{hi.x - 3, (lo.y + hi.y) / 2},
                          Vector2{(lo.x + hi.x) / 2, lo.y + 2}, Vector2{(lo.x + hi.x) / 2, hi.y - 3}})
            EXPECT_TRUE(Near(At(*shot, p), colours[i])) << "piece " << i << " at " << p.x << ", " << p.y;
    }
}

// Sends the press and the release by hand instead of using Click, because the button has to be
// looked at between the two.
TEST_F(WindowTest, AClickThroughSdlsEventQueuePressesDarkensAndClicksAButton) {
    GameObject* canvas = MakeCanvas();
    GameObject* go = MakeElement(canvas, "Button", {200, 100});
    auto* img = go->AddComponent<engine::Image>();
    img->color = {0.8f, 0.8f, 0.8f, 1};
    auto* button = go->AddComponent<engine::Button>();
    int clicks = 0;
    button->onClick.AddListener([&] { ++clicks; });
    Vector2 centre = img->screenRect().center();

    auto before = Shot();
    Color32 normal = At(*before, centre);
    PushMouse(SDL_MOUSEMOTION, centre);
    PushMouse(SDL_MOUSEBUTTONDOWN, centre);
    front_->Frame(1.0f / 60.0f);
    EXPECT_TRUE(button->pressed());
    Color32 pressed = At(*front_->Screenshot(), centre);
    // With the image at 0.8 the resting red is about 204, so the pressed one has to be 193 or
    // less. The margin keeps a rounding difference from passing as a darker button.
    EXPECT_LT(pressed.r + 10, normal.r) << "a pressed button looks darker";
    PushMouse(SDL_MOUSEBUTTONUP, centre);
    front_->Frame(1.0f / 60.0f);
    // The click is counted in the frame that takes in the release; the press alone has only set
    // pressed().
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(button->pressed());

    Click({5, 5});  // outside the button
    EXPECT_EQ(clicks, 1);
}

// A text field in the window: a click gives it SDL's text input (a phone's keyboard), typed text arrives through
// SDL's queue, the caret and the selection line up with the drawn letters, copy goes to the system clipboard,
// and a click elsewhere stops the text input.
TEST_F(WindowTest, ATextFieldTakesSdlsTypedTextAndCopiesToTheSystemClipboard) {
    GameObject* canvas = MakeCanvas();
    GameObject* go = MakeElement(canvas, "Field", {500, 70});
    go->AddComponent<engine::Image>()->color = {0.1f, 0.1f, 0.1f, 1};
    auto* field = go->AddComponent<engine::TextField>();
    // The field shows its content through this label, handed over as textComponent below. The
    // label's font size and colour therefore decide the letter widths and pixels looked at later.
    GameObject* label = MakeElement(go, "Text", {0, 0});
    auto* text = label->AddComponent<engine::Text>();
    text->fontSize = 32;
    text->color = Color::white();
    field->textComponent = text;
    const engine::Rect box = go->GetComponent<engine::RectTransform>()->screenRect();
    // A frame without any click shows that a field merely being there doesn't turn text input on.
    front_->Frame(1.0f / 60.0f);
    EXPECT_FALSE(SDL_IsTextInputActive());

    Click(box.center());
    ASSERT_TRUE(field->focused());
    EXPECT_TRUE(SDL_IsTextInputActive());
    // SDL delivers typed text as a string in a fixed array inside the event, apart from key
    // presses. SDL_strlcpy cuts to the array's size and ends the text with a zero, so a longer
    // sample would arrive shortened.
    SDL_Event ev{};
    ev.type = SDL_TEXTINPUT;
    ev.text.windowID = SDL_GetWindowID(front_->window().handle());
    SDL_strlcpy(ev.text.text, "WWWW iiii", sizeof ev.text.text);
    ASSERT_EQ(SDL_PushEvent(&ev), 1);
    front_->Frame(1.0f / 60.0f);
    EXPECT_EQ(field->text(), "WWWW iiii");
    // the font's own widths: four wide letters take far more room than four narrow ones
    const float wide = field->ScreenX(4) - field->ScreenX(0), narrow = field->ScreenX(9) - field->ScreenX(5);
    // Caret positions lie between characters: 0 to 4 spans the four W's, 4 to 5 the space, and 5
    // to 9 the four i's. Equal spans would mean the caret is placed by counting characters, not by
    // their drawn widths.
    EXPECT_GT(wide, narrow * 2);

    // the selection is drawn over the wide letters and nowhere past them: looked at in the band above the
    // letters' tops and below the selection's top edge
    field->Select(0, 4);
    auto shot = Shot();
    const float scale = text->canvas()->scaleFactor();
    // 16 is half the font size of 32 in canvas pixels; the scale factor turns it into screen
    // pixels, since the rectangle and ScreenX are already in those.
    const float y = box.center().y + 16 * scale;
    // Ten pixels inside the right edge lies far beyond the short text, so this is the field's own
    // background, the colour the other two samples are held against.
    const Color32 background = At(*shot, {box.xMax() - 10, y});
    const Color32 selected = At(*shot, {field->ScreenX(2), y});
    // The middle of the space, one pixel further right to stay off the selection's end at caret 4.
    const Color32 space = At(*shot, {(field->ScreenX(4) + field->ScreenX(5)) / 2 + 1, y});
    EXPECT_GT(selected.b, background.b + 40) << "the selection's blue behind the first letters";
    EXPECT_TRUE(Near(space, background)) << "and none past them";

    // The key goes straight to the field and not through SDL's queue, so no frame is needed before
    // the clipboard is read. Characters 0 to 4 are selected, hence the four W's without the space.
    field->HandleKey({engine::KeyCode::C, false, true});
    // SDL hands over a copy that the caller owns and has to give back with SDL_free.
    char* clip = SDL_GetClipboardText();
    EXPECT_STREQ(clip, "WWWW");
    SDL_free(clip);

    // The point is 60 pixels right of the field but still in the window: at a scale factor of 1
    // the field ends at 320 + 250 = 570, so the click lands at 630 of 640.
    Click({box.x + box.width + 60, box.center().y});
    EXPECT_FALSE(field->focused());
    // One more frame lets the lost focus reach SDL's text input before that is checked.
    front_->Frame(1.0f / 60.0f);
    EXPECT_FALSE(SDL_IsTextInputActive());
}

// Follows one finger through down, move, rest, up and a second tap, with a frame after each step
// because the phase describes what happened in that frame.
TEST_F(WindowTest, FingersThroughSdlsEventQueueBecomeTouchesWithPhasesAndTapCounts) {
    // SDL gives finger positions as fractions of the window, 0 to 1, with y counted from the top.
    // The finger id stays the same in all calls, so the events belong to one finger and not to
    // several.
    auto finger = [&](Uint32 type, float nx, float ny) {
        SDL_Event ev{};
        ev.type = type;
        ev.tfinger.touchId = 1;
        ev.tfinger.fingerId = 42;
        ev.tfinger.x = nx;
        ev.tfinger.y = ny;
        ASSERT_EQ(SDL_PushEvent(&ev), 1);
    };
    auto& in = e().input();
    finger(SDL_FINGERDOWN, 0.25f, 0.25f);
    front_->Frame(1.0f / 60.0f);
    ASSERT_EQ(in.touchCount(), 1);
    engine::Touch t = in.GetTouch(0);
    EXPECT_EQ(t.phase, engine::TouchPhase::Began);
    EXPECT_EQ(t.tapCount, 1);
    // On a 640 x 360 screen the finger at (0.25, 0.25) is at x = 160 and y = 270: a quarter down
    // from the top is three quarters up from the bottom.
    EXPECT_FLOAT_EQ(t.position.x, e().screenWidth * 0.25f);
    EXPECT_FLOAT_EQ(t.position.y, e().screenHeight * 0.75f);  // from the bottom

    finger(SDL_FINGERMOTION, 0.5f, 0.25f);
    front_->Frame(1.0f / 60.0f);
    t = in.GetTouch(0);
    EXPECT_EQ(t.phase, engine::TouchPhase::Moved);
    // The move from 0.25 to 0.5 of the width is a quarter of the screen, 160 pixels of 640.
    EXPECT_FLOAT_EQ(t.deltaPosition.x, e().screenWidth * 0.25f);

    // No event is pushed here: a finger that is down and sends nothing rests.
    front_->Frame(1.0f / 60.0f);
    EXPECT_EQ(in.GetTouch(0).phase, engine::TouchPhase::Stationary);

    finger(SDL_FINGERUP, 0.5f, 0.25f);
    front_->Frame(1.0f / 60.0f);
    // A lifted finger can still be read in the frame of its release, so game code gets to see the
    // Ended phase.
    EXPECT_EQ(in.GetTouch(0).phase, engine::TouchPhase::Ended);
    finger(SDL_FINGERDOWN, 0.5f, 0.25f);
    front_->Frame(1.0f / 60.0f);
    // A count of one shows that the ended touch has gone and the new tap has taken index 0.
    ASSERT_EQ(in.touchCount(), 1);
    EXPECT_EQ(in.GetTouch(0).tapCount, 2) << "a second tap at once on the same spot";
    EXPECT_TRUE(in.touchSupported);
}

TEST_F(WindowTest, IconsAreDrawnInTheIconFontAloneAndAmongWords) {
    // one cell per icon in the icon face, then the same word with and without an inline coin
    GameObject* canvas = MakeCanvas();
    std::vector<engine::Text*> cells;
    const auto glyphs = engine::IconGlyphs();
    // Ten cells to a row, 60 apart; i / 10 is a whole-number division that gives the row. Icon 13
    // goes to column 3 of row 1, at x = -280 + 180 = -100 and y = 100 - 60 = 40. Cells are 56
    // wide, which leaves 4 between neighbours, so one icon's pixels aren't counted for the next.
    for (size_t i = 0; i < glyphs.size(); ++i) {
        GameObject* go = MakeElement(canvas, glyphs[i].name, {56, 56},
                                     {-280.0f + 60.0f * static_cast<float>(i % 10), 100.0f - 60.0f * (i / 10)});
        auto* t = go->AddComponent<engine::Text>();
        t->font = engine::TextFont::Icons;
        t->text = engine::IconText(glyphs[i].icon);
        t->fontSize = 48;
        cells.push_back(t);
    }
    auto* plain = MakeElement(canvas, "Plain", {300, 50}, {0, -60})->AddComponent<engine::Text>();
    plain->text = "500";
    // Both lines start at the left edge of equally placed boxes, so their rightmost lit pixels can
    // be compared as line lengths.
    plain->alignment = engine::TextAnchor::MiddleLeft;
    auto* withIcon = MakeElement(canvas, "WithIcon", {300, 50}, {0, -120})->AddComponent<engine::Text>();
    withIcon->text = "<icon=coin>500";
    withIcon->alignment = engine::TextAnchor::MiddleLeft;
    auto shot = Shot();
    // Counts the pixels in `r` whose red is above 128 and reports the rightmost one's column
    // through `right`, or -1 if nothing is lit. The text is light on black, so red alone tells
    // letters from background. The picture is captured by reference and has to be taken before
    // this is called.
    auto litIn = [&](engine::Rect r, int& right) {
        int lit = 0;
        right = -1;
        for (int y = static_cast<int>(r.y); y < static_cast<int>(r.yMax()); ++y)
            for (int x = static_cast<int>(r.x); x < static_cast<int>(r.xMax()); ++x)
                if (shot->GetPixel32(x, y).r > 128) {
                    ++lit;
                    right = std::max(right, x);
                }
        return lit;
    };
    int right = 0;
    // A glyph missing from the icon font would leave its cell dark; the failure message then names
    // the icon. The rightmost column is of no interest here.
    for (auto* t : cells) EXPECT_GT(litIn(t->screenRect(), right), 150) << t->gameObject().name << " is blank";
    int plainRight = 0, iconRight = 0;
    const int plainLit = litIn(plain->screenRect(), plainRight);
    const int iconLit = litIn(withIcon->screenRect(), iconRight);
    EXPECT_GT(plainLit, 50);
    // the coin comes before the number: the line is longer and carries the coin's pixels too
    EXPECT_GT(iconRight, plainRight + 20);
    EXPECT_GT(iconLit, plainLit + 150);
}

// Goes through the whole picture, not just the label's box, so that a letter spilling over any
// side is found.
TEST_F(WindowTest, LabelsAreDrawnInsideTheirRectangleAndColourTagsAreHonoured) {
    GameObject* canvas = MakeCanvas();
    GameObject* go = MakeElement(canvas, "Label", {400, 80});
    auto* text = go->AddComponent<engine::Text>();
    text->text = "<color=#ff0000>RED</color> <b>and white</b>";
    text->fontSize = 36;
    auto shot = Shot();
    engine::Rect r = text->screenRect();
    int lit = 0, red = 0, outside = 0;
    for (int y = 0; y < shot->height(); ++y)
        for (int x = 0; x < shot->width(); ++x) {
            Color32 c = shot->GetPixel32(x, y);
            // Either channel is enough: the red word lights red alone, the white words light both,
            // and the black background neither.
            bool on = c.r > 128 || c.g > 128;
            bool inside = r.Contains({static_cast<float>(x), static_cast<float>(y)});
            if (on && !inside) ++outside;
            if (on && inside) ++lit;
            // White letters also have a high red, so low green is what sets the tagged word apart.
            // If the tag were ignored the word would be white and this count would stay at zero.
            if (inside && c.r > 200 && c.g < 40) ++red;
        }
    EXPECT_GT(lit, 300);
    EXPECT_GT(red, 50);
    EXPECT_EQ(outside, 0);
}

TEST_F(WindowTest, ScrollViewsClipTheirContentAndFillAmountsCutImages) {
    GameObject* canvas = MakeCanvas();
    // The content is twice the view's size and centred in it, so unclipped it would stick out 100
    // on every side. The samples 20 pixels past the right and top edges would then be red.
    GameObject* view = MakeElement(canvas, "View", {200, 200}, {-150, 0});
    view->AddComponent<engine::ScrollRect>();
    GameObject* content = MakeElement(view, "Content", {400, 400});
    content->AddComponent<engine::Image>()->color = Color::red();

    GameObject* bar = MakeElement(canvas, "Bar", {200, 40}, {150, 100});
    auto* fill = bar->AddComponent<engine::Image>();
    fill->imageType = engine::ImageType::Filled;
    fill->fillMethod = engine::FillMethod::Horizontal;
    // Half of a horizontal fill covers the left half, so the samples at a quarter and three
    // quarters of the width fall on either side of the cut.
    fill->SetFillAmount(0.5f);
    GameObject* dial = MakeElement(canvas, "Dial", {100, 100}, {150, -60});
    auto* radial = dial->AddComponent<engine::Image>();
    radial->fillMethod = engine::FillMethod::Radial360;  // a plain image with a fill below one still shows its fill
    radial->SetFillAmount(0.25f);

    auto shot = Shot();
    engine::Rect v = view->GetComponent<engine::RectTransform>()->screenRect();
    EXPECT_TRUE(Near(At(*shot, v.center()), {255, 0, 0, 255}));
    EXPECT_TRUE(Near(At(*shot, {v.xMax() + 20, v.center().y}), {0, 0, 0, 255})) << "content outside its view is cut";
    EXPECT_TRUE(Near(At(*shot, {v.center().x, v.yMax() + 20}), {0, 0, 0, 255}));

    // screenRect stays the full bar whatever the fill amount, which is why three quarters along it
    // lies in the part left out.
    engine::Rect b = fill->screenRect();
    EXPECT_TRUE(Near(At(*shot, {b.x + b.width * 0.25f, b.center().y}), {255, 255, 255, 255}));
    EXPECT_TRUE(Near(At(*shot, {b.x + b.width * 0.75f, b.center().y}), {0, 0, 0, 255}));

    engine::Rect d = radial->screenRect();
    // a quarter, clockwise from twelve o'clock: the upper right only
    EXPECT_TRUE(Near(At(*shot, {d.x + d.width * 0.75f, d.y + d.height * 0.75f}), {255, 255, 255, 255}));
    // y grows upward, so 0.75 of the height is the upper half. These two points are the upper left
    // and lower right, the quarters on either side of the filled one.
    EXPECT_TRUE(Near(At(*shot, {d.x + d.width * 0.25f, d.y + d.height * 0.75f}), {0, 0, 0, 255}));
    EXPECT_TRUE(Near(At(*shot, {d.x + d.width * 0.75f, d.y + d.height * 0.25f}), {0, 0, 0, 255}));
}

TEST_F(WindowTest, AChangedTextureIsUploadedAgainAndMeshesAreLit) {
    // A perspective camera this time; ScreenOf still finds the objects, because it asks the camera
    // for the projection.
    MakeCamera(Color::black(), false);
    auto* sr = MakeSprite("picture", {-2, 0, 0}, Color::white());
    {
        engine::Engine::BuildScope scope(e());
        GameObject* cube = e().CreateObject("Cube");
        auto* mr = cube->AddComponent<engine::MeshRenderer>();
        mr->mesh = engine::MeshRenderer::Primitive(engine::PrimitiveType::Cube);
        mr->SetMaterial(engine::Material::Create("box", {1, 0.5f, 0, 1}));
        cube->transform().SetPosition({2, 0, 0});
        // Turned about two axes so that the camera sees faces at different angles to the light.
        cube->transform().SetLocalEulerAngles({30, 40, 0});
        cube->transform().SetLocalScale({2, 2, 2});
    }
    auto shot = Shot();
    EXPECT_TRUE(Near(At(*shot, ScreenOf({-2, 0, 0})), {255, 255, 255, 255}));
    // the cube shows faces of different brightness, all of its orange hue (a surface's white highlight adds a
    // little blue where the light glances off it)
    std::set<int> shades;
    Vector2 c = ScreenOf({2, 0, 0});
    // An 11 by 11 grid of samples, 8 pixels apart, around the cube's centre. Points with no red
    // are taken as the black background and skipped, so the grid may reach past the cube's
    // outline.
    for (int dy = -40; dy <= 40; dy += 8)
        for (int dx = -40; dx <= 40; dx += 8) {
            Color32 p = At(*shot, {c.x + dx, c.y + dy});
            if (p.r > 0) {
                EXPECT_GE(p.r, p.g);
                EXPECT_LE(p.b, p.r / 8);
                // Brightness is put into steps of 16, so small differences within one face mostly
                // fall together: red 200 and 205 both give 12, while 180 gives 11. Two steps at
                // least means the faces aren't all shaded alike.
                shades.insert(p.r / 16);
            }
        }
    EXPECT_GE(shades.size(), 2u);

    // The same texture object was already drawn white in the first shot. Only its pixels change,
    // so a renderer that kept its first upload would still show white.
    auto& tex = *sr->sprite->texture;
    for (int y = 0; y < tex.height(); ++y)
        for (int x = 0; x < tex.width(); ++x) tex.SetPixel32(x, y, {0, 0, 255, 255});
    tex.Apply();
    EXPECT_TRUE(Near(At(*Shot(), ScreenOf({-2, 0, 0})), {0, 0, 255, 255}));
}

TEST_F(WindowTest, TheRewardedCardCountsDownAndItsSkipReportsNotWatched) {
    auto& ads = packages::ads::AdService::Instance();
    ads.Initialize();
    // a game button under the card must not be clicked through it
    GameObject* canvas = MakeCanvas();
    // Larger than the window, so every place on the card has the game's button beneath it.
    GameObject* go = MakeElement(canvas, "Under", {2000, 2000});
    go->AddComponent<engine::Image>();
    int gameClicks = 0;
    go->AddComponent<engine::Button>()->onClick.AddListener([&] { ++gameClicks; });

    // Starts out empty, so that a callback that hasn't come can be told from one that reported
    // false.
    std::optional<bool> watched;
    ads.ShowRewardedVideo([&](bool w) { watched = w; });
    front_->Frame(1.0f / 60.0f);
    auto& card = front_->adCard();
    ASSERT_TRUE(card.blocking());
    EXPECT_TRUE(card.skipAvailable());
    EXPECT_FALSE(card.closeAvailable());
    EXPECT_GT(card.secondsLeft(), 0);

    // The skip button ends the ad early: the callback has to come with false, and the game's
    // button below must not count the click.
    Click(card.skipButton().center());
    front_->Frame(1.0f / 60.0f);  // callbacks run at the start of a frame
    ASSERT_TRUE(watched.has_value());
    EXPECT_FALSE(*watched);
    EXPECT_FALSE(card.blocking());
    EXPECT_EQ(gameClicks, 0);

    // watched to the end: the close button reports it complete
    watched.reset();
    ads.ShowRewardedVideo([&](bool w) { watched = w; });
    front_->Frame(1.0f / 60.0f);
    // Hands the card a time just past the end of the video instead of waiting for it. The card
    // takes seconds while SDL counts milliseconds, hence the division: 4000 ticks are 4.0 seconds.
    card.Update(SDL_GetTicks64() / 1000.0 + backends::sdl::AdCard::kRewardedSeconds + 0.1, e().screenWidth,
                e().screenHeight);
    ASSERT_TRUE(card.closeAvailable());
    // The press and release go straight to the card, because Click would run frames between the
    // time set above and the release.
    card.Pointer(card.closeButton().center(), true);
    card.Pointer(card.closeButton().center(), false);
    // The first frame lets the closed ad be reported, the second gives its callback a frame to run
    // in.
    front_->Frame(1.0f / 60.0f);
    front_->Frame(1.0f / 60.0f);
    ASSERT_TRUE(watched.has_value());
    EXPECT_TRUE(*watched);
}

TEST_F(WindowTest, TheInterstitialClosesFromItsButtonAndBannersShowAsPlaceholders) {
    auto& ads = packages::ads::AdService::Instance();
    ads.Initialize();
    // The banner is asked for before the full-screen ad, so it can be checked that closing the ad
    // leaves it in place.
    ads.ShowBanner(packages::ads::BannerPosition::Top, packages::ads::BannerType::Short);
    bool closed = false;
    ads.ShowInterstitial([&] { closed = true; });
    auto shot = Shot();
    auto& card = front_->adCard();
    ASSERT_TRUE(card.closeAvailable());
    EXPECT_FALSE(card.skipAvailable());
    // This scene has no camera and no UI, so the middle would be black if the card weren't drawn.
    EXPECT_FALSE(Near(At(*shot, {e().screenWidth * 0.5f, e().screenHeight * 0.5f}), {0, 0, 0, 255}));

    Click({2, 2});  // beside the buttons: nothing happens
    EXPECT_TRUE(card.blocking());
    Click(card.closeButton().center());
    front_->Frame(1.0f / 60.0f);
    EXPECT_TRUE(closed);
    EXPECT_FALSE(card.blocking());

    // the banner stays: a grey strip at the top middle (beside its label)
    auto after = Shot();
    // On a 640 x 360 screen this is (250, 354): 70 left of the middle, to miss the label, and 6
    // below the top edge.
    Color32 top = At(*after, {e().screenWidth * 0.5f - 70.0f, e().screenHeight - 6.0f});
    EXPECT_GT(top.r, 150);
}

TEST_F(WindowTest, TheAutomationScreenshotWritesAPngOfTheWindow) {
    // In bytes this is 127.5, 51 and 25.5, rounded to the 128, 51, 26 expected from the decoded
    // file.
    MakeCamera({0.5f, 0.2f, 0.1f, 1});
    engine::AutomationDriver driver(e());
    // Screenshots go in the data folder.
    auto file = engine::AppData::Folder() / ("dv_sdl_shot_" + std::to_string(getpid()) + ".png");
    // The command carries the bare file name; the driver puts it into the data folder, where the
    // test then opens the full path. The process id in the name keeps test processes running at
    // the same time apart.
    std::string answer = driver.Handle(R"({"cmd": "screenshot", "file": ")" + file.filename().string() + R"("})");
    EXPECT_NE(answer.find("\"ok\":true"), std::string::npos) << answer;
    std::ifstream in(file, std::ios::binary);
    // The extra parentheses around the first iterator keep C++ from reading this line as the
    // declaration of a function.
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto decoded = engine::ImageCodec::DecodeAny(bytes);
    ASSERT_TRUE(decoded) << decoded.error;
    EXPECT_EQ(decoded.texture->width(), e().screenWidth);
    EXPECT_TRUE(Near(decoded.texture->GetPixel32(10, 10), {128, 51, 26, 255}));
    std::filesystem::remove(file);

    // A file that can't be written has to come back as an answer with ok set to false.
    std::string bad = driver.Handle(R"({"cmd": "screenshot", "file": "/nonexistent-folder/x.png"})");
    EXPECT_NE(bad.find("\"ok\":false"), std::string::npos) << bad;
}

// Playing, pausing and stopping change the source; the audio back end catches up in the next
// frame. Hence a frame before every look at the channels.
TEST_F(WindowTest, SoundsFollowTheirSources) {
    auto* audio = front_->audio();
    if (!audio) GTEST_SKIP() << "no audio device";
    engine::AudioSource* music;
    {
        engine::Engine::BuildScope scope(e());
        GameObject* go = e().CreateObject("Music");
        music = go->AddComponent<engine::AudioSource>();
        music->clip = engine::AudioClip::Create("music_loop", 8);
        // Looping keeps the music from running out while the pause steps below count its channel.
        music->loop = true;
    }
    music->Play();
    front_->Frame(1.0f / 60.0f);
    EXPECT_EQ(audio->playingChannels(), 1);
    // the global pause holds the music, and lets it go on where it was
    engine::AudioListener::SetPause(true);
    front_->Frame(1.0f / 60.0f);
    EXPECT_EQ(audio->pausedChannels(), 1);
    engine::AudioListener::SetPause(false);
    front_->Frame(1.0f / 60.0f);
    EXPECT_EQ(audio->pausedChannels(), 0);
    EXPECT_EQ(audio->playingChannels(), 1);
    // a source's own pause too
    music->Pause();
    front_->Frame(1.0f / 60.0f);
    EXPECT_EQ(audio->pausedChannels(), 1);
    music->UnPause();
    front_->Frame(1.0f / 60.0f);
    EXPECT_EQ(audio->pausedChannels(), 0);

    music->Stop();
    front_->Frame(1.0f / 60.0f);
    EXPECT_EQ(audio->playingChannels(), 0);

    // The music has been stopped, so the one channel counted here is the coin's.
    music->PlayOneShot(engine::AudioClip::Create("coin", 0.4f));
    front_->Frame(1.0f / 60.0f);
    EXPECT_EQ(audio->playingChannels(), 1);

    // The same missing sound is asked for twice, and the warning has to appear once: a game that
    // repeats a sound would otherwise fill the log.
    auto cap = engine::LogCapture::Start();
    music->PlayOneShot(engine::AudioClip::Create("no such sound"));
    music->PlayOneShot(engine::AudioClip::Create("no such sound"));
    front_->Frame(1.0f / 60.0f);
    EXPECT_EQ(cap->Count("The sound \"no such sound\" could not be loaded; it stays silent."), 1);
    cap->Stop();
}

TEST_F(WindowTest, ResizeOrientationFocusFullScreenAndCloseGoThroughTheWindow) {
    // A resize comes back from the X server some time later, so this runs frames until the
    // condition holds, at most 100 times with 10 ms between, about a second. The condition is
    // tested once more at the end, so a change in the last frame still counts.
    auto waitFor = [&](auto pred) {
        for (int i = 0; i < 100 && !pred(); ++i) {
            SDL_Delay(10);
            front_->Frame(1.0f / 60.0f);
        }
        return pred();
    };
    SDL_SetWindowSize(front_->window().handle(), 800, 400);
    EXPECT_TRUE(waitFor([&] { return e().screenWidth == 800 && e().screenHeight == 400; }))
        << e().screenWidth << " x " << e().screenHeight;

    // The window is 800 x 400 by now, wider than tall, so the check can't pass before the request
    // has taken effect.
    engine::AppServices::RequestOrientation(engine::Orientation::Portrait);
    EXPECT_TRUE(waitFor([&] { return e().screenHeight > e().screenWidth; }))
        << e().screenWidth << " x " << e().screenHeight;

    // focus goes and comes back through the window's own events
    auto windowEvent = [&](Uint8 which) {
        SDL_Event ev{};
        ev.type = SDL_WINDOWEVENT;
        ev.window.windowID = SDL_GetWindowID(front_->window().handle());
        ev.window.event = which;
        SDL_PushEvent(&ev);
        front_->Frame(1.0f / 60.0f);
    };
    windowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
    EXPECT_FALSE(e().focused());
    windowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
    EXPECT_TRUE(e().focused());

    // F11 switches full screen on and off, and the engine hears the key too
    auto key = [&](Uint32 type) {
        SDL_Event ev{};
        ev.type = type;
        ev.key.keysym.sym = SDLK_F11;
        ev.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
        SDL_PushEvent(&ev);
        front_->Frame(1.0f / 60.0f);
    };
    key(SDL_KEYDOWN);
    EXPECT_TRUE(front_->window().fullscreen());
    // GetKeyDown holds for the frame of the press, so it is read before the release is sent.
    EXPECT_TRUE(e().input().GetKeyDown(engine::KeyCode::F11));
    // The release makes the next F11 a fresh press and not a key still held, so it switches full
    // screen off again.
    key(SDL_KEYUP);
    key(SDL_KEYDOWN);
    EXPECT_FALSE(front_->window().fullscreen());
    key(SDL_KEYUP);

    // SDL's quit event has to reach both sides: the engine notes the request and the front end
    // stops running.
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    front_->Frame(1.0f / 60.0f);
    EXPECT_TRUE(e().quitRequested());
    EXPECT_FALSE(front_->running());
}

}  // namespace
