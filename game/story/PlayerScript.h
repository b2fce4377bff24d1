#pragma once

#include <vector>

#include "engine/animation/Animator.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "game/story/Platform.h"

namespace engine {
class Collider;
}

namespace game {

// On the player: offers the door button when the camera looks at a door, the hand button near the milk bottle,
// and raises the sleep and sit flags.
class PlayerScript : public engine::Component {
    DV_COMPONENT(PlayerScript)
public:
    using ObjectRef = engine::Ref<engine::GameObject>;
    std::vector<ObjectRef> handObjects;
    ObjectRef storeItem;
    ObjectRef doorIcon;
    ObjectRef Cam;
    std::vector<ObjectRef> level1Objects, level2Objects, level3Objects, level4Objects;
    engine::Ref<engine::Animator> anim;
    int detectLayer = ~0;  // layers the door ray can hit

    void Update() override;
    void OnTriggerEnter(engine::Collider& other) override;
    void OnTriggerExit(engine::Collider& other) override;
    void Entered(engine::GameObject& other);
    void Exited(engine::GameObject& other);

    void handFunction();
    void itemPickUp();
    void goToSleepFunc();
    void SitFunction();

    engine::GameObject* rayDetectObject() const { return rayDetectObject_.get(); }

    static void Reflect(engine::Reflector<PlayerScript>& r);

private:
    ObjectRef rayDetectObject_;
    platform::RayHit hitx_;  // the last look-ahead
};

}  // namespace game
