/*
 * Fills the logo a little each frame and, once it is full, switches on the two click objects a
 * single time. Leaving the screen is a separate path: SceneLoadWithTime delays sceneLoad, and
 * neither of them looks at imageComplete.
 */
#include "game/app/FirstScreenScript.h"

#include "engine/core/Debug.h"
#include "engine/scene/Engine.h"
#include "engine/scene/Reflection.h"
#include "packages/ads/AdService.h"

namespace game {

void FirstScreenScript::Start() {
    // Before any screen of the game can ask for an ad.
    packages::ads::AdService::Instance().Initialize();
}

void FirstScreenScript::Update() {
    if (!gameLogo) {
        // Without a logo every frame ends up here, so the flag keeps the log to one warning.
        if (!warnedMissingLogo_) engine::Debug::LogWarning("Start screen has no logo to fill.", this);
        warnedMissingLogo_ = true;
        return;
    }
    gameLogo->SetFillAmount(gameLogo->fillAmount() + speedLogo * engine::Time::deltaTime());
    // The exact comparison works because the image clamps its fill: 0.995 + 0.008 still reads back
    // as 1. imageComplete stops later frames from switching the click objects on again.
    if (gameLogo->fillAmount() == 1.0f && !imageComplete) {
        imageComplete = true;
        if (gameClickUp) gameClickUp->SetActive(true);
        if (gameClickDown) gameClickDown->SetActive(true);
    }
}

void FirstScreenScript::SceneLoadWithTime(float time) {
    Invoke(time, [this] { sceneLoad(); });
}

void FirstScreenScript::sceneLoad() {
    engine::SceneManager::LoadScene("SplashScreen");
}

}  // namespace game

namespace game {

void FirstScreenScript::Reflect(engine::Reflector<FirstScreenScript>& r) {
    r.field("leftAnimSet", &FirstScreenScript::leftAnimSet)
        .field("gameLogo", &FirstScreenScript::gameLogo)
        .field("speedLogo", &FirstScreenScript::speedLogo)
        .field("gameClickUp", &FirstScreenScript::gameClickUp)
        .field("gameClickDown", &FirstScreenScript::gameClickDown)
        .field("imageComplete", &FirstScreenScript::imageComplete)
        .method("SceneLoadWithTime", &FirstScreenScript::SceneLoadWithTime)
        .method("sceneLoad", &FirstScreenScript::sceneLoad);
}

}  // namespace game
