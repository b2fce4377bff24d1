/*
 * Registers the two shadow flags and alpha under their names for reflection; mesh, materials and
 * staticBatch are not registered.
 */
#include "engine/graphics/MeshRenderer.h"

#include "engine/scene/Reflection.h"

namespace engine {

void MeshRenderer::Reflect(Reflector<MeshRenderer>& r) {
    r.field("castShadows", &MeshRenderer::castShadows)
        .field("receiveShadows", &MeshRenderer::receiveShadows)
        .field("alpha", &MeshRenderer::alpha);
}

}  // namespace engine
