#pragma once
#include "engine/core/Color.h"
#include "engine/core/Rect.h"
#include "engine/scene/Component.h"

namespace engine {

class RectTransform;
class Canvas;

// Something drawn on a canvas; raycastTarget makes it catch the pointer.
class Graphic : public Component {
public:
    Color color = Color::white();
    bool raycastTarget = true;
    RectTransform* rectTransform() const;
    Canvas* canvas() const;
    Rect screenRect() const;
};

}  // namespace engine
