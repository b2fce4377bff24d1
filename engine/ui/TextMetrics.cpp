/*
 * Measures a line of text with the function last installed, or with an even per-character estimate
 * when there is none.
 */
#include "engine/ui/TextMetrics.h"

#include <utility>

namespace engine {

namespace {
TextMetrics::Measure gMeasure;
}  // namespace

void TextMetrics::SetMeasure(Measure measure) {
    gMeasure = std::move(measure);
}

float TextMetrics::Width(const std::string& text, float fontSize, float scale, TextFont font) {
    if (text.empty()) return 0;
    return gMeasure ? gMeasure(text, fontSize, scale, font) : Estimate(text, fontSize, scale);
}

float TextMetrics::Estimate(const std::string& text, float fontSize, float scale) {
    int characters = 0;
    // UTF-8 continuation bytes have the form 10xxxxxx and are skipped, so a two-byte character
    // counts once.
    for (char c : text) characters += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return static_cast<float>(characters) * fontSize * 0.5f * scale;
}

}  // namespace engine
