#pragma once

#include "engine/audio/AudioSource.h"
#include "engine/core/Event.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"

namespace engine {
class Collider;
}

namespace game {

class VaccumCleanerScript;

// One dirt spot (on a child of the spot): with the vacuum in its volume, the hand button starts a short cleaning.
class DirtScript : public engine::Component {
    DV_COMPONENT(DirtScript)
public:
    engine::Ref<engine::GameObject> VCam;
    engine::Ref<engine::GameObject> playerPosition;
    engine::Ref<engine::GameObject> nextTrigger;  // no behaviour here; the vacuum shows the next step
    engine::Ref<engine::AudioSource> VacuumSound;
    float duration = 0;
    int DirtCounter = 0;  // no behaviour here; the vacuum counts
    engine::Ref<VaccumCleanerScript> vacuumScript;
    engine::Event<> endFunc;

    void OnTriggerEnter(engine::Collider& other) override;
    void OnTriggerExit(engine::Collider& other) override;
    void Entered(engine::GameObject& other);
    void Exited(engine::GameObject& other);

    void DirtClean();
    void setFalse();
    void finishCleaning();

    static void Reflect(engine::Reflector<DirtScript>& r);

private:
    bool cleaning_ = false;
};

}  // namespace game
