// The text field: edits as keys make them, characters of several bytes, the length limit, the clipboard, the
// pointer, the keyboard's typed text through the frame's input, and the screen keyboard's request.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/TestResets.h"
#include "engine/input/Clipboard.h"
#include "engine/input/Input.h"
#include "engine/scene/Engine.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextField.h"
#include "engine/ui/TextMetrics.h"

namespace {

using engine::KeyCode;
using engine::KeyPress;
using engine::TextField;
using engine::Vector2;

constexpr float kFrame = 1.0f / 60.0f;

// A 400 x 60 field centred on (640, 360) of a 1280 x 720 screen, its text at 20 units: with the estimated
// measure every character is 10 pixels wide and the text starts 12 pixels in, at x = 452.
struct TextFieldTest : ::testing::Test {
    engine::Engine e{engine::EngineOptions{nullptr, 1}};
    TextField* field = nullptr;
    engine::Text* placeholder = nullptr;
    engine::GameObject* other = nullptr;  // an image beside the field
    // The field spans x 440 to 840, and its text begins 12 pixels inside the left edge.
    static constexpr float kTextLeft = 452;

    void SetUp() override {
        // The clipboard and the event system are reached through static calls, not through this
        // fixture's engine, so the reset runs on both sides of a test.
        engine::ResetAllForTests();
        engine::Engine::BuildScope scope(e);
        // The pointer positions in the tests are written for this screen size; with another one
        // the field would not be centred on (640, 360).
        e.screenWidth = 1280;
        e.screenHeight = 720;
        auto* canvas = e.CreateObject("Canvas");
        canvas->AddComponent<engine::RectTransform>()->Stretch();
        canvas->AddComponent<engine::Canvas>();
        auto* go = e.CreateObject("Field", &canvas->transform());
        go->AddComponent<engine::RectTransform>()->sizeDelta = {400, 60};
        go->AddComponent<engine::Image>();
        field = go->AddComponent<TextField>();
        auto* text = e.CreateObject("Text", &go->transform());
        text->AddComponent<engine::RectTransform>();
        field->textComponent = text->AddComponent<engine::Text>();
        // The character width of 10 pixels that X() counts with depends on this size.
        field->textComponent->fontSize = 20;
        auto* hint = e.CreateObject("Placeholder", &go->transform());
        hint->AddComponent<engine::RectTransform>()->Stretch();
        placeholder = hint->AddComponent<engine::Text>();
        placeholder->text = "Type here";
        field->placeholder = placeholder;
        other = e.CreateObject("Other", &canvas->transform());
        auto* ort = other->AddComponent<engine::RectTransform>();
        // Puts the image's centre at (640, 160), well below the field, which spans y 330 to 390. A
        // click there hits something that is not the field.
        ort->anchoredPosition = {0, -200};
        ort->sizeDelta = {200, 60};
        other->AddComponent<engine::Image>();
        // The tests start from a field that has already been through a frame; the placeholder
        // test, for one, checks its state before running any frame itself.
        e.Frame(kFrame);
    }
    void TearDown() override { engine::ResetAllForTests(); }

    // Offsets are in bytes, and the anchor may lie after the caret, as in a selection made
    // backwards. The text goes in first because the offsets refer to it, and it goes in without
    // notice so that listeners record just the edits under test.
    void Start(const std::string& text, size_t anchor, size_t caret) {
        field->SetTextWithoutNotify(text);
        field->Select(anchor, caret);
    }
    // Runs a frame with the button down, so that the press and the later release are seen in
    // separate frames. A drag is a Press, a new pointer position with a frame of its own, then
    // Release.
    void Press(Vector2 at) {
        e.input().SetPointer(at);
        e.input().SetMouseButton(0, true);
        e.Frame(kFrame);
    }
    void Release() {
        e.input().SetMouseButton(0, false);
        e.Frame(kFrame);
    }
    void Click(Vector2 at) {
        Press(at);
        Release();
    }
    // Screen x of the boundary before the character of that index: X(0) is 452 and X(3) is 482. It
    // holds while the text is not scrolled.
    float X(size_t characters) const { return kTextLeft + 10.0f * static_cast<float>(characters); }
};

// Shift comes before control, so a shortcut is written K(key, false, true).
KeyPress K(KeyCode k, bool shift = false, bool control = false) {
    return {k, shift, control};
}

TEST_F(TextFieldTest, EditsMoveTheCaretAndTheSelectionAsKeysDo) {
    struct Case {
        const char* what;
        std::string text;
        size_t anchor, caret;
        std::vector<KeyPress> keys;
        std::string typed;  // inserted after the keys
        std::string wantText;
        size_t wantAnchor, wantCaret;
    };
    // A plain arrow on a selection just collapses it: from anchor 1 and caret 4, Left ends at 1
    // and not at 0. With shift the anchor stays put and the caret alone moves, so two steps left
    // from 5 give anchor 5 and caret 3. In the row for up and down the caret goes from 2 to 0 and
    // then to 5.
    const Case cases[] = {
        {"typing at the end", "hello", 5, 5, {}, "!", "hello!", 6, 6},
        {"typing in the middle", "helo", 3, 3, {}, "l", "hello", 4, 4},
        {"backspace at the start does nothing", "abc", 0, 0, {K(KeyCode::Backspace)}, "", "abc", 0, 0},
        {"backspace takes the character before", "abc", 2, 2, {K(KeyCode::Backspace)}, "", "ac", 1, 1},
        {"delete at the end does nothing", "abc", 3, 3, {K(KeyCode::Delete)}, "", "abc", 3, 3},
        {"delete takes the character after", "abc", 1, 1, {K(KeyCode::Delete)}, "", "ac", 1, 1},
        {"left at the start stays", "abc", 0, 0, {K(KeyCode::LeftArrow)}, "", "abc", 0, 0},
        {"right at the end stays", "abc", 3, 3, {K(KeyCode::RightArrow)}, "", "abc", 3, 3},
        {"shift and left twice select two",
         "hello",
         5,
         5,
         {K(KeyCode::LeftArrow, true), K(KeyCode::LeftArrow, true)},
         "",
         "hello",
         5,
         3},
        {"shift and right past the end stop there",
         "ab",
         1,
         1,
         {K(KeyCode::RightArrow, true), K(KeyCode::RightArrow, true)},
         "",
         "ab",
         1,
         2},
        {"left collapses a selection to its start", "hello", 1, 4, {K(KeyCode::LeftArrow)}, "", "hello", 1, 1},
        {"right collapses a selection to its end", "hello", 4, 1, {K(KeyCode::RightArrow)}, "", "hello", 4, 4},
        {"typing replaces the selection", "hello", 1, 4, {}, "EL", "hELo", 3, 3},
        {"backspace deletes the selection only", "hello", 4, 1, {K(KeyCode::Backspace)}, "", "ho", 1, 1},
        {"delete deletes the selection only", "hello", 1, 4, {K(KeyCode::Delete)}, "", "ho", 1, 1},
        {"shift and home select to the start", "hello", 3, 3, {K(KeyCode::Home, true)}, "", "hello", 3, 0},
        {"shift and end select to the end", "hello", 2, 2, {K(KeyCode::End, true)}, "", "hello", 2, 5},
        {"up and down are home and end",
         "hello",
         2,
         2,
         {K(KeyCode::UpArrow), K(KeyCode::DownArrow)},
         "",
         "hello",
         5,
         5},
        {"control A selects all, typing replaces it", "hello", 2, 2, {K(KeyCode::A, false, true)}, "x", "x", 1, 1},
        {"a letter key without control is left to the typed text", "ab", 2, 2, {K(KeyCode::A)}, "", "ab", 2, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Start(c.text, c.anchor, c.caret);
        for (const auto& k : c.keys) field->HandleKey(k);
        // Rows without typed text skip the insertion, because some of them end with a selection
        // still open and typing replaces a selection.
        if (!c.typed.empty()) field->Insert(c.typed);
        EXPECT_EQ(field->text(), c.wantText);
        EXPECT_EQ(field->anchor(), c.wantAnchor);
        EXPECT_EQ(field->caret(), c.wantCaret);
    }
}

// "a" 1 byte, "é" 2, "€" 3, "😀" 4, "b" 1: byte offsets 0 1 3 6 10 11.
TEST_F(TextFieldTest, TheCaretStepsOverWholeCharactersOfSeveralBytes) {
    // The literal is split before the b because a hex escape takes in every hex digit that follows
    // it, and b is one.
    const std::string text =
        "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"
        "b";
    Start(text, text.size(), text.size());
    std::vector<size_t> seen;
    // Five characters need five steps, so the sixth press comes when the caret is already at 0.
    // That the first step right then leads to 1 shows that it stayed there.
    for (int i = 0; i < 6; ++i) {
        seen.push_back(field->caret());
        field->HandleKey(K(KeyCode::LeftArrow));
    }
    EXPECT_EQ(seen, (std::vector<size_t>{11, 10, 6, 3, 1, 0}));
    // The last two values are both 11: one more press at the end of the text moves nothing.
    for (size_t want : {1, 3, 6, 10, 11, 11}) {
        field->HandleKey(K(KeyCode::RightArrow));
        EXPECT_EQ(field->caret(), want);
    }
    EXPECT_EQ(TextField::CharacterCount(text), 5u);

    struct Case {
        const char* what;
        size_t caret;
        KeyCode key;
        std::string want;
    };
    // The carets are byte offsets into the same 11 bytes. Backspace at 10 removes bytes 6 to 9,
    // Delete at 3 removes bytes 3 to 5, and Backspace at 3 removes bytes 1 and 2.
    const Case cases[] = {
        {"backspace after the four-byte character takes all four", 10, KeyCode::Backspace,
         "a\xC3\xA9\xE2\x82\xAC"
         "b"},
        {"delete before the three-byte character takes all three", 3, KeyCode::Delete,
         "a\xC3\xA9\xF0\x9F\x98\x80"
         "b"},
        {"backspace after the two-byte character takes both", 3, KeyCode::Backspace,
         "a\xE2\x82\xAC\xF0\x9F\x98\x80"
         "b"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Start(text, c.caret, c.caret);
        field->HandleKey(K(c.key));
        EXPECT_EQ(field->text(), c.want);
    }
    // a position inside a character is moved back to its start, never left there
    Start(text, 2, 8);
    // Offset 2 lies inside the character at 1 to 2 and offset 8 inside the one at 6 to 9, so the
    // selection becomes bytes 1 to 5, two whole characters.
    EXPECT_EQ(field->anchor(), 1u);
    EXPECT_EQ(field->caret(), 6u);
    EXPECT_EQ(field->selectedText(), "\xC3\xA9\xE2\x82\xAC");
}

TEST_F(TextFieldTest, OutsideTextKeepsOnlyWholeCharactersAndNoControls) {
    struct Case {
        const char* what;
        std::string in, out;
    };
    // Bad bytes are dropped without a replacement character, and the good ones around them are
    // kept. The overlong row spells U+002F in two bytes, the surrogate is U+D800, and the row past
    // the end would be U+110000. Where a character is cut short before b, the b must not be
    // swallowed as its missing byte.
    const Case cases[] = {
        {"plain text stays", "https://example.org/a b.png", "https://example.org/a b.png"},
        {"a stray byte",
         "a\xFF"
         "b",
         "ab"},
        {"a lone continuation byte",
         "a\x80"
         "b",
         "ab"},
        {"an overlong slash",
         "a\xC0\xAF"
         "b",
         "ab"},
        {"a surrogate",
         "a\xED\xA0\x80"
         "b",
         "ab"},
        {"past the last code point",
         "a\xF4\x90\x80\x80"
         "b",
         "ab"},
        {"a character cut short at the end", "ab\xE2\x82", "ab"},
        {"a character cut short before another",
         "a\xE2\x82"
         "b",
         "ab"},
        {"line breaks and tabs of a pasted line", "\tpath/to/pic.png\r\n", "path/to/pic.png"},
        {"a C1 control",
         "a\xC2\x85"
         "b",
         "ab"},
        {"delete",
         "a\x7F"
         "b",
         "ab"},
        {"characters of every length", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(TextField::Clean(c.in), c.out);
        // Text set from code goes through the same cleaning as Clean, and the caret lands after
        // the last byte that was kept.
        field->SetText(c.in);
        EXPECT_EQ(field->text(), c.out);
        EXPECT_EQ(field->caret(), c.out.size());
    }
}

TEST_F(TextFieldTest, TheLimitCountsCharactersAndCutsWhatComesInAtIt) {
    struct Case {
        const char* what;
        int limit;
        std::string text;
        size_t anchor, caret;
        std::string pasted;
        std::string want;
        size_t wantCaret;
    };
    // What fits is the limit less the characters that stay. With limit 6, "abcdef" and two
    // characters selected, four stay and two of "XYZ" come in. With limit 3 after "a", two
    // characters of 3 and 4 bytes fit, which puts the caret at byte 1 + 3 + 4 = 8. A limit of 0
    // means none.
    const Case cases[] = {
        {"a long address into an empty field", 10, "", 0, 0, "https://example.org/picture.png", "https://ex", 10},
        {"into the middle, the rest kept", 6, "abcd", 2, 2, "XYZ", "abXYcd", 4},
        {"in place of a selection, which makes room", 6, "abcdef", 2, 4, "XYZ", "abXYef", 4},
        {"at the limit, nothing more comes in", 3, "abc", 3, 3, "d", "abc", 3},
        {"never half a character", 3, "a", 1, 1, "\xE2\x82\xAC\xF0\x9F\x98\x80\xC3\xA9",
         "a\xE2\x82\xAC\xF0\x9F\x98\x80", 8},
        {"several-byte characters count once", 3, "\xC3\xA9\xC3\xA9", 4, 4, "\xE2\x82\xAC\xE2\x82\xAC",
         "\xC3\xA9\xC3\xA9\xE2\x82\xAC", 7},
        {"no limit", 0, "", 0, 0, std::string(300, 'x'), std::string(300, 'x'), 300},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Lifted before the starting text goes in, so that the limit of the row before has no say
        // in it; the row's own limit then meets the paste alone.
        field->characterLimit = 0;
        Start(c.text, c.anchor, c.caret);
        field->characterLimit = c.limit;
        engine::Clipboard::SetText(c.pasted);
        field->HandleKey(K(KeyCode::V, false, true));
        EXPECT_EQ(field->text(), c.want);
        EXPECT_EQ(field->caret(), c.wantCaret);
        // Anchor and caret meet after a paste, so nothing is left selected.
        EXPECT_EQ(field->anchor(), c.wantCaret);
    }
    // text set from code is held to the limit too
    field->characterLimit = 4;
    field->SetText("\xF0\x9F\x98\x80\xF0\x9F\x98\x80\xF0\x9F\x98\x80\xF0\x9F\x98\x80\xF0\x9F\x98\x80");
    EXPECT_EQ(TextField::CharacterCount(field->text()), 4u);
    // Four of the five characters stay, at 4 bytes each.
    EXPECT_EQ(field->text().size(), 16u);
}

TEST_F(TextFieldTest, CopyAndCutPutTheSelectionOnTheClipboard) {
    std::vector<std::string> changes;
    field->onValueChanged.AddListener([&](std::string t) { changes.push_back(t); });
    Start("hello world", 6, 11);
    engine::Clipboard::SetText("before");
    field->HandleKey(K(KeyCode::C, false, true));
    EXPECT_EQ(engine::Clipboard::GetText(), "world");
    EXPECT_EQ(field->text(), "hello world");
    EXPECT_TRUE(changes.empty()) << "a copy changes nothing";

    // With an empty selection neither copy nor cut may touch the clipboard, the text or the
    // listener; the list of changes checked further down has no entry for them.
    field->Select(0, 0);
    field->HandleKey(K(KeyCode::C, false, true));
    field->HandleKey(K(KeyCode::X, false, true));
    EXPECT_EQ(engine::Clipboard::GetText(), "world") << "with nothing selected the clipboard keeps what it had";
    EXPECT_EQ(field->text(), "hello world");

    field->Select(0, 6);
    field->HandleKey(K(KeyCode::X, false, true));
    EXPECT_EQ(engine::Clipboard::GetText(), "hello ");
    EXPECT_EQ(field->text(), "world");
    // The cut took the front of the text away, so the caret has to go to the end for the paste to
    // be appended.
    field->HandleKey(K(KeyCode::End));
    field->HandleKey(K(KeyCode::V, false, true));
    EXPECT_EQ(field->text(), "worldhello ");
    // One notice for the cut and one for the paste, each with the whole text after the edit.
    EXPECT_EQ(changes, (std::vector<std::string>{"world", "worldhello "}));

    // the platform's clipboard, when a backend hands one in
    std::string platform = "from the system";
    // The first function reads the system's text and the second writes it. Both hold a reference
    // to the local string, so they may be called just while this test's body is running.
    engine::Clipboard::SetPlatform({[&] { return platform; },
                                    [&](const std::string& t) {
                                        platform = t;
                                        return true;
                                    }});
    field->SelectAll();
    field->HandleKey(K(KeyCode::C, false, true));
    EXPECT_EQ(platform, "worldhello ");
    // Changed behind the field's back: the paste has to ask the platform again and not use the
    // text copied a moment ago. Everything is still selected, so the pasted text replaces it all.
    platform = "pasted";
    field->HandleKey(K(KeyCode::V, false, true));
    EXPECT_EQ(field->text(), "pasted");
}

TEST_F(TextFieldTest, ThePointerPlacesTheCaretDragsASelectionAndAPressElsewhereEndsTheEditing) {
    field->SetText("abcdefghij");
    std::vector<std::string> ended;
    field->onEndEdit.AddListener([&](std::string t) { ended.push_back(t); });
    // The press is at x 484, nearest to the boundary at 482, so the caret goes before the fourth
    // character.
    Click({X(3) + 2, 360});
    EXPECT_TRUE(field->focused());
    EXPECT_EQ(field->caret(), 3u);
    EXPECT_FALSE(field->hasSelection());
    EXPECT_NEAR(field->ScreenX(3), X(3), 0.01f);

    // a drag selects from where it went down, either way
    Press({X(2) - 3, 360});
    // The press at 469 takes the boundary at 472 as the anchor, and the drag to 526 takes the one
    // at 522 as the caret, which selects characters 2 to 6.
    e.input().SetPointer({X(7) + 4, 360});
    e.Frame(kFrame);
    Release();
    EXPECT_EQ(field->anchor(), 2u);
    EXPECT_EQ(field->caret(), 7u);
    EXPECT_EQ(field->selectedText(), "cdefg");
    // This drag ends at x 412, outside the field, and still goes on selecting; the caret stops at
    // 0 while the anchor stays at 9.
    Press({X(9), 360});
    e.input().SetPointer({X(0) - 40, 360});  // past the left edge: the start
    e.Frame(kFrame);
    Release();
    EXPECT_EQ(field->anchor(), 9u);
    EXPECT_EQ(field->caret(), 0u);

    // shift and a click extend the selection from the anchor
    Click({X(4), 360});
    // The key is held through both frames of the click, so the press moves the caret and leaves
    // the anchor at 4.
    e.input().SetKey(KeyCode::LeftShift, true);
    Click({X(8), 360});
    e.input().SetKey(KeyCode::LeftShift, false);
    EXPECT_EQ(field->anchor(), 4u);
    EXPECT_EQ(field->caret(), 8u);
    // Dragging out of the field and letting go there did not count as an end of editing.
    EXPECT_TRUE(ended.empty());

    // The centre of the other image. The press there takes the focus away, and the end of editing
    // is reported once with the final text.
    Click({640, 160});
    EXPECT_FALSE(field->focused());
    EXPECT_FALSE(engine::EventSystem::IsEditingText());
    EXPECT_EQ(ended, (std::vector<std::string>{"abcdefghij"}));
    // typing now goes nowhere
    e.input().AddText("zz");
    e.Frame(kFrame);
    EXPECT_EQ(field->text(), "abcdefghij");
}

TEST_F(TextFieldTest, TheFramesTypedTextAndKeysReachTheFocusedFieldAndEnterSubmits) {
    std::vector<std::string> submitted;
    field->onSubmit.AddListener([&](std::string t) { submitted.push_back(t); });
    EXPECT_FALSE(e.input().textInputWanted);
    Click({640, 360});
    EXPECT_TRUE(e.input().textInputWanted) << "the screen keyboard is asked for";
    // The rectangle handed to the screen keyboard is the field's own on the screen, 400 wide from
    // x 440.
    const engine::Rect r = e.input().textInputRect;
    EXPECT_NEAR(r.x, 440, 0.01f);
    EXPECT_NEAR(r.width, 400, 0.01f);

    // Text added in several pieces before a frame arrives joined, in the order it was added.
    e.input().AddText("ab");
    e.input().AddText("\xC3\xA9");
    e.Frame(kFrame);
    EXPECT_EQ(field->text(), "ab\xC3\xA9");
    // the first press comes with the key going down, the rest as the keyboard's repeats, all in one frame
    e.input().SetKey(KeyCode::Backspace, true);
    // The press and one repeat make two deletions, first the two-byte character and then the b,
    // which leaves "a".
    e.input().AddKeyRepeat(KeyCode::Backspace, false, false);
    e.Frame(kFrame);
    EXPECT_EQ(field->text(), "a");
    e.input().SetKey(KeyCode::Backspace, false);
    // control held through the key's press makes it a shortcut
    e.input().SetKey(KeyCode::LeftControl, true);
    e.input().SetKey(KeyCode::A, true);
    e.Frame(kFrame);
    e.input().SetKey(KeyCode::A, false);
    e.input().SetKey(KeyCode::LeftControl, false);
    EXPECT_EQ(field->selectedText(), "a");

    // the input method's unfinished text shows at the caret and is not the field's text until it is typed
    e.input().SetComposition("\xE3\x81\xAB");
    e.Frame(kFrame);
    EXPECT_EQ(field->text(), "a");
    e.input().SetComposition("");
    // Drops the selection and puts the caret after the "a", so the unfinished text is shown behind
    // it.
    field->HandleKey(K(KeyCode::End));
    e.input().SetComposition("\xE3\x81\xAB");
    e.Frame(kFrame);
    EXPECT_EQ(field->textComponent->text, "a\xE3\x81\xAB");
    EXPECT_FALSE(placeholder->enabled());
    // The input method finishes by clearing its unfinished text and sending the same characters as
    // typed text; the frame then has to hold them once, not twice.
    e.input().SetComposition("");
    e.input().AddText("\xE3\x81\xAB");
    e.Frame(kFrame);
    EXPECT_EQ(field->text(), "a\xE3\x81\xAB");

    e.input().SetKey(KeyCode::Return, true);
    e.Frame(kFrame);
    e.input().SetKey(KeyCode::Return, false);
    EXPECT_EQ(submitted, (std::vector<std::string>{"a\xE3\x81\xAB"}));
    EXPECT_FALSE(field->focused()) << "Enter ends the editing";
    // The request for the screen keyboard is checked after one more frame, as the editing ended in
    // the middle of the last one.
    e.Frame(kFrame);
    EXPECT_FALSE(e.input().textInputWanted);
}

TEST_F(TextFieldTest, ThePlaceholderShowsOnlyOnAnEmptyFieldAndTheTextIsNeverReadAsMarkup) {
    EXPECT_TRUE(placeholder->enabled());
    field->SetText("<b>x</b>");
    // The text component and the placeholder are checked after a frame has brought them up to date
    // with the new text.
    e.Frame(kFrame);
    EXPECT_FALSE(placeholder->enabled());
    EXPECT_FALSE(field->textComponent->richText);
    EXPECT_EQ(field->textComponent->text, "<b>x</b>");
    field->SetText("");
    e.Frame(kFrame);
    EXPECT_TRUE(placeholder->enabled());
}

TEST_F(TextFieldTest, ALongTextScrollsSoThatTheCaretStaysInsideTheField) {
    // 376 pixels show between the paddings: 37 characters
    field->SetText(std::string(60, 'x'));
    Click({X(1), 360});  // the click lands where the text has scrolled to
    // The click gives the field the focus but leaves the caret at a place that depends on the
    // scroll, so End fixes where it is. The 60 characters take 600 pixels, far more than fit.
    field->HandleKey(K(KeyCode::End));
    // Brings the scroll up to date with the caret without running a frame.
    field->Refresh();
    const float left = 440, right = 840;
    EXPECT_GT(field->scroll(), 0);
    EXPECT_GE(field->ScreenX(field->caret()), left);
    EXPECT_LE(field->ScreenX(field->caret()), right);
    field->HandleKey(K(KeyCode::Home));
    field->Refresh();
    // Back at the start the scroll is gone altogether, and the text begins at its usual place
    // again.
    EXPECT_EQ(field->scroll(), 0);
    EXPECT_NEAR(field->ScreenX(0), kTextLeft, 0.01f);
}

TEST_F(TextFieldTest, HidingTheFieldEndsItsEditingAndAFieldThatCannotBeEditedTakesNoFocus) {
    int ended = 0;
    field->onEndEdit.AddListener([&](std::string) { ++ended; });
    Click({640, 360});
    ASSERT_TRUE(field->focused());
    // The focus and the notice are checked before any frame runs: hiding the field ends the
    // editing within this call, and reports it once.
    field->gameObject().SetActive(false);
    EXPECT_FALSE(field->focused());
    EXPECT_EQ(ended, 1);
    e.Frame(kFrame);
    EXPECT_FALSE(e.input().textInputWanted);
    field->gameObject().SetActive(true);
    // The object is active again, so this flag is what keeps the same click as before from giving
    // the field the focus.
    field->interactable = false;
    Click({640, 360});
    EXPECT_FALSE(field->focused());
}

}  // namespace
