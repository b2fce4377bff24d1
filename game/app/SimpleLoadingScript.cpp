#include "game/app/SimpleLoadingScript.h"

#include "engine/scene/Engine.h"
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
    loadingTextNumber = 1.0f;
}

}  // namespace game
