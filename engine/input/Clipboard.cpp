/*
 * Passes clipboard text to the platform's callbacks, or keeps it in a process-wide string where
 * there are none. `get` and `set` are tested separately, so a platform may supply just one.
 */
#include "engine/input/Clipboard.h"

#include <utility>

#include "engine/core/TestResets.h"

namespace engine {

namespace {
Clipboard::Platform gPlatform;
std::string gText;
[[maybe_unused]] const bool kTestReset = RegisterTestReset(&Clipboard::ResetForTests);
}  // namespace

void Clipboard::SetPlatform(Platform platform) {
    gPlatform = std::move(platform);
}

std::string Clipboard::GetText() {
    return gPlatform.get ? gPlatform.get() : gText;
}

bool Clipboard::SetText(const std::string& text) {
    if (gPlatform.set) return gPlatform.set(text);
    gText = text;
    return true;
}

void Clipboard::ResetForTests() {
    gPlatform = {};
    gText.clear();
}

}  // namespace engine
