/*
 * Registers the image's reflected fields; the fill amount is bound to the stored member, not to
 * SetFillAmount.
 */
#include "engine/ui/Image.h"

#include "engine/scene/Reflection.h"

namespace engine {

void Image::Reflect(Reflector<Image>& r) {
    r.field("color", &Image::color)
        .field("fillAmount", &Image::fillAmount_)
        .field("raycastTarget", &Image::raycastTarget);
}

}  // namespace engine
