/*
 * Gives the baby's renderer the first sick material, or warns and leaves the look alone when
 * either is missing.
 */
#include "game/story/BabyLevelScript.h"

#include "engine/core/Debug.h"
#include "engine/scene/Engine.h"
#include "engine/scene/Reflection.h"

namespace game {

void BabyLevelScript::changeToSick() {
    auto* r = meshRender.get();
    // The empty test must precede front(), which is undefined on an empty vector.
    if (!r || sickMaterials.empty() || !sickMaterials.front()) {
        engine::Debug::LogWarning("BabyLevelScript: the baby's renderer or the sick look is missing");
        return;
    }
    r->SetMaterial(sickMaterials.front());
}

void BabyLevelScript::Reflect(engine::Reflector<BabyLevelScript>& r) {
    r.field("meshRender", &BabyLevelScript::meshRender).method("changeToSick", &BabyLevelScript::changeToSick);
}

}  // namespace game
