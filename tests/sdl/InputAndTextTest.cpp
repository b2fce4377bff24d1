// The window front end's pure parts: coordinates, keys, touches and rich text, without a window.
#include <gtest/gtest.h>

#include "backends/sdl/RichText.h"
#include "backends/sdl/SdlAudio.h"
#include "backends/sdl/SdlInput.h"
#include "backends/sdl/TouchTracker.h"
#include "engine/ui/Icon.h"

namespace {

using backends::sdl::SdlInput;
using backends::sdl::TouchTracker;
using engine::KeyCode;
using engine::TouchPhase;
using engine::Vector2;

// ToScreen multiplies each axis by drawable size over window size, then measures y from the bottom
// edge. For the uneven case x is 100 * 1500/1000 = 150, and y is 1000 - 100 * 1000/500 = 800. With
// a zero window size the expected {5, 95} amounts to a scale of 1: 100 - 5 = 95.
TEST(SdlInputCoordinates, WindowUnitsBecomeDrawablePixelsFromTheBottomLeft) {
    struct Case {
        const char* what;
        float x, y;
        int ww, wh, dw, dh;
        Vector2 expected;
    } cases[] = {
        {"top-left corner", 0, 0, 1280, 720, 1280, 720, {0, 720}},
        {"bottom edge", 100, 720, 1280, 720, 1280, 720, {100, 0}},
        {"high-DPI doubles both axes", 10, 20, 640, 360, 1280, 720, {20, 680}},
        {"uneven scale per axis", 100, 100, 1000, 500, 1500, 1000, {150, 800}},
        {"a zero window size does not divide by zero", 5, 5, 0, 0, 100, 100, {5, 95}},
    };
    for (const auto& c : cases) {
        Vector2 p = SdlInput::ToScreen(c.x, c.y, c.ww, c.wh, c.dw, c.dh);
        EXPECT_FLOAT_EQ(p.x, c.expected.x) << c.what;
        EXPECT_FLOAT_EQ(p.y, c.expected.y) << c.what;
    }
    // SDL gives finger positions as fractions of the window from the top left, so no window size
    // is passed: x is 0.25 * 800 = 200, y is 400 - 0.25 * 400 = 300.
    Vector2 f = SdlInput::FingerToScreen(0.25f, 0.25f, 800, 400);
    EXPECT_FLOAT_EQ(f.x, 200);
    EXPECT_FLOAT_EQ(f.y, 300);
}

// Several SDL keys may share one engine key: the Android back button acts as Escape, and the
// keypad's Enter as Return. A key without a mapping must come out as None, which Caps Lock stands
// for here.
TEST(SdlInputKeys, LettersDigitsFunctionKeysAndNamedKeysMap) {
    struct Case {
        SDL_Keycode sdl;
        KeyCode key;
    } cases[] = {{SDLK_a, KeyCode::A},
                 {SDLK_z, KeyCode::Z},
                 {SDLK_0, KeyCode::Alpha0},
                 {SDLK_9, KeyCode::Alpha9},
                 {SDLK_F1, KeyCode::F1},
                 {SDLK_F12, KeyCode::F12},
                 {SDLK_ESCAPE, KeyCode::Escape},
                 {SDLK_AC_BACK, KeyCode::Escape},
                 {SDLK_RETURN, KeyCode::Return},
                 {SDLK_KP_ENTER, KeyCode::Return},
                 {SDLK_LEFT, KeyCode::LeftArrow},
                 {SDLK_SPACE, KeyCode::Space},
                 {SDLK_DELETE, KeyCode::Delete},
                 {SDLK_HOME, KeyCode::Home},
                 {SDLK_END, KeyCode::End},
                 {SDLK_RCTRL, KeyCode::RightControl},
                 {SDLK_CAPSLOCK, KeyCode::None}};
    for (const auto& c : cases) EXPECT_EQ(SdlInput::MapKey(c.sdl), c.key) << SDL_GetKeyName(c.sdl);
}

// Handle records what happened, and the assertions read it after BeginFrame. Each step therefore
// sends its events first, starts a frame, then looks.
TEST(SdlInputEvents, KeysAndButtonsReachTheEngineAndBlockingLiftsAHeldButton) {
    engine::InputState in;
    SdlInput input(in);
    // A drawable twice the window's size, so that the click at (100, 60) lands at x = 200 and y =
    // 720 - 120 = 600.
    input.SetSizes(640, 360, 1280, 720);
    SDL_Event e{};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = 100;
    e.button.y = 60;
    input.Handle(e);
    // SDL_Event is a union: without clearing it, bytes of the button event would remain in the key
    // event.
    e = {};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = SDLK_w;
    input.Handle(e);
    in.BeginFrame();
    EXPECT_TRUE(in.GetMouseButtonDown(0));
    EXPECT_FLOAT_EQ(in.mousePosition().x, 200);
    EXPECT_FLOAT_EQ(in.mousePosition().y, 600);
    EXPECT_TRUE(in.GetKeyDown(KeyCode::W));

    // an ad takes the screen while the button is held: the game sees it go up, and no new press
    input.SetBlocked(true);
    // This press arrives while input is blocked and has to be dropped; otherwise the button would
    // read as held again in the frame that reports its release.
    e = {};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.button = SDL_BUTTON_LEFT;
    input.Handle(e);
    in.BeginFrame();
    EXPECT_TRUE(in.GetMouseButtonUp(0));
    EXPECT_FALSE(in.GetMouseButton(0));

    // focus lost: held keys are let go
    input.SetBlocked(false);
    // No SDL_KEYUP is sent for W anywhere in this test, so the release seen in the next frame has
    // to be made up by the input side.
    input.ReleaseAll();
    in.BeginFrame();
    EXPECT_TRUE(in.GetKeyUp(KeyCode::W));
    EXPECT_FALSE(in.GetKey(KeyCode::W));
}

TEST(SdlInputEvents, TypedTextCompositionAndKeyRepeatsReachTheEngine) {
    engine::InputState in;
    SdlInput input(in);
    input.SetSizes(640, 360, 1280, 720);
    // Builds a key-down event; SDL marks those that come from holding a key with a nonzero repeat
    // field.
    auto key = [&](SDL_Keycode sym, bool repeat, Uint16 mod) {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.keysym.sym = sym;
        e.key.keysym.mod = mod;
        e.key.repeat = repeat ? 1 : 0;
        input.Handle(e);
    };
    auto text = [&](Uint32 type, const char* utf8) {
        SDL_Event e{};
        e.type = type;
        // Typed text and composition sit in different members of the event union, so the type
        // decides which one is filled. SDL_strlcpy cuts the text to the fixed buffer and ends it
        // with a null.
        if (type == SDL_TEXTINPUT)
            SDL_strlcpy(e.text.text, utf8, sizeof e.text.text);
        else
            SDL_strlcpy(e.edit.text, utf8, sizeof e.edit.text);
        input.Handle(e);
    };
    text(SDL_TEXTEDITING, "\xE3\x81\xAB");
    in.BeginFrame();
    EXPECT_EQ(in.composition(), "\xE3\x81\xAB");
    EXPECT_EQ(in.typedText(), "");
    // the input method commits: the text is typed and the composition is over
    text(SDL_TEXTINPUT, "\xE3\x81\xAB");
    text(SDL_TEXTINPUT, "a");
    in.BeginFrame();
    // The literal is split because a hex escape takes every hex digit that follows: "\xABa" would
    // be read as one escape too large for a char. Both commits fall in the same frame and are
    // joined in order.
    EXPECT_EQ(in.typedText(),
              "\xE3\x81\xAB"
              "a");
    EXPECT_EQ(in.composition(), "");
    in.BeginFrame();
    EXPECT_EQ(in.typedText(), "") << "typed text is seen by one frame";

    // One press and two repeats before a single frame: keyPresses keeps all three in order, each
    // with the modifiers of its own event, while the key's state goes down once. A left or a right
    // modifier key counts alike.
    key(SDLK_BACKSPACE, false, KMOD_NONE);
    key(SDLK_BACKSPACE, true, KMOD_LSHIFT);
    key(SDLK_BACKSPACE, true, KMOD_RCTRL);
    in.BeginFrame();
    ASSERT_EQ(in.keyPresses().size(), 3u);
    EXPECT_TRUE(in.GetKeyDown(KeyCode::Backspace)) << "the key itself went down once";
    EXPECT_FALSE(in.keyPresses()[0].shift);
    EXPECT_TRUE(in.keyPresses()[1].shift);
    EXPECT_TRUE(in.keyPresses()[2].control);
    key(SDLK_BACKSPACE, true, KMOD_NONE);
    in.BeginFrame();
    EXPECT_FALSE(in.GetKeyDown(KeyCode::Backspace)) << "a repeat is not a new press of the key";
    EXPECT_EQ(in.keyPresses().size(), 1u);

    // while an ad has the screen nothing is typed
    input.SetBlocked(true);
    text(SDL_TEXTINPUT, "x");
    in.BeginFrame();
    EXPECT_EQ(in.typedText(), "");
}

// The first tap goes down at 0.0 and up at 0.05. The late case is past the limit whether the gap
// is taken from the press or from the release, by 0.2 or 0.15 seconds.
TEST(TouchTrackerTest, AQuickSecondTapNearTheFirstCountsTwoAndAFarOrLateOneStartsAgain) {
    struct Case {
        const char* what;
        double secondAt;
        Vector2 secondPos;
        int expectedTaps;
    } cases[] = {
        {"quick and near", 0.2, {105, 100}, 2},
        {"too late", 0.2 + TouchTracker::kMultiTapSeconds, {100, 100}, 1},
        {"too far", 0.2, {100 + TouchTracker::kMultiTapDistance + 5, 100}, 1},
    };
    for (const auto& c : cases) {
        TouchTracker t;
        t.Down(7, {100, 100}, 0.0);
        t.Up(7, {100, 100}, 0.05);
        // Two frames are taken to use up the first tap's began and ended phases; left in, they
        // would make the frame checked below hold more than one touch.
        t.TakeFrame();
        t.TakeFrame();
        // Another finger id on purpose: time and place decide the tap count, not SDL's id.
        t.Down(9, c.secondPos, c.secondAt);
        auto frame = t.TakeFrame();
        ASSERT_EQ(frame.size(), 1u) << c.what;
        EXPECT_EQ(frame[0].tapCount, c.expectedTaps) << c.what;
    }
}

TEST(TouchTrackerTest, PhasesIdsAndMovementOverFrames) {
    TouchTracker t;
    // SDL's ids can be any large number; the tracker hands out the smallest free one from 0, so
    // 1000 becomes 0 and 2000 becomes 1.
    t.Down(1000, {10, 10}, 0);
    t.Down(2000, {50, 50}, 0);
    auto f1 = t.TakeFrame();
    ASSERT_EQ(f1.size(), 2u);
    EXPECT_EQ(f1[0].phase, TouchPhase::Began);
    EXPECT_EQ(f1[0].fingerId, 0);
    EXPECT_EQ(f1[1].fingerId, 1);

    // two moves in one frame add up; the still finger is stationary
    t.Move(1000, {15, 10});
    t.Move(1000, {20, 14});
    // The delta runs from the last frame's place to the latest: (20, 14) - (10, 10) = (10, 4).
    auto f2 = t.TakeFrame();
    EXPECT_EQ(f2[0].phase, TouchPhase::Moved);
    EXPECT_FLOAT_EQ(f2[0].deltaPosition.x, 10);
    EXPECT_FLOAT_EQ(f2[0].deltaPosition.y, 4);
    EXPECT_EQ(f2[1].phase, TouchPhase::Stationary);

    // the first finger lifts; its small id is free for the next finger
    t.Up(1000, {20, 14}, 0.5);
    // The lifted finger is still listed in this frame as ended, and is gone from the next.
    auto f3 = t.TakeFrame();
    EXPECT_EQ(f3[0].phase, TouchPhase::Ended);
    t.Down(3000, {200, 200}, 2.0);
    auto f4 = t.TakeFrame();
    ASSERT_EQ(f4.size(), 2u);
    // The new finger is listed second though its id is 0: the list is not sorted by id, so a
    // finger must be found by fingerId and not by index.
    EXPECT_EQ(f4[1].fingerId, 0);
    EXPECT_EQ(f4[1].phase, TouchPhase::Began);

    // a tap that starts and ends between two frames is still seen: began, then ended
    TouchTracker quick;
    quick.Down(5, {1, 1}, 0);
    quick.Up(5, {1, 1}, 0.01);
    // Both events came before this frame, so the end is held back for the next one, and the touch
    // is dropped after that.
    auto q1 = quick.TakeFrame();
    ASSERT_EQ(q1.size(), 1u);
    EXPECT_EQ(q1[0].phase, TouchPhase::Began);
    auto q2 = quick.TakeFrame();
    ASSERT_EQ(q2.size(), 1u);
    EXPECT_EQ(q2[0].phase, TouchPhase::Ended);
    EXPECT_TRUE(quick.TakeFrame().empty());
    EXPECT_FALSE(quick.active());
}

TEST(RichTextTest, TagsBecomeStyledRunsAndUnknownMarkupStaysAsWritten) {
    using backends::sdl::ParseRichText;
    // An alpha below 1 lets the check further down tell a product of alphas from a replaced one.
    engine::Color base{0.2f, 0.2f, 0.2f, 0.5f};
    struct Expect {
        std::string text;
        bool bold, colored;
    };
    // A malformed opening tag stays as text, yet its closing tag is swallowed, as is a stray one,
    // which also splits the run. An icon's run is not bold even inside a bold tag.
    struct Case {
        const char* input;
        std::vector<Expect> runs;
    } cases[] = {
        {"plain", {{"plain", false, false}}},
        {"a <b>bold</b> word", {{"a ", false, false}, {"bold", true, false}, {" word", false, false}}},
        {"<color=#ff0000>red <b>both</b></color>", {{"red ", false, true}, {"both", true, true}}},
        {"1 < 2 and <u>x</u>", {{"1 < 2 and <u>x</u>", false, false}}},
        {"<color=nonsense>x</color>", {{"<color=nonsense>x", false, false}}},
        {"stray </b>close", {{"stray ", false, false}, {"close", false, false}}},
        {"open <b", {{"open <b", false, false}}},
        {"<icon=nope>x", {{"<icon=nope>x", false, false}}},
        {"<b><icon=coin></b> 500", {{engine::IconText(engine::Icon::Coin), false, false}, {" 500", false, false}}},
    };
    for (const auto& c : cases) {
        auto runs = ParseRichText(c.input, true, base, 20);
        ASSERT_EQ(runs.size(), c.runs.size()) << c.input;
        for (size_t i = 0; i < runs.size(); ++i) {
            EXPECT_EQ(runs[i].text, c.runs[i].text) << c.input;
            EXPECT_EQ(runs[i].bold, c.runs[i].bold) << c.input;
            EXPECT_EQ(runs[i].colored, c.runs[i].colored) << c.input;
        }
    }
    auto colored = ParseRichText("<color=#00ff0080>g</color>", true, base, 20);
    ASSERT_EQ(colored.size(), 1u);
    EXPECT_FLOAT_EQ(colored[0].color.g, 1.0f);
    EXPECT_NEAR(colored[0].color.a, 0.5f * 128 / 255.0f, 1e-4);  // the tag's alpha times the label's

    // A newline character and a br tag each give a run of their own: one, break, two, break, three
    // make five.
    auto lines = ParseRichText("one\ntwo<br>three", true, base, 20);
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_TRUE(lines[1].newline);
    EXPECT_TRUE(lines[3].newline);

    auto sized = ParseRichText("<size=40>big</size>", true, base, 20);
    EXPECT_FLOAT_EQ(sized[0].size, 40);

    // an icon is a run of its own in the icon face, and text on either side stays in the text face
    auto icon = ParseRichText("Buy <icon=shop>now", true, base, 20);
    ASSERT_EQ(icon.size(), 3u);
    EXPECT_FALSE(icon[0].icon);
    EXPECT_TRUE(icon[1].icon);
    EXPECT_FALSE(icon[2].icon);

    // With markup switched off the same tags are plain text in one run.
    auto off = ParseRichText("<b>x</b>", false, base, 20);
    ASSERT_EQ(off.size(), 1u);
    EXPECT_EQ(off[0].text, "<b>x</b>");
}

// The extension is added where the name lacks it, and subfolders are allowed. Names that climb
// out, absolute ones and the empty one give an empty path; joining an absolute path with operator/
// would otherwise replace the folder altogether.
TEST(SdlAudioFiles, ClipNamesStayInsideTheSoundsFolder) {
    engine::Engine e{engine::EngineOptions{nullptr, 1}};
    backends::sdl::SdlAudio audio(e, "sounds");
    EXPECT_EQ(audio.FileFor("click"), std::filesystem::path("sounds/click.wav"));
    EXPECT_EQ(audio.FileFor("ui/click.wav"), std::filesystem::path("sounds/ui/click.wav"));
    EXPECT_TRUE(audio.FileFor("../secret").empty());
    EXPECT_TRUE(audio.FileFor("/etc/passwd").empty());
    EXPECT_TRUE(audio.FileFor("").empty());
}

}  // namespace
