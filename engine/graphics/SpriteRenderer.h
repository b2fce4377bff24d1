#pragma once
#include <cstdint>
#include <memory>

#include "engine/core/Bounds.h"
#include "engine/graphics/Material.h"
#include "engine/graphics/Sprite.h"
#include "engine/scene/Component.h"

namespace engine {

// Shows a sprite in the world. Its bounds are the world box of the sprite's rectangle after the object's transform,
// 0.2 units deep (half-extent 0.1 on z before scale), so that pieces a little apart in depth still overlap.
class SpriteRenderer : public Component {
    DV_COMPONENT(SpriteRenderer)
public:
    std::shared_ptr<Sprite> sprite;
    Color color = Color::white();
    std::shared_ptr<Material> material;
    int sortingOrder = 0;
    bool flipX = false, flipY = false;

    Bounds bounds() const;
    static void Reflect(Reflector<SpriteRenderer>& r);

private:
    // The last box and what it was made from: most sprites lie still between two questions (a puzzle's pointer
    // test and drop test ask every loose piece), so most calls read it back.
    mutable Bounds cachedBounds_;
    mutable uint64_t cachedWorld_ = 0;  // the transform's world version the box was made from; 0 for none
    mutable Vector2 cachedLo_, cachedHi_;
};

}  // namespace engine
