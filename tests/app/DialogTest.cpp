/*
 * Steps the message dialog, the typewriter label and the picture pop-up through time and checks
 * the UI objects they change. Build wires a SimpleDialog to a window, label, portrait, background
 * and optional button, then gives each message a start action that writes to trace, which shows
 * what began and in which order. Tests act as the player through ReleasePointer or the button's
 * Click, and move time on with Frame and Run.
 */
#include <nlohmann/json.hpp>

#include "engine/graphics/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/ui/ClipPlayer.h"
#include "game/ui/PopUpImageScript.h"
#include "game/ui/SimpleDialog.h"
#include "game/ui/TypewriterSimple.h"
#include "tests/app/AppTestSupport.h"

using namespace engine;

namespace {

// Starts with one line of length 0, so an empty text gives {0} and two breaks alone give {0, 0,
// 0}. Lengths are in bytes.
std::vector<size_t> LineLengths(const std::string& text) {
    std::vector<size_t> out{0};
    for (char c : text) {
        if (c == '\n')
            out.push_back(0);
        else
            ++out.back();
    }
    return out;
}

TEST(DialogTextTest, HardWrapsEveryLimitCharactersAndTurnsBrIntoBreaks) {
    struct Case {
        std::string text;
        int limit;
        std::vector<size_t> lines;
    };
    // A limit of zero or less turns wrapping off. A text that exactly fills its last line gets no
    // break after it: 20 letters at 10 give two lines, not a third empty one.
    const Case cases[] = {
        {std::string(25, 'a'), 10, {10, 10, 5}}, {std::string(20, 'a'), 10, {10, 10}},
        {std::string(10, 'a'), 10, {10}},        {std::string(25, 'a'), 0, {25}},
        {std::string(25, 'a'), -3, {25}},        {std::string(3, 'a'), 1, {1, 1, 1}},
        {"Hello<br>world", 0, {5, 5}},           {"<br><br>", 0, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text + " / " + std::to_string(c.limit));
        EXPECT_EQ(LineLengths(game::SimpleDialog::PrepareText(c.text, c.limit)), c.lines);
    }
    // Breaks are converted before wrapping. In the second text below, "abc", the break and "d"
    // make up the limit of 5, then "efghi" fills the next line and "j" is left over.
    EXPECT_EQ(game::SimpleDialog::PrepareText("Hello<br>world", 0), "Hello\nworld");
    // A break already in the text counts as an ordinary character of its line.
    EXPECT_EQ(game::SimpleDialog::PrepareText("abc<br>defghij", 5), "abc\nd\nefghi\nj");
}

struct DialogTest : dvtest::GameFixture {
    game::SimpleDialog* dialog = nullptr;
    GameObject* window = nullptr;
    Text* label = nullptr;
    Image* portrait = nullptr;
    Button* next = nullptr;
    GameObject* background = nullptr;
    game::ClipPlayer* player = nullptr;
    std::vector<std::string> trace;

    struct Message {
        std::string text;
        // Seconds before the dialog moves on by itself. The tests use -1 for a message that waits
        // for the player.
        float delay;
        // Index into the dialog's characters, of which Build makes three. An index outside the
        // list leaves the portrait as it was.
        int character = 0;
        bool inverted = false;
    };

    // Builds a dialog; the first tick happens on the first frame.
    void Build(const std::vector<Message>& messages, bool withNextButton, bool pause, int limit = 0) {
        Engine::BuildScope scope(*engine);
        window = GameObject::Create("MessageWindow");
        player = window->AddComponent<game::ClipPlayer>();
        player->clip = game::AnimationClip::Create("pop", 0.5f);
        label = GameObject::Create("Text", &window->transform())->AddComponent<Text>();
        portrait = GameObject::Create("Portrait", &window->transform())->AddComponent<Image>();
        background = GameObject::Create("Background");
        // Window and background start hidden, so finding them active later proves that the dialog
        // showed them.
        window->SetActive(false);
        background->SetActive(false);
        dialog = GameObject::Create("Dialog")->AddComponent<game::SimpleDialog>();
        if (withNextButton) {
            next = GameObject::Create("Next")->AddComponent<Button>();
            next->gameObject().SetActive(false);
            dialog->nextButton = next;
            // Copied into the listener, because this local is gone long before a test clicks the
            // button.
            engine::Ref<game::SimpleDialog> d(dialog);
            next->onClick.AddListener([d] { d->NextMessage(); });
        }
        dialog->messageWindow = window;
        dialog->messageText = label;
        dialog->messageCharacter = portrait;
        dialog->backgroundPanel = background;
        dialog->pauseGame = pause;
        dialog->lineLengthLimit = limit;
        dialog->invertedAnimation = game::AnimationClip::Create("popInverted", 0.5f);
        // The sprites have the same content, so tests tell them apart by identity.
        for (int i = 0; i < 3; ++i) dialog->characters.push_back(Sprite::Create(nullptr, {0, 0, 1, 1}));
        // Sized once up front, so the message entries do not move while listeners are being added
        // to them.
        dialog->messages.resize(messages.size());
        for (size_t i = 0; i < messages.size(); ++i) {
            auto& m = dialog->messages[i];
            m.text = messages[i].text;
            m.delay = messages[i].delay;
            m.characterId = messages[i].character;
            m.inverted = messages[i].inverted;
            m.startAction.AddListener([this, i] { trace.push_back("start " + std::to_string(i)); });
        }
    }
    // Press and release need a frame each: the release can be noticed only after a frame in which
    // the button was down.
    void ReleasePointer() {
        engine->input().SetMouseButton(0, true);
        engine->Frame(dvtest::kFrame);
        engine->input().SetMouseButton(0, false);
        engine->Frame(dvtest::kFrame);
    }
};

TEST_F(DialogTest, WaitingMessageStaysUntilThePointerIsReleasedWithoutANextButton) {
    Build({{"one", -1}, {"two", -1}}, false, false);
    Run(5.0f);
    EXPECT_EQ(dialog->currentMessage, 0);
    EXPECT_EQ(label->text, "one");
    EXPECT_TRUE(window->activeSelf());
    EXPECT_TRUE(background->activeSelf());
    ReleasePointer();
    EXPECT_EQ(dialog->currentMessage, 1);
    EXPECT_EQ(label->text, "two");
    ReleasePointer();
    EXPECT_TRUE(dialog->over());
    EXPECT_FALSE(window->activeSelf());
    EXPECT_FALSE(background->activeSelf());
    EXPECT_EQ(trace, (std::vector<std::string>{"start 0", "start 1"}));
}

TEST_F(DialogTest, WithANextButtonOnlyTheButtonAdvances) {
    Build({{"one", -1}, {"two", -1}}, true, false);
    engine->Frame(dvtest::kFrame);
    EXPECT_TRUE(next->gameObject().activeSelf());
    ReleasePointer();
    Run(3.0f);
    EXPECT_EQ(dialog->currentMessage, 0);
    // No frame runs between the click and the checks, so NextMessage must update the label within
    // the call.
    next->Click();
    EXPECT_EQ(label->text, "two");
    next->Click();
    EXPECT_TRUE(dialog->over());
    EXPECT_FALSE(next->gameObject().activeSelf());
}

TEST_F(DialogTest, TimedMessagesAdvanceByThemselvesAndPortraitsFollowTheSpeaker) {
    Build({{"one", 1.0f, 2}, {"two", 0.5f, 7}, {"three", -1, 1}}, true, false);
    engine->Frame(dvtest::kFrame);
    EXPECT_EQ(portrait->sprite, dialog->characters[2]);
    // One frame plus 0.9 s is about 0.92 s, short of the first delay of 1 s; another 0.2 s passes
    // it. The second message then starts near 1 s, lasts 0.5 s and is over by the check at about
    // 1.7 s.
    Run(0.9f);
    EXPECT_EQ(dialog->currentMessage, 0);
    Run(0.2f);
    EXPECT_EQ(dialog->currentMessage, 1);
    EXPECT_EQ(portrait->sprite, dialog->characters[2]) << "no portrait 7: the last one stays";
    Run(0.6f);
    EXPECT_EQ(dialog->currentMessage, 2);
    EXPECT_EQ(portrait->sprite, dialog->characters[1]);
    Run(5.0f);
    EXPECT_EQ(dialog->currentMessage, 2) << "a waiting message never times out";
}

TEST_F(DialogTest, PausedDialogPassesZeroDelayMessagesAtOnce) {
    Build({{"zero", 0}, {"timed", 1.0f}, {"last", -1}}, true, true);
    engine->Frame(dvtest::kFrame);
    EXPECT_EQ(engine->timeScale(), 0.0f);
    EXPECT_EQ(dialog->currentMessage, 1) << "the zero-delay message went by in the same call";
    EXPECT_EQ(trace, (std::vector<std::string>{"start 0", "start 1"}));
    EXPECT_EQ(label->text, "timed");
    EXPECT_EQ(player->time, 1.0f) << "frozen, the window shows its end pose";
    Run(3.0f);
    EXPECT_EQ(dialog->currentMessage, 1) << "with the game frozen a timed message waits for the button";
    // The first click passes "timed" and the second passes "last", which ends the dialog and lets
    // time run again.
    next->Click();
    next->Click();
    EXPECT_TRUE(dialog->over());
    EXPECT_EQ(engine->timeScale(), 1.0f);
}

TEST_F(DialogTest, GoToMessageJumpsWithinTheDialogAndPastTheEndEndsIt) {
    Build({{"a", -1}, {"b", -1}, {"c", -1}}, true, false);
    engine->Frame(dvtest::kFrame);
    next->Click();
    next->Click();
    EXPECT_EQ(label->text, "c");
    dialog->GoToMessage(0);
    EXPECT_EQ(dialog->currentMessage, 0);
    EXPECT_EQ(label->text, "a");
    dialog->GoToMessage(-5);
    EXPECT_EQ(dialog->currentMessage, 0) << "no such message: skipped";
    // A value written from outside (driver, inspector) never indexes past the list.
    ASSERT_TRUE(TypeOf<game::SimpleDialog>().Field("currentMessage")->set(*dialog, Json(-7)));
    // The tick has to cope with an index of -7 and leaves it as it is; the GoToMessage(1) that
    // follows gets the dialog going again.
    engine->Frame(dvtest::kFrame);
    EXPECT_EQ(dialog->currentMessage, -7);
    dialog->GoToMessage(1);
    EXPECT_EQ(label->text, "b");
    // 3 equals the number of messages, one past the last index, so this ends the dialog and
    // currentMessage stays at 3.
    dialog->GoToMessage(3);
    EXPECT_TRUE(dialog->over());
    EXPECT_EQ(dialog->currentMessage, 3);
    EXPECT_FALSE(window->activeSelf());
}

TEST_F(DialogTest, StartupWrapsEveryMessageAndInvertedMessagesSwapTheClip) {
    Build({{"abcdefghijklmno", -1}, {"left", -1, 0, true}, {"right", -1}}, true, false, 5);
    engine->Frame(dvtest::kFrame);
    EXPECT_EQ(label->text, "abcde\nfghij\nklmno");
    // Startup leaves the field one above the 5 that was passed in, so code that reads it later
    // does not see the wrap width.
    EXPECT_EQ(dialog->lineLengthLimit, 6);
    EXPECT_EQ(player->clip->name, "pop");
    EXPECT_EQ(dialog->defaultAnimation, player->clip) << "the window's own clip becomes the default";
    next->Click();
    EXPECT_EQ(player->clip->name, "popInverted");
    next->Click();
    EXPECT_EQ(player->clip->name, "pop");
}

TEST_F(DialogTest, SkipEndsAtOnceAndGivesBackTheTimeScale) {
    Build({{"a", -1}, {"b", -1}}, true, false);
    engine->Frame(dvtest::kFrame);
    // Ending sets the time scale to 1 and not to the value in force before. That holds even here,
    // where the dialog was not asked to pause the game.
    engine->SetTimeScale(0.3f);
    dialog->SkipDialog();
    EXPECT_TRUE(dialog->over());
    EXPECT_EQ(engine->timeScale(), 1.0f);
    EXPECT_FALSE(next->gameObject().activeSelf());
    EXPECT_FALSE(background->activeSelf());
}

TEST_F(DialogTest, DialogWithoutAWindowSaysSoAndStaysQuiet) {
    Build({{"a", 0.1f}}, false, true);
    // Taken away before the first frame, so startup already finds no window. Although pause was
    // asked for, time must keep running, since a dialog that never plays could not release it.
    dialog->messageWindow = nullptr;
    Run(1.0f);
    EXPECT_TRUE(log->Contains("Dialog has no message window; it will not play."));
    EXPECT_EQ(engine->timeScale(), 1.0f);
    EXPECT_TRUE(trace.empty());
}

struct TypedTextTest : dvtest::GameFixture {};

TEST_F(TypedTextTest, TypesOneCharacterPerStepAfterTheLabelsText) {
    Text* label = nullptr;
    {
        Engine::BuildScope scope(*engine);
        auto* go = GameObject::Create("Label");
        label = go->AddComponent<Text>();
        label->text = ">";
        auto* typer = go->AddComponent<game::TypewriterSimple>();
        typer->fullText = "h\xC3\xA9llo";  // one letter of two bytes
        typer->typingSpeed = 0.1f;
    }
    engine->Frame(dvtest::kFrame);
    // The first letter comes on the first frame, without waiting for a typing step.
    EXPECT_EQ(label->text, ">h");
    Run(0.1f);
    // Both bytes of the accented letter arrive in one step; typing byte by byte would show half a
    // letter here.
    EXPECT_EQ(label->text, ">h\xC3\xA9");
    Run(0.3f);
    EXPECT_EQ(label->text, ">h\xC3\xA9llo");
    Run(1.0f);
    EXPECT_EQ(label->text, ">h\xC3\xA9llo");
}

TEST_F(TypedTextTest, PicturesCycleAtTheirIntervalAndLeaveAfterTheLast) {
    Image* image = nullptr;
    game::PopUpImageScript* popUp = nullptr;
    GameObject* go = nullptr;
    {
        Engine::BuildScope scope(*engine);
        go = GameObject::Create("PopUp");
        image = go->AddComponent<Image>();
        popUp = go->AddComponent<game::PopUpImageScript>();
        popUp->popUpImage = image;
        for (int i = 0; i < 3; ++i) popUp->popUpSprites.push_back(Sprite::Create(nullptr, {0, 0, 1, 1}));
        popUp->changeInterval = 2.0f;
        image->sprite = popUp->popUpSprites[0];
    }
    // The object removes itself, so its end is checked through a Ref, which then tests false; the
    // raw pointer would dangle.
    engine::Ref<GameObject> ref(go);
    const auto sprites = popUp->popUpSprites;
    // The checks fall at 1.9, 2.1, 3.9 and 4.1 s, on either side of the changes at 2 and 4 s. The
    // last one, at 6.2 s, comes after the third picture's two seconds.
    Run(1.9f);
    EXPECT_EQ(image->sprite, sprites[0]);
    Run(0.2f);
    EXPECT_EQ(image->sprite, sprites[1]);
    Run(1.8f);
    EXPECT_EQ(image->sprite, sprites[1]);
    Run(0.2f);
    EXPECT_EQ(image->sprite, sprites[2]);
    EXPECT_TRUE(ref);
    Run(2.1f);
    EXPECT_FALSE(ref) << "removed after the last picture";
    EXPECT_EQ(log->Count("Reached the end of the sprite array."), 1);
}

TEST_F(TypedTextTest, ChangeSpriteNeedsTwoPictures) {
    Image* image = nullptr;
    game::PopUpImageScript* popUp = nullptr;
    {
        Engine::BuildScope scope(*engine);
        auto* go = GameObject::Create("PopUp");
        image = go->AddComponent<Image>();
        popUp = go->AddComponent<game::PopUpImageScript>();
        popUp->popUpImage = image;
    }
    auto first = Sprite::Create(nullptr, {0, 0, 1, 1});
    popUp->popUpSprites = {first};
    // With a single picture the call does nothing, so the image keeps the empty sprite it started
    // with.
    popUp->changeSprite();
    EXPECT_EQ(image->sprite, nullptr);
    popUp->popUpSprites.push_back(Sprite::Create(nullptr, {0, 0, 1, 1}));
    popUp->changeSprite();
    EXPECT_EQ(image->sprite, popUp->popUpSprites[1]);
    popUp->popUpSprites.clear();
    Run(5.0f);  // an empty list does nothing, not even leave
    EXPECT_TRUE(image->gameObject().activeSelf());
}

}  // namespace
