/*
 * Registers the marker's icon fields and its ShowIcon method with the reflector, under the same
 * names they have in the class.
 */
#include "packages/minimap/MinimapMarker.h"

#include "engine/scene/Reflection.h"

namespace packages::minimap {

using namespace engine;

void MinimapMarker::Reflect(Reflector<MinimapMarker>& r) {
    r.field("iconShown", &MinimapMarker::iconShown)
        .field("iconName", &MinimapMarker::iconName)
        .field("iconColor", &MinimapMarker::iconColor)
        .method("ShowIcon", &MinimapMarker::ShowIcon);
}

}  // namespace packages::minimap
