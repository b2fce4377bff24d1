/*
 * Edits one line of UTF-8 text with a caret, a selection and an input method's unfinished text.
 * The caret and the anchor are byte offsets that stay on character boundaries, and the selection
 * is what lies between them. Typing, pasting and deleting end in Replace, which swaps the
 * selection for new text and reports the change through Changed. These edits don't touch the
 * label: Refresh does, and it also scrolls the caret into view. Focus and Blur keep the field and
 * the EventSystem agreed on who has the keyboard.
 */
#include "engine/ui/TextField.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "engine/input/Clipboard.h"
#include "engine/scene/Engine.h"
#include "engine/scene/Reflection.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/TextMetrics.h"

namespace engine {

namespace {

// Bytes of the form 10xxxxxx continue a character; skipping them is how the caret and the counts
// go by whole characters.
bool Continuation(unsigned char c) {
    return (c & 0xC0) == 0x80;
}

// The scalar value of the sequence starting at s[i] and its length, or length 0 when the bytes there are not
// well-formed UTF-8 (overlong forms, surrogates and values past U+10FFFF included).
uint32_t Decode(const std::string& s, size_t i, size_t& length) {
    const auto b = [&](size_t k) { return static_cast<unsigned char>(s[i + k]); };
    const unsigned char c = b(0);
    // Length 0 is the sign of failure, as the returned value 0 may also be a genuine NUL
    // character.
    length = 0;
    if (c < 0x80) {
        length = 1;
        return c;
    }
    size_t n = 0;
    // The smallest value that needs this many bytes; it exposes overlong forms, such as C0 AF,
    // which decodes to 0x2F although two bytes start at 0x80.
    uint32_t v = 0, least = 0;
    if ((c & 0xE0) == 0xC0) {
        n = 2, v = c & 0x1Fu, least = 0x80;
    } else if ((c & 0xF0) == 0xE0) {
        n = 3, v = c & 0x0Fu, least = 0x800;
    } else if ((c & 0xF8) == 0xF0) {
        n = 4, v = c & 0x07u, least = 0x10000;
    } else {
        return 0;
    }
    // A sequence cut off by the end of the string is refused before its absent bytes are read.
    if (i + n > s.size()) return 0;
    for (size_t k = 1; k < n; ++k) {
        if (!Continuation(b(k))) return 0;
        v = (v << 6) | (b(k) & 0x3Fu);
    }
    if (v < least || v > 0x10FFFF || (v >= 0xD800 && v <= 0xDFFF)) return 0;
    length = n;
    return v;
}

// The result is always positive, as Refresh divides by it; without a canvas or a usable scale it
// is 1.
float CanvasScale(const Component& c) {
    auto* canvas = c.gameObject().GetComponentInParent<Canvas>();
    return canvas && canvas->scaleFactor() > 0 ? canvas->scaleFactor() : 1.0f;
}

}  // namespace

void TextField::Reflect(Reflector<TextField>& r) {
    r.field("textComponent", &TextField::textComponent)
        .field("placeholder", &TextField::placeholder)
        .field("characterLimit", &TextField::characterLimit)
        .field("interactable", &TextField::interactable)
        .field("text", &TextField::text_)
        .method("SetText", &TextField::SetText)
        .method("Insert", &TextField::Insert)
        .method("Focus", &TextField::Focus)
        .method("Blur", &TextField::Blur)
        .method("Submit", &TextField::Submit);
}

// Counts code points by their first bytes, so a two-byte letter counts once, while a separate
// combining accent counts as one more.
size_t TextField::CharacterCount(const std::string& s) {
    return static_cast<size_t>(
        std::count_if(s.begin(), s.end(), [](char c) { return !Continuation(static_cast<unsigned char>(c)); }));
}

// SetText and Insert both pass their input through here, so the stepping in Prev and Next meets
// whole sequences.
std::string TextField::Clean(const std::string& s) {
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size();) {
        size_t n = 0;
        const uint32_t v = Decode(s, i, n);
        if (n == 0) {
            ++i;  // a broken byte is dropped; what follows may still be whole
            continue;
        }
        // line breaks, tabs and other controls have no place in one line (a pasted address often ends in one)
        if (v >= 0x20 && !(v >= 0x7F && v < 0xA0)) out.append(s, i, n);
        i += n;
    }
    return out;
}

void TextField::SetText(const std::string& text) {
    const std::string before = text_;
    SetTextWithoutNotify(text);
    Changed(before);
}

void TextField::SetTextWithoutNotify(const std::string& text) {
    text_ = Clean(text);
    if (characterLimit > 0 && CharacterCount(text_) > static_cast<size_t>(characterLimit)) {
        size_t i = 0;
        // Steps by characters, so the cut never splits one: with a limit of 3, "añbc" is cut after
        // 4 bytes, leaving "añb".
        for (int k = 0; k < characterLimit; ++k) i = Next(i);
        text_.resize(i);
    }
    // The old offsets may lie past the new text, so both go to its end.
    caret_ = anchor_ = text_.size();
    Refresh();
}

void TextField::Focus() {
    if (focused_ || !interactable || !isActiveAndEnabled()) return;
    // Set before the EventSystem is told, so a nested call to Focus returns at the guard above.
    focused_ = true;
    blinkStart_ = Engine::current().unscaledTime();
    EventSystem::Get().SetFocused(this);
    Refresh();
}

void TextField::Blur() {
    if (!focused_) return;
    // Cleared first, so that if SetFocused leads back here, the guard returns and onEndEdit is
    // raised once.
    focused_ = false;
    // Unfinished input is dropped, not committed; onEndEdit receives text_ alone.
    composition_.clear();
    // Blur runs from OnDisable too, where the engine may be tearing the scene down.
    if (Engine::hasCurrent()) EventSystem::Get().SetFocused(nullptr, this);
    onEndEdit.Invoke(text_);
}

std::string TextField::selectedText() const {
    // The caret may stand on either side of the anchor, so the ends are sorted first.
    const size_t lo = std::min(caret_, anchor_), hi = std::max(caret_, anchor_);
    return text_.substr(lo, hi - lo);
}

void TextField::Select(size_t anchor, size_t caret) {
    // Limits an offset to the text and moves it back to the start of its character: 1, inside a
    // two-byte letter at 0, becomes 0.
    auto fit = [&](size_t i) {
        i = std::min(i, text_.size());
        while (i > 0 && i < text_.size() && Continuation(static_cast<unsigned char>(text_[i]))) --i;
        return i;
    };
    anchor_ = fit(anchor);
    caret_ = fit(caret);
}

// Steps back over continuation bytes to the start of the character before: in "aé", from 3 to 1,
// then to 0. At 0 it stays.
size_t TextField::Prev(size_t i) const {
    if (i == 0) return 0;
    --i;
    while (i > 0 && Continuation(static_cast<unsigned char>(text_[i]))) --i;
    return i;
}

// Stays at the text's end once there, so a loop built on it needs its own way out.
size_t TextField::Next(size_t i) const {
    if (i >= text_.size()) return text_.size();
    ++i;
    while (i < text_.size() && Continuation(static_cast<unsigned char>(text_[i]))) ++i;
    return i;
}

void TextField::Changed(const std::string& before) {
    // Restarts the blink after an edit, even one that left the text the same, so the caret is seen
    // where it now stands.
    blinkStart_ = Engine::hasCurrent() ? Engine::current().unscaledTime() : 0;
    if (text_ != before) onValueChanged.Invoke(text_);
}

void TextField::Replace(const std::string& inserted) {
    // Copied before the edit, as Changed compares the two to decide whether to raise the event.
    const std::string before = text_;
    const size_t lo = std::min(caret_, anchor_), hi = std::max(caret_, anchor_);
    text_.replace(lo, hi - lo, inserted);
    // Without a selection both ends are equal and this is a plain insertion. Replacing bytes 1 to
    // 3 of "hello" with "a" gives "halo" with the caret at 2.
    caret_ = anchor_ = lo + inserted.size();
    Changed(before);
}

void TextField::Insert(const std::string& utf8) {
    std::string add = Clean(utf8);
    if (characterLimit > 0) {
        // The selection is about to go, so it frees room: limit 10, 9 characters with 2 selected
        // keep 7 and leave room for 3.
        const size_t kept = CharacterCount(text_) - CharacterCount(selectedText());
        // The comparison keeps the unsigned subtraction from wrapping round when the text is
        // already over the limit.
        const size_t room = kept < static_cast<size_t>(characterLimit) ? characterLimit - kept : 0;
        size_t cut = 0, taken = 0;
        // Takes whole characters until the room is used up; the rest of the input is dropped.
        while (cut < add.size() && taken < room) {
            ++cut;
            while (cut < add.size() && Continuation(static_cast<unsigned char>(add[cut]))) ++cut;
            ++taken;
        }
        add.resize(cut);
    }
    if (add.empty() && !hasSelection()) return;
    Replace(add);
}

void TextField::Backspace() {
    // Selects the character before the caret so that Replace removes it; at the start the
    // selection stays empty and nothing is deleted.
    if (!hasSelection()) anchor_ = Prev(caret_);
    Replace({});
}

void TextField::DeleteForward() {
    // Selects the character after the caret for Replace; at the end of the text there is none to
    // take.
    if (!hasSelection()) anchor_ = Next(caret_);
    Replace({});
}

void TextField::MoveLeft(bool extend) {
    // A plain arrow key closes a selection at its left edge instead of stepping: with 2 to 5
    // selected, the caret goes to 2. Extending moves the caret and leaves the anchor.
    if (hasSelection() && !extend)
        caret_ = std::min(caret_, anchor_);
    else
        caret_ = Prev(caret_);
    if (!extend) anchor_ = caret_;
}

void TextField::MoveRight(bool extend) {
    // The mirror of MoveLeft: a selection from 2 to 5 closes at 5.
    if (hasSelection() && !extend)
        caret_ = std::max(caret_, anchor_);
    else
        caret_ = Next(caret_);
    if (!extend) anchor_ = caret_;
}

void TextField::MoveHome(bool extend) {
    caret_ = 0;
    if (!extend) anchor_ = caret_;
}

void TextField::MoveEnd(bool extend) {
    caret_ = text_.size();
    if (!extend) anchor_ = caret_;
}

void TextField::Copy() const {
    // With nothing selected, the clipboard keeps what it had.
    if (hasSelection()) Clipboard::SetText(selectedText());
}

void TextField::Cut() {
    if (!hasSelection()) return;
    // Must come before Replace, which removes the selected text.
    Copy();
    Replace({});
}

void TextField::Paste() {
    // Goes through Insert, so pasted text is cleaned and held to the character limit like typed
    // text.
    Insert(Clipboard::GetText());
}

void TextField::Submit() {
    // Raised before Blur, so on a focused field onSubmit comes ahead of onEndEdit.
    onSubmit.Invoke(text_);
    Blur();
}

// Returns whether the field used the key. With a single line there is nothing above or below, so
// Up and Down go to its ends.
bool TextField::HandleKey(const KeyPress& k) {
    const size_t caretBefore = caret_, anchorBefore = anchor_;
    bool used = true;
    switch (k.key) {
        case KeyCode::LeftArrow:
            MoveLeft(k.shift);
            break;
        case KeyCode::RightArrow:
            MoveRight(k.shift);
            break;
        case KeyCode::Home:
        case KeyCode::UpArrow:
            MoveHome(k.shift);
            break;
        case KeyCode::End:
        case KeyCode::DownArrow:
            MoveEnd(k.shift);
            break;
        case KeyCode::Backspace:
            Backspace();
            break;
        case KeyCode::Delete:
            DeleteForward();
            break;
        case KeyCode::Return:
            Submit();
            break;
        case KeyCode::Escape:
            Blur();
            break;
        case KeyCode::A:
        case KeyCode::C:
        case KeyCode::X:
        case KeyCode::V:
            // Without Control these are ordinary letters, which this method leaves unused.
            if (!k.control) return false;
            if (k.key == KeyCode::A) SelectAll();
            if (k.key == KeyCode::C) Copy();
            if (k.key == KeyCode::X) Cut();
            if (k.key == KeyCode::V) Paste();
            break;
        default:
            used = false;
    }
    // a caret that moved shows at once instead of finishing its blink
    if (caret_ != caretBefore || anchor_ != anchorBefore) blinkStart_ = Engine::current().unscaledTime();
    return used;
}

// Measures the first bytes of the shown string in the label's own size and font; `bytes` has to
// fall on a character boundary. Without a label it assumes size 32 and the text font.
float TextField::PrefixWidth(const std::string& shown, size_t bytes) const {
    const Text* t = textComponent.get();
    const float size = t ? static_cast<float>(t->fontSize) : 32.0f;
    return TextMetrics::Width(shown.substr(0, bytes), size, CanvasScale(*this), t ? t->font : TextFont::Sans);
}

float TextField::ScreenX(size_t index) const {
    auto* rt = GetComponent<RectTransform>();
    const float left = rt ? rt->screenRect().x : 0;
    index = std::min(index, text_.size());
    // past the caret, the input method's unfinished text stands in between
    const std::string shown = text_.substr(0, caret_) + composition_ + text_.substr(caret_);
    // With the caret at 2 and 3 bytes of unfinished text, index 4 is measured at byte 7; the
    // caret's own index stays in front of that text.
    const size_t at = index <= caret_ ? index : index + composition_.size();
    // padding is in canvas units and needs the scale; scroll_ is already in screen pixels.
    return left + padding * CanvasScale(*this) - scroll_ + PrefixWidth(shown, at);
}

// Measures every character boundary and keeps the nearest to the pointer's x; on a tie the earlier
// one stays. The height of the point plays no part.
size_t TextField::IndexAt(Vector2 p) const {
    size_t best = 0;
    float bestDistance = std::abs(ScreenX(0) - p.x);
    for (size_t i = Next(0); i <= text_.size(); i = Next(i)) {
        const float d = std::abs(ScreenX(i) - p.x);
        if (d < bestDistance) best = i, bestDistance = d;
        // Next returns the same offset at the end, so without this the loop would never finish.
        if (i == text_.size()) break;
    }
    return best;
}

void TextField::PointerDown(Vector2 p, bool extend) {
    caret_ = IndexAt(p);
    // Extending leaves the anchor, so the selection grows from where it began.
    if (!extend) anchor_ = caret_;
    blinkStart_ = Engine::current().unscaledTime();
}

void TextField::PointerDrag(Vector2 p) {
    // The anchor stays where the press put it, so dragging selects from there to the pointer.
    caret_ = IndexAt(p);
}

bool TextField::caretVisible() const {
    if (!focused_ || hasSelection()) return false;
    const float t = Engine::current().unscaledTime() - blinkStart_;
    // A one-second cycle, shown during its first half: 1.3 seconds after the last restart it is
    // visible, at 1.7 it is not.
    return std::fmod(std::max(t, 0.0f), 1.0f) < 0.5f;
}

void TextField::Refresh() {
    // Brings both offsets back into the text first, as substr below throws for a caret past the
    // end.
    Select(anchor_, caret_);
    if (focused_ && Engine::hasCurrent()) composition_ = Engine::current().input().composition();
    const std::string shown = text_.substr(0, caret_) + composition_ + text_.substr(caret_);
    auto* rt = GetComponent<RectTransform>();
    const float scale = CanvasScale(*this);
    if (rt) {
        // keep the caret in view: scroll just as far as it takes, and no further than the text's end needs
        const float visible = std::max(0.0f, rt->screenRect().width - 2 * padding * scale);
        const float caretAt = PrefixWidth(shown, caret_ + composition_.size());
        const float total = PrefixWidth(shown, shown.size());
        // With 200 pixels visible and the caret at 260, the scroll becomes 60; a caret then moved
        // to 30 brings it back to 30.
        if (caretAt - scroll_ > visible) scroll_ = caretAt - visible;
        if (caretAt < scroll_) scroll_ = caretAt;
        // After a deletion the text may need less scrolling: a total of 180 in 200 visible pixels
        // returns it to 0.
        scroll_ = std::clamp(scroll_, 0.0f, std::max(0.0f, total - visible));
    }
    if (Text* t = textComponent.get()) {
        t->text = shown;
        // Typed tags such as <b> must appear as the characters they are.
        t->richText = false;
        t->alignment = TextAnchor::MiddleLeft;
        if (auto* trt = t->GetComponent<RectTransform>(); trt && rt) {
            // a box as wide as the text, so that it never wraps, slid left by the scroll; the field clips it
            const float total = PrefixWidth(shown, shown.size());
            trt->SetAnchors({0, 0}, {0, 1});
            trt->pivot = {0, 0.5f};
            // The scroll is in screen pixels, the position in canvas units, hence the division.
            trt->anchoredPosition = {padding - scroll_ / scale, 0};
            trt->sizeDelta = {(total + rt->screenRect().width) / scale, 0};
        }
    }
    // Unfinished input hides the placeholder too, or the two would be drawn over each other.
    if (Text* p = placeholder.get()) p->SetEnabled(text_.empty() && composition_.empty());
}

}  // namespace engine
