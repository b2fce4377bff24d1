#pragma once
#include "engine/scene/Component.h"

namespace engine {

// The root of a UI tree drawn over the screen. scaleFactor turns canvas pixels into screen pixels;
// with a reference resolution set, it follows the screen (matching width and height half and half).
class Canvas : public Component {
    DV_COMPONENT(Canvas)
public:
    int sortingOrder = 0;
    Vector2 referenceResolution{0, 0};
    float scaleFactor() const;
    // A canvas needs the UI layer to reach its buttons: the first one wakes it.
    void Awake() override;

    static void Reflect(Reflector<Canvas>& r);
};

}  // namespace engine
