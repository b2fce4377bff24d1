#pragma once

#include <string>
#include <vector>

#include "engine/core/Event.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"

namespace engine {
class Collider;
}

namespace game {

// One step of a level's chain: stepping in offers the hand button; pressing it plays a short cutscene, and when
// that is over the objective advances, the win is checked and the next step of the chain appears.
class TriggerScene : public engine::Component {
    DV_COMPONENT(TriggerScene)
public:
    using ObjectRef = engine::Ref<engine::GameObject>;
    ObjectRef cineCamera;
    std::vector<ObjectRef> SceneObject;
    ObjectRef playerPos;
    ObjectRef IKObjectRight, IKObjectLeft;
    std::vector<ObjectRef> handObject;
    ObjectRef nextObject;
    float disableTime = 0;
    std::string animationParameter;
    bool rightHandBool = false, leftHandBool = false;
    bool sceneObjectAvailable = false;
    bool handObjectBool = false;
    bool handObjectSetFalse = false;
    bool canikbeFalse = false;
    bool animPlay = false;
    bool disableIK = false;
    bool SceneObjectEarlyDisable = false;
    bool functionCall = false;
    bool canbeKinematic = false;
    float callFunctionTime = 0;
    engine::Event<> callFunction;

    void OnTriggerEnter(engine::Collider& other) override;
    void OnTriggerExit(engine::Collider& other) override;
    // The enter and leave rules, by the object that came or went.
    void Entered(engine::GameObject& other);
    void Exited(engine::GameObject& other);

    void triggerFunc();
    void sceneEventCall();
    void disableScene();
    void triggerFuncForCar();
    void resetPos();
    void youWinFunc();

    bool carStepDone() const { return car_; }

    static void Reflect(engine::Reflector<TriggerScene>& r);

private:
    bool car_ = false;
    int levelTextCount_ = 0;  // kept for scene setups that name it
};

}  // namespace game
