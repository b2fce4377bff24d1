/*
 * Runs a list of messages through one window, from Start until the index reaches the end of the
 * list. Start wraps the texts, picks the window clip and shows the first message; NextMessage then
 * does each advance, whether it comes from a click, the timer in Update or GoToMessage.
 * currentMessage is the shared state: over() reads it, and SkipDialog moves it to the end and
 * restores the time scale.
 */
#include "game/ui/SimpleDialog.h"

#include <limits>

#include "engine/core/Debug.h"
#include "engine/input/Input.h"
#include "engine/scene/Engine.h"
#include "engine/scene/Reflection.h"

namespace game {

using engine::Debug;

std::string SimpleDialog::PrepareText(std::string text, int limit) {
    for (size_t at = text.find("<br>"); at != std::string::npos; at = text.find("<br>", at + 1))
        text.replace(at, 4, "\n");
    // Each break takes one place of the next line's count, hence the step of limit + 1.
    const size_t step = limit > 0 ? static_cast<size_t>(limit) + 1 : 0;
    // With limit 5 the step is 6: "abcdefghijkl" gets breaks at 5 and 11 and becomes "abcde",
    // "fghij" and "kl". The size is read again each round because every insert lengthens the text.
    if (step > 1)
        for (size_t j = 1; j <= text.size() / step; ++j) text.insert(j * step - 1, 1, '\n');
    return text;
}

void SimpleDialog::Start() {
    if (!messageWindow) {
        Debug::LogError("Dialog has no message window; it will not play.", this);
        // Puts the dialog in its finished state; started_ stays false, so Update does nothing.
        currentMessage = static_cast<int>(messages.size());
        return;
    }
    const int limit = lineLengthLimit;
    // The texts are wrapped with the value read before this raise; the largest int is left alone
    // because adding one would overflow.
    lineLengthLimit = limit < std::numeric_limits<int>::max() ? limit + 1 : limit;
    for (auto& m : messages) m.text = PrepareText(m.text, limit);

    if (!anim) anim = messageWindow->GetComponent<ClipPlayer>();
    if (anim) {
        // Either the configured clip goes to the player, or the player's own clip is remembered,
        // so there is one to return to after an inverted message.
        if (defaultAnimation)
            anim->clip = defaultAnimation;
        else if (anim->clip)
            defaultAnimation = anim->clip;
    }
    // Must come before NextMessage, which refuses to run until this is set.
    started_ = true;
    ShowWindow(true);
    if (pauseGame) engine::Time::SetTimeScale(0.0f);
    NextMessage();
}

void SimpleDialog::ShowWindow(bool on) {
    if (messageWindow) messageWindow->SetActive(on);
    if (nextButton) nextButton->gameObject().SetActive(on);
    if (backgroundPanel) backgroundPanel->SetActive(on);
}

void SimpleDialog::NextMessage() {
    if (!started_) {
        Debug::LogWarning("Dialog is not running; NextMessage skipped.", this);
        return;
    }
    const int count = static_cast<int>(messages.size());
    // Read before the index moves; an index outside the list counts as not inverted.
    bool previousInverted = currentMessage >= 0 && currentMessage < count && messages[currentMessage].inverted;
    while (true) {
        if (currentMessage >= count) {  // already over (or set far past the end from outside)
            SkipDialog();
            return;
        }
        ++currentMessage;
        // Hiding the window and showing it again below restarts its clip, since ClipPlayer sets
        // its time to 0 when enabled.
        if (messageWindow) messageWindow->SetActive(false);
        if (currentMessage >= count) {
            SkipDialog();
            return;
        }
        if (currentMessage < 0) {
            Debug::LogWarning("Dialog has no message " + std::to_string(currentMessage) + "; ending it.", this);
            SkipDialog();
            return;
        }
        DialogMessage& m = messages[currentMessage];
        if (anim && invertedAnimation) {
            if (m.inverted)
                anim->clip = invertedAnimation;
            else if (previousInverted && defaultAnimation)
                anim->clip = defaultAnimation;
        }
        previousInverted = m.inverted;
        // A start action that calls NextMessage or GoToMessage raises shownCount_ when another
        // message appears, so this copy no longer matches and the outer call stops.
        const int shown = ++shownCount_;
        if (!characters.empty() && m.characterId >= 0 && m.characterId < static_cast<int>(characters.size()) &&
            messageCharacter)
            messageCharacter->sprite = characters[m.characterId];
        if (messageText) messageText->text = m.text;
        // For a message that waits for the player this time is already past, which is why Update
        // tests the delay as well.
        timeToNextMessage = engine::Time::time() + m.delay;
        if (messageWindow) messageWindow->SetActive(true);
        m.startAction.Invoke();
        // The action may have moved or ended the dialog; then it has already done what follows.
        if (shown != shownCount_ || over()) return;
        if (!pauseGame) return;
        // Frozen game: show the window's end pose, and pass messages of no delay at once.
        if (anim) anim->SetTime(1.0f);
        if (m.delay != 0.0f) return;
    }
}

void SimpleDialog::GoToMessage(int id) {
    if (id < 0) {
        Debug::LogWarning("Dialog has no message " + std::to_string(id) + "; GoToMessage skipped.", this);
        return;
    }
    // One below the target because NextMessage steps forward first: 3 is stored as 2 and message 3
    // appears. An id past the end ends the dialog.
    currentMessage = id - 1;
    NextMessage();
}

void SimpleDialog::SkipDialog() {
    currentMessage = static_cast<int>(messages.size());
    if (messageWindow) messageWindow->SetActive(false);
    if (nextButton) nextButton->gameObject().SetActive(false);
    if (backgroundPanel) backgroundPanel->SetActive(false);
    engine::Time::SetTimeScale(1.0f);
}

void SimpleDialog::Update() {
    // currentMessage is open to the driver and the inspector: never index with a value from outside the list.
    if (!started_ || over() || currentMessage < 0) return;
    // A mouse release counts only when there is no next button. The timed advance is for dialogs
    // that leave game time running; there a delay of 0 passes on the first update with a later
    // time.
    if (!nextButton && engine::Input::GetMouseButtonUp(0)) {
        NextMessage();
    } else if (!pauseGame && messages[currentMessage].delay > -1.0f && engine::Time::time() > timeToNextMessage) {
        NextMessage();
    }
}

}  // namespace game

namespace game {

void SimpleDialog::Reflect(engine::Reflector<SimpleDialog>& r) {
    r.field("messageWindow", &SimpleDialog::messageWindow)
        .field("messageCharacter", &SimpleDialog::messageCharacter)
        .field("messageText", &SimpleDialog::messageText)
        .field("backgroundPanel", &SimpleDialog::backgroundPanel)
        .field("nextButton", &SimpleDialog::nextButton)
        .field("lineLengthLimit", &SimpleDialog::lineLengthLimit)
        .field("pauseGame", &SimpleDialog::pauseGame)
        .field("currentMessage", &SimpleDialog::currentMessage)
        .field("timeToNextMessage", &SimpleDialog::timeToNextMessage)
        .field("anim", &SimpleDialog::anim)
        .method("NextMessage", &SimpleDialog::NextMessage)
        .method("GoToMessage", &SimpleDialog::GoToMessage)
        .method("SkipDialog", &SimpleDialog::SkipDialog);
}

}  // namespace game
