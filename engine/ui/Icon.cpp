/*
 * Maps each icon to its name and its code point through one table, and turns code points into
 * UTF-8. IconCodepoint finds its entry by the enum's number, while IconNamed searches by name;
 * IconText joins the lookup to the encoder, so a label receives ready bytes. The table must
 * therefore keep the order of the enum, or icons would silently show each other's glyphs.
 */
#include "engine/ui/Icon.h"

#include <array>

namespace engine {

namespace {

// Code points of the icon font's glyphs (its own names in the comments).
constexpr std::array<IconGlyph, 20> kGlyphs{{
    {Icon::Play, "play", 0xE037},           // play_arrow
    {Icon::Pause, "pause", 0xE034},         // pause
    {Icon::Home, "home", 0xE88A},           // home
    {Icon::Restart, "restart", 0xE042},     // replay
    {Icon::SoundOn, "sound_on", 0xE050},    // volume_up
    {Icon::SoundOff, "sound_off", 0xE04F},  // volume_off
    {Icon::Music, "music", 0xE405},         // music_note
    {Icon::Hint, "hint", 0xE0F0},           // lightbulb
    {Icon::Coin, "coin", 0xE263},           // monetization_on
    {Icon::Lock, "lock", 0xE897},           // lock
    {Icon::Star, "star", 0xE838},           // star
    {Icon::Tick, "tick", 0xE5CA},           // check
    {Icon::Back, "back", 0xE5C4},           // arrow_back
    {Icon::Close, "close", 0xE5CD},         // close
    {Icon::Share, "share", 0xE80D},         // share
    {Icon::Shop, "shop", 0xE8CC},           // shopping_cart
    {Icon::Path, "path", 0xE52E},           // directions
    {Icon::Hand, "hand", 0xE925},           // pan_tool
    {Icon::Door, "door", 0xEB4F},           // meeting_room
    {Icon::Car, "car", 0xE531},             // directions_car
}};

}  // namespace

std::span<const IconGlyph> IconGlyphs() {
    return kGlyphs;
}

// Uses the enum's value as the table index; a value past the table gives 0 instead of reading
// beyond it.
char32_t IconCodepoint(Icon icon) {
    const auto i = static_cast<size_t>(icon);
    return i < kGlyphs.size() ? kGlyphs[i].codepoint : 0;
}

std::string IconText(Icon icon) {
    return Utf8(IconCodepoint(icon));
}

// The match is exact, case included; an unknown name gives no value.
std::optional<Icon> IconNamed(std::string_view name) {
    for (const auto& g : kGlyphs)
        if (name == g.name) return g.icon;
    return std::nullopt;
}

std::string Utf8(char32_t c) {
    std::string s;
    if (c < 0x80) {
        s += static_cast<char>(c);
    } else if (c < 0x800) {
        s += static_cast<char>(0xC0 | (c >> 6));
        s += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        // Surrogates have no UTF-8 form, so they yield an empty string.
        if (c >= 0xD800 && c <= 0xDFFF) return {};
        // Three bytes carry 4, 6 and 6 bits: 0xE037 becomes EE 80 B7.
        s += static_cast<char>(0xE0 | (c >> 12));
        s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        s += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c <= 0x10FFFF) {
        s += static_cast<char>(0xF0 | (c >> 18));
        s += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        s += static_cast<char>(0x80 | (c & 0x3F));
    }
    return s;
}

}  // namespace engine
