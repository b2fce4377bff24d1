/*
 * Exposes adShowing by name and registers a reset that empties the shared instance reference, so
 * no test inherits another's component.
 */
#include "game/services/AdShowingScript.h"

#include "engine/core/TestResets.h"
#include "engine/scene/Reflection.h"

namespace game {

// Tests start from launch values.
[[maybe_unused]] const bool kTestResetRegistered = engine::RegisterTestReset(&AdShowingScript::ResetForTests);

void AdShowingScript::Reflect(engine::Reflector<AdShowingScript>& r) {
    r.field("adShowing", &AdShowingScript::adShowing);
}

}  // namespace game
