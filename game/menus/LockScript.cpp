/*
 * Stores the number of the pressed lock and opens the offer panel.
 */
#include "game/menus/LockScript.h"

#include "engine/scene/Reflection.h"
#include "game/menus/MenuUtil.h"

namespace game {

void LockScript::buttonClick(int num) {
    // Set before the panel is shown, so code that runs as the panel opens already finds the new
    // number.
    lockNumber = num;
    menu_util::SetShown(watchAdPanel, true, "LockScript", "watchAdPanel");
}

}  // namespace game

namespace game {

void LockScript::Reflect(engine::Reflector<LockScript>& r) {
    r.field("lockNumber", &LockScript::lockNumber)
        .field("watchAdPanel", &LockScript::watchAdPanel)
        .method("buttonClick", &LockScript::buttonClick);
}

}  // namespace game
