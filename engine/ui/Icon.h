#pragma once
// The icons the game draws, as glyphs of the shipped icon font (assets/fonts/Icons.ttf). A label shows one by
// choosing TextFont::Icons and holding IconText(icon), or inline among words with the rich-text tag <icon=name>.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace engine {

enum class Icon : uint8_t {
    Play,
    Pause,
    Home,
    Restart,
    SoundOn,
    SoundOff,
    Music,
    Hint,
    Coin,
    Lock,
    Star,
    Tick,
    Back,
    Close,
    Share,
    Shop,
    Path,
    Hand,
    Door,
    Car
};

struct IconGlyph {
    Icon icon;
    const char* name;  // as the <icon=...> tag spells it
    char32_t codepoint;
};

// Every icon, in the order of the enum.
std::span<const IconGlyph> IconGlyphs();
char32_t IconCodepoint(Icon icon);
// The glyph as UTF-8, for the text of a label drawn in the icon font.
std::string IconText(Icon icon);
std::optional<Icon> IconNamed(std::string_view name);
// UTF-8 of one code point (nothing for a value beyond the Unicode range or a surrogate).
std::string Utf8(char32_t codepoint);

}  // namespace engine
