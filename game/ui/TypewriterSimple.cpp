/*
 * Types a text into a label piece by piece from a coroutine begun in Start. Each step appends one
 * whole UTF-8 character and then waits typingSpeed seconds.
 */
#include "game/ui/TypewriterSimple.h"

#include <algorithm>

#include "engine/core/Debug.h"
#include "engine/scene/Engine.h"
#include "engine/scene/Reflection.h"

namespace game {

namespace {
// Bytes of the UTF-8 character that starts with `lead`, so a typed letter is never cut in half.
size_t CharacterLength(unsigned char lead) {
    // The lead byte gives the length: 0xC3, which starts "é", means two bytes. A stray
    // continuation byte counts as one, so typing still moves on.
    if (lead >= 0xF0) return 4;
    if (lead >= 0xE0) return 3;
    if (lead >= 0xC0) return 2;
    return 1;
}
}  // namespace

void TypewriterSimple::Start() {
    displayText = GetComponent<engine::Text>();
    if (!displayText) {
        engine::Debug::LogWarning("Typewriter has no text label on its object; nothing to type into.", this);
        return;
    }
    StartSequence(TypeText());
}

engine::Sequence TypewriterSimple::TypeText() {
    // A copy, so changing fullText during a wait does not disturb the indices.
    const std::string text = fullText;
    for (size_t i = 0; i < text.size();) {
        // Text that ends inside a character yields just the bytes left.
        const size_t n = std::min(CharacterLength(static_cast<unsigned char>(text[i])), text.size() - i);
        // Checked after each wait, as the label may have gone meanwhile.
        if (!displayText) co_return;
        displayText->text += text.substr(i, n);
        i += n;
        co_await engine::seconds(typingSpeed);
    }
}

}  // namespace game

namespace game {

void TypewriterSimple::Reflect(engine::Reflector<TypewriterSimple>& r) {
    r.field("typingSpeed", &TypewriterSimple::typingSpeed)
        .field("fullText", &TypewriterSimple::fullText)
        .field("displayText", &TypewriterSimple::displayText);
}

}  // namespace game
