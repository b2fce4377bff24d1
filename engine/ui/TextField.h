#pragma once
#include <cstddef>
#include <string>

#include "engine/core/Event.h"
#include "engine/input/Input.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "engine/ui/Text.h"

namespace engine {

// One line of editable text: a caret, a selection (shift with the arrows, or a drag of the pointer), copy, cut and
// paste through the system clipboard, the keyboard's typed text (an input method's unfinished text shows at the
// caret until it is typed), a length limit and Enter to submit. A press on the field gives it the keyboard (on
// a phone, the screen keyboard comes up); a press anywhere else, Enter or hiding the field takes it away.
//
// Positions (caret, selection) are byte offsets into the UTF-8 text, always at the start of a character, so that
// a move or a delete never splits one. The selection runs between the anchor and the caret.
class TextField : public Component {
    DV_COMPONENT(TextField)
public:
    Ref<Text> textComponent;  // shows the text (its markup is never read: a typed '<' is a '<')
    Ref<Text> placeholder;    // shown while the field is empty
    int characterLimit = 0;   // characters (not bytes); 0 has no limit
    bool interactable = true;
    Color selectionColor{0.3f, 0.55f, 1.0f, 0.45f};
    Color caretColor = Color::white();
    // Canvas units between the field's left edge and its text.
    float padding = 12;
    Event<std::string> onValueChanged;
    Event<std::string> onSubmit;   // Enter
    Event<std::string> onEndEdit;  // the field lost the keyboard, however

    const std::string& text() const { return text_; }
    // Control characters and broken UTF-8 are left out, the rest cut at the limit; the caret goes to the end.
    void SetText(const std::string& text);
    void SetTextWithoutNotify(const std::string& text);

    bool focused() const { return focused_; }
    void Focus();
    void Blur();

    size_t caret() const { return caret_; }
    size_t anchor() const { return anchor_; }
    bool hasSelection() const { return caret_ != anchor_; }
    std::string selectedText() const;
    // Both ends are moved to the nearest character start at or before them, and kept within the text.
    void Select(size_t anchor, size_t caret);
    void SelectAll() { Select(0, text_.size()); }

    // The edits the keyboard makes. Insert puts text in place of the selection, as much as the limit lets in.
    void Insert(const std::string& utf8);
    void Backspace();
    void DeleteForward();
    void MoveLeft(bool extend);
    void MoveRight(bool extend);
    void MoveHome(bool extend);
    void MoveEnd(bool extend);
    void Copy() const;
    void Cut();
    void Paste();
    void Submit();
    // An editing key or shortcut; returns whether the field used it.
    bool HandleKey(const KeyPress& press);

    // The pointer: a press puts the caret at the nearest character boundary (shift extends the selection from
    // where it was), a drag moves the caret and keeps the anchor.
    void PointerDown(Vector2 screenPoint, bool extend);
    void PointerDrag(Vector2 screenPoint);
    // The character boundary nearest to a screen point's x.
    size_t IndexAt(Vector2 screenPoint) const;
    // Where the caret stands on the screen before the character at `index`, with the text scrolled.
    float ScreenX(size_t index) const;
    // How far the text is scrolled left so that the caret stays inside the field (screen pixels).
    float scroll() const { return scroll_; }
    // Whether the caret shows in this frame (it blinks while focused).
    bool caretVisible() const;

    // The number of characters in a UTF-8 text.
    static size_t CharacterCount(const std::string& utf8);
    // What of outside text a single-line field keeps: valid UTF-8, no control characters.
    static std::string Clean(const std::string& utf8);

    static void Reflect(Reflector<TextField>& r);
    void LateUpdate() override { Refresh(); }
    void OnDisable() override { Blur(); }

    // The text as shown (with the input method's unfinished text at the caret) and its layout on the screen; the
    // UI layer calls it after each edit, and it runs again after the frame's scripts.
    void Refresh();

private:
    void Replace(const std::string& inserted);
    void Changed(const std::string& before);
    size_t Prev(size_t i) const;
    size_t Next(size_t i) const;
    float PrefixWidth(const std::string& shown, size_t bytes) const;
    std::string text_;
    size_t caret_ = 0, anchor_ = 0;
    bool focused_ = false;
    float scroll_ = 0;
    float blinkStart_ = 0;
    std::string composition_;  // as last shown
};

}  // namespace engine
