#pragma once
#include <functional>
#include <string>

#include "engine/ui/Text.h"

namespace engine {

// How wide a line of plain text is drawn, for what must line up with drawn text (a text field's caret and
// selection). The window's text renderer hands in its real measure; headless runs use an even estimate, which
// keeps caret positions the same on every machine.
class TextMetrics {
public:
    // Screen pixels of `text` (UTF-8, no markup) at `fontSize` canvas units on a canvas drawn at `scale`.
    using Measure = std::function<float(const std::string& text, float fontSize, float scale, TextFont font)>;
    // An empty measure puts the estimate back.
    static void SetMeasure(Measure measure);
    static float Width(const std::string& text, float fontSize, float scale, TextFont font = TextFont::Sans);
    // The estimate: every character half the font size wide.
    static float Estimate(const std::string& text, float fontSize, float scale);
};

}  // namespace engine
