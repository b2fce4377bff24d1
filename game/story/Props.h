#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/animation/Animator.h"
#include "engine/graphics/Material.h"
#include "engine/graphics/MeshRenderer.h"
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

// A hinged door: each press flips between swinging open and swinging shut, easing toward the goal.
class DoorOpener : public engine::Component {
    DV_COMPONENT(DoorOpener)
public:
    engine::Vector3 targetAngle{}, originalAngle{}, currentAngle{};
    bool opendoor = false;

    void Start() override;
    void Update() override;
    void doorOpenFunc();

    static void Reflect(engine::Reflector<DoorOpener>& r);

private:
    bool shift_ = false;
};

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

// One step of the eased swing: each axis covers rate x dt of its shortest remaining angle.
engine::Vector3 SwingStep(engine::Vector3 current, engine::Vector3 goal, float rate, float dt);

// The car key: once it is shown, the player holds the key.
class CarKeyScript : public engine::Component {
    DV_COMPONENT(CarKeyScript)
public:
    void OnEnable() override;
};

// Turns the baby's look sick.
class BabyLevelScript : public engine::Component {
    DV_COMPONENT(BabyLevelScript)
public:
    engine::Ref<engine::MeshRenderer> meshRender;
    std::vector<std::shared_ptr<engine::Material>> sickMaterials;
    void changeToSick();
    static void Reflect(engine::Reflector<BabyLevelScript>& r);
};

// Spins wheels about their own x axis.
class WheelRotateScript : public engine::Component {
    DV_COMPONENT(WheelRotateScript)
public:
    std::vector<engine::Ref<engine::Transform>> wheels;
    void Update() override;
    static void Reflect(engine::Reflector<WheelRotateScript>& r);
};

// Freezes the game time from a scene event; the level manager resumes it.
class TimeManager : public engine::Component {
    DV_COMPONENT(TimeManager)
public:
    void timeStop();
    static void Reflect(engine::Reflector<TimeManager>& r);
};

// Marks an object the player can pick up.
class ItemPickUp : public engine::Component {
    DV_COMPONENT(ItemPickUp)
};

}  // namespace game
