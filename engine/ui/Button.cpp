/*
 * Makes the interactable flag and the Click operation reachable by name.
 */
#include "engine/ui/Button.h"

#include "engine/scene/Reflection.h"

namespace engine {

void Button::Reflect(Reflector<Button>& r) {
    r.field("interactable", &Button::interactable).method("Click", &Button::Click);
}

}  // namespace engine
