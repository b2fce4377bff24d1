/*
 * Registers a label's text, size, colour and font; alignment and the rich-text switch are not
 * registered.
 */
#include "engine/ui/Text.h"

#include "engine/scene/Reflection.h"

namespace engine {

void Text::Reflect(Reflector<Text>& r) {
    r.field("text", &Text::text)
        .field("fontSize", &Text::fontSize)
        .field("color", &Text::color)
        .field("font", &Text::font);
}

}  // namespace engine
