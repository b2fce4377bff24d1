/*
 * Drives a loading bar that can be switched on and off repeatedly. loadingBoolOn only sets the
 * flag that lets Update advance the bar; loadingShutDown puts the values back. Each run therefore
 * needs a shutdown before the next, or the bar carries on from where it stopped.
 */
#include "game/app/SimpleLoadingScript.h"

#include "engine/scene/Engine.h"
#include "engine/scene/Reflection.h"
#include "game/app/LoadingBar.h"

namespace game {

void SimpleLoadingScript::Update() {
    if (!loadingBool) return;
    AdvanceLoadingBar(engine::Time::deltaTime(), time, loadingSliderImage.get(), loadingSpeed, loadingText.get(),
                      loadingTextNumber, loadingTextSpeed);
}

void SimpleLoadingScript::loadingBoolOn() {
    loadingBool = true;
}

void SimpleLoadingScript::loadingShutDown() {
    loadingBool = false;
    if (loadingSliderImage) loadingSliderImage->SetFillAmount(0.0f);
    // From 1 the number needs 99 / 50, about 2 s, to reach 100, in step with a bar filling at 0.5
    // per second. time is not reset, so it adds up over all runs.
    loadingTextNumber = 1.0f;
}

}  // namespace game

namespace game {

void SimpleLoadingScript::Reflect(engine::Reflector<SimpleLoadingScript>& r) {
    r.field("loadingText", &SimpleLoadingScript::loadingText)
        .field("loadingSliderImage", &SimpleLoadingScript::loadingSliderImage)
        .field("loadingTextNumber", &SimpleLoadingScript::loadingTextNumber)
        .field("loadingTextSpeed", &SimpleLoadingScript::loadingTextSpeed)
        .field("loadingBool", &SimpleLoadingScript::loadingBool)
        .field("time", &SimpleLoadingScript::time)
        .field("loadingSpeed", &SimpleLoadingScript::loadingSpeed)
        .method("loadingBoolOn", &SimpleLoadingScript::loadingBoolOn)
        .method("loadingShutDown", &SimpleLoadingScript::loadingShutDown);
}

}  // namespace game
