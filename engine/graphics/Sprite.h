#pragma once
#include <memory>
#include <string>

#include "engine/core/Rect.h"
#include "engine/core/Vector4.h"
#include "engine/graphics/Texture.h"

namespace engine {

// A rectangle of a texture with a pivot (0..1 from the bottom-left) and a scale in pixels per world unit.
class Sprite {
public:
    std::shared_ptr<Texture> texture;
    Rect rect;
    Vector2 pivot{0.5f, 0.5f};
    float pixelsPerUnit = 100.0f;
    std::string name;
    // Texels kept unstretched at each edge when an image draws it sliced: left, bottom, right, top.
    Vector4 border{};

    static std::shared_ptr<Sprite> Create(std::shared_ptr<Texture> tex, Rect rect, Vector2 pivot = {0.5f, 0.5f},
                                          float pixelsPerUnit = 100.0f);
    // Local-space box of the sprite (before the object's transform), z extent 0.
    Vector2 localMin() const;
    Vector2 localMax() const;
};

}  // namespace engine
