#pragma once
#include <vector>

#include "engine/ui/Graphic.h"

namespace engine {

// A flat figure in one colour, drawn without a picture: triangles given in the element's own rectangle (0..1 from
// its bottom-left corner), turned `rotation` degrees clockwise about the rectangle's centre. Icons, and markers
// that show a heading.
class Shape : public Graphic {
    DV_COMPONENT(Shape)
public:
    std::vector<Vector2> triangles;  // three points a triangle
    float rotation = 0;

    // Appends the two triangles of the rectangle from `min` to `max` (both in 0..1).
    void AddRect(Vector2 min, Vector2 max);
    void AddTriangle(Vector2 a, Vector2 b, Vector2 c);
    // Where a point of the figure lands on the screen (pixels), with the rotation.
    Vector2 ScreenPoint(Vector2 local) const;

    static void Reflect(Reflector<Shape>& r);
};

}  // namespace engine
