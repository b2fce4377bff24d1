/*
 * Lists sortingOrder as the one canvas field reachable through reflection.
 */
#include "engine/ui/Canvas.h"

#include "engine/scene/Reflection.h"

namespace engine {

void Canvas::Reflect(Reflector<Canvas>& r) {
    r.field("sortingOrder", &Canvas::sortingOrder);
}

}  // namespace engine
