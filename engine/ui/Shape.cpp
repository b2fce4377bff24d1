/*
 * Builds a figure from triangles in 0..1 coordinates and maps its points to rotated screen pixels.
 */
#include "engine/ui/Shape.h"

#include <cmath>

#include "engine/scene/Reflection.h"

namespace engine {

void Shape::AddRect(Vector2 min, Vector2 max) {
    AddTriangle(min, {min.x, max.y}, max);
    AddTriangle(min, max, {max.x, min.y});
}

void Shape::AddTriangle(Vector2 a, Vector2 b, Vector2 c) {
    triangles.push_back(a);
    triangles.push_back(b);
    triangles.push_back(c);
}

Vector2 Shape::ScreenPoint(Vector2 local) const {
    const Rect r = screenRect();
    const Vector2 ctr = r.center();
    // Scaled to pixels before turning, so a rectangle that isn't square doesn't skew the figure.
    // At 90 degrees in a 100 by 100 box, the top middle (0, 50) lands at (50, 0).
    const float x = (local.x - 0.5f) * r.width, y = (local.y - 0.5f) * r.height;
    const float a = rotation * Mathf::Deg2Rad, c = std::cos(a), s = std::sin(a);
    // clockwise on the screen, whose y points up
    return {ctr.x + x * c + y * s, ctr.y - x * s + y * c};
}

void Shape::Reflect(Reflector<Shape>& r) {
    r.field("color", &Shape::color).field("rotation", &Shape::rotation).field("raycastTarget", &Shape::raycastTarget);
}

}  // namespace engine
