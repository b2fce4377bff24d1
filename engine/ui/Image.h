/*
 * Describes a picture on a canvas: its sprite, how the sprite is laid out, and how much of it is
 * filled.
 */
#pragma once
#include <memory>

#include "engine/graphics/Sprite.h"
#include "engine/ui/Graphic.h"

namespace engine {

enum class ImageType { Simple, Sliced, Tiled, Filled };
enum class FillMethod { Horizontal, Vertical, Radial360 };

class Image : public Graphic {
    DV_COMPONENT(Image)
public:
    std::shared_ptr<Sprite> sprite;
    ImageType imageType = ImageType::Simple;
    FillMethod fillMethod = FillMethod::Horizontal;
    bool preserveAspect = false;

    float fillAmount() const { return fillAmount_; }
    // Clamping here keeps the fraction in 0..1: 1.3 is stored as 1.
    void SetFillAmount(float f) { fillAmount_ = Mathf::Clamp01(f); }

    static void Reflect(Reflector<Image>& r);

private:
    float fillAmount_ = 1.0f;
};

}  // namespace engine
