#pragma once

#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"

namespace game {

// The fridge door: opens ten times faster than it closes, and only a scene event closes it.
class FridgeDoorOpen : public engine::Component {
    DV_COMPONENT(FridgeDoorOpen)
public:
    engine::Vector3 targetAngle{}, originalAngle{}, currentAngle{};
    bool opendoor = false;
    engine::Ref<engine::GameObject> foodItemCollider;  // no behaviour

    void Start() override;
    void Update() override;
    void doorOpenFunc();

    static void Reflect(engine::Reflector<FridgeDoorOpen>& r);

private:
    bool shift_ = false;
};

}  // namespace game
