/*
 * Registers the five values a layout is made of; the rectangles worked out from them are not
 * registered.
 */
#include "engine/ui/RectTransform.h"

#include "engine/scene/Reflection.h"

namespace engine {

void RectTransform::Reflect(Reflector<RectTransform>& r) {
    r.field("anchorMin", &RectTransform::anchorMin)
        .field("anchorMax", &RectTransform::anchorMax)
        .field("anchoredPosition", &RectTransform::anchoredPosition)
        .field("sizeDelta", &RectTransform::sizeDelta)
        .field("pivot", &RectTransform::pivot);
}

}  // namespace engine
