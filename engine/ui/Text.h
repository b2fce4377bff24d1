#pragma once
#include <string>

#include "engine/ui/Graphic.h"

namespace engine {

enum class TextAnchor {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight
};
// The face a label is drawn in: the text font, or the icon font whose glyphs engine/ui/Icon.h names.
enum class TextFont { Sans, Icons };

// A text label; rich-text tags (<b>, <i>, <color=...>, <size=...>) are kept in `text` and read by the renderer.
class Text : public Graphic {
    DV_COMPONENT(Text)
public:
    Text() { raycastTarget = false; }
    std::string text;
    int fontSize = 32;
    TextAnchor alignment = TextAnchor::MiddleCenter;
    bool richText = true;
    TextFont font = TextFont::Sans;
    // Text with the rich-text tags taken out.
    std::string plainText() const;

    static void Reflect(Reflector<Text>& r);
};

}  // namespace engine
