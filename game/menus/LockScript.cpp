#include "game/menus/LockScript.h"

#include "game/menus/MenuUtil.h"

namespace game {

void LockScript::buttonClick(int num) {
    lockNumber = num;
    menu_util::SetShown(watchAdPanel, true, "LockScript", "watchAdPanel");
}

}  // namespace game
