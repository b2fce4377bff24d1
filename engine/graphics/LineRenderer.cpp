/*
 * Registers the line's points, space flag and two end widths with the reflector, under the names
 * of their members.
 */
#include "engine/graphics/LineRenderer.h"

#include "engine/scene/Reflection.h"

namespace engine {

void LineRenderer::Reflect(Reflector<LineRenderer>& r) {
    r.field("points", &LineRenderer::points)
        .field("useWorldSpace", &LineRenderer::useWorldSpace)
        .field("startWidth", &LineRenderer::startWidth)
        .field("endWidth", &LineRenderer::endWidth);
}

}  // namespace engine
