#pragma once

#include "engine/audio/AudioSource.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"

namespace game {

// The vacuum cleaner: counts the spots still to clean and moves the chain on after the last.
class VaccumCleanerScript : public engine::Component {
    DV_COMPONENT(VaccumCleanerScript)
public:
    int DirtCounter = 0;
    engine::Ref<engine::GameObject> nextTrigger;
    engine::Ref<engine::AudioSource> DirtCleanSound;

    void DecreaseCounter();

    static void Reflect(engine::Reflector<VaccumCleanerScript>& r);
};

}  // namespace game
