/*
 * Finds a sprite's world box by carrying the eight corners of its local box through the object's
 * transform, and keeps the result until the transform's version or the local corners differ. It
 * also registers two fields with the reflector.
 */
#include "engine/graphics/SpriteRenderer.h"

#include "engine/scene/GameObject.h"
#include "engine/scene/Reflection.h"

namespace engine {

Bounds SpriteRenderer::bounds() const {
    Bounds b;
    const Transform& t = transform();
    if (!sprite) {
        b.center = t.position();
        return b;
    }
    Vector2 lo = sprite->localMin(), hi = sprite->localMax();
    const uint64_t world = t.worldVersion();
    // Corners are compared by value, so an edit of the sprite's rect in place is noticed too.
    if (world == cachedWorld_ && lo == cachedLo_ && hi == cachedHi_) return cachedBounds_;
    const Matrix4x4& m = t.worldMatrix();
    bool first = true;
    for (int i = 0; i < 8; ++i) {
        Vector3 corner{(i & 1) ? hi.x : lo.x, (i & 2) ? hi.y : lo.y, (i & 4) ? 0.1f : -0.1f};
        Vector3 w = m.MultiplyPoint3x4(corner);
        if (first) {
            // Starting from a zero-size box at the first corner leaves nothing but the corners
            // inside.
            b = Bounds(w, Vector3::zero());
            first = false;
        } else {
            b.Encapsulate(w);
        }
    }
    cachedBounds_ = b;
    cachedWorld_ = world;
    cachedLo_ = lo;
    cachedHi_ = hi;
    return b;
}

}  // namespace engine

namespace engine {

void SpriteRenderer::Reflect(Reflector<SpriteRenderer>& r) {
    r.field("color", &SpriteRenderer::color).field("sortingOrder", &SpriteRenderer::sortingOrder);
}

}  // namespace engine
