/*
 * Builds sprites and turns a pixel rectangle, pivot and scale into a local box; a scale that is
 * not above zero becomes 100, since both corners divide by it.
 */
#include "engine/graphics/Sprite.h"

namespace engine {

std::shared_ptr<Sprite> Sprite::Create(std::shared_ptr<Texture> tex, Rect rect, Vector2 pivot, float ppu) {
    auto s = std::make_shared<Sprite>();
    s->texture = std::move(tex);
    s->rect = rect;
    s->pivot = pivot;
    s->pixelsPerUnit = ppu > 0 ? ppu : 100.0f;
    if (s->texture) s->name = s->texture->name;
    return s;
}

Vector2 Sprite::localMin() const {
    // A rect 200 pixels wide with pivot 0.5 and 100 pixels per unit runs from x -1 to 1.
    return {-pivot.x * rect.width / pixelsPerUnit, -pivot.y * rect.height / pixelsPerUnit};
}

Vector2 Sprite::localMax() const {
    return {(1.0f - pivot.x) * rect.width / pixelsPerUnit, (1.0f - pivot.y) * rect.height / pixelsPerUnit};
}

}  // namespace engine
