#pragma once
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Image.h"

namespace game {

// The start screen: the logo fills up, then the continue prompt appears; continuing opens "SplashScreen".
class FirstScreenScript : public engine::Component {
    DV_COMPONENT(FirstScreenScript)
public:
    engine::Ref<engine::GameObject> leftAnimSet;
    engine::Ref<engine::Image> gameLogo;
    float speedLogo = 0.5f;  // fill units per second
    engine::Ref<engine::GameObject> gameClickUp;
    engine::Ref<engine::GameObject> gameClickDown;
    bool imageComplete = false;

    void Start() override;
    void Update() override;

    // Opens "SplashScreen" after `time` seconds of scaled time.
    void SceneLoadWithTime(float time);
    void sceneLoad();

    static void Reflect(engine::Reflector<FirstScreenScript>& r);

private:
    bool warnedMissingLogo_ = false;
};

}  // namespace game
