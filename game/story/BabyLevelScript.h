/*
 * Holds a renderer and the materials from which changeToSick takes the new look.
 */
#pragma once

#include <memory>
#include <vector>

#include "engine/graphics/Material.h"
#include "engine/graphics/MeshRenderer.h"
#include "engine/scene/Component.h"

namespace game {

// Turns the baby's look sick.
class BabyLevelScript : public engine::Component {
    DV_COMPONENT(BabyLevelScript)
public:
    engine::Ref<engine::MeshRenderer> meshRender;
    // Only the first entry is used; without one the look stays as it is.
    std::vector<std::shared_ptr<engine::Material>> sickMaterials;
    void changeToSick();
    static void Reflect(engine::Reflector<BabyLevelScript>& r);
};

}  // namespace game
