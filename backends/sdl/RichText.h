#pragma once
#include <string>
#include <vector>

#include "engine/core/Color.h"

namespace backends::sdl {

// One stretch of text in one style.
struct TextRun {
    std::string text;
    engine::Color color;
    bool bold = false, italic = false;
    float size = 32;
    bool newline = false;  // a line break instead of text
    bool colored = false;  // a <color> tag chose `color`; otherwise the label's own colour applies
    bool icon = false;     // drawn in the icon font (an <icon=name> tag holds the glyph)
};

// Splits a label's text into styled runs. <b>, <i>, <color=#rrggbb[aa]|name> and <size=n> nest and are honoured;
// "\n" and <br> break lines; <icon=name> puts the named icon of engine/ui/Icon.h in the line. A tag it does not know,
// or a stray '<', stays in the text as written, as the engine's plainText() keeps it. A closing tag without its opening
// one is dropped.
std::vector<TextRun> ParseRichText(const std::string& text, bool richText, engine::Color baseColor, float baseSize);

// "#rgb", "#rrggbb", "#rrggbbaa" or a colour name ("red", "yellow", ...); false when it is neither.
bool ParseColor(const std::string& value, engine::Color& out);

}  // namespace backends::sdl
