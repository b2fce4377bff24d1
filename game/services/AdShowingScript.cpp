#include "game/services/AdShowingScript.h"

#include "engine/scene/Reflection.h"

namespace game {

void AdShowingScript::Reflect(engine::Reflector<AdShowingScript>& r) {
    r.field("adShowing", &AdShowingScript::adShowing);
}

}  // namespace game
