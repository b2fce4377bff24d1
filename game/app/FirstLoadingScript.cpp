#include "game/app/FirstLoadingScript.h"

#include "engine/core/Debug.h"
#include "engine/scene/Engine.h"
#include "game/app/LoadingBar.h"

namespace game {

void FirstLoadingScript::Update() {
    if (!loadingStart) return;
    AdvanceLoadingBar(engine::Time::deltaTime(), time, loadingSliderImage.get(), loadingSpeed, loadingText.get(),
                      loadingTextNumber, loadingTextSpeed);
}

void FirstLoadingScript::callShowOpenAd() {
    Invoke(kWaitSeconds, [this] { showOpenAd(); });
    loadingStart = true;
}

void FirstLoadingScript::showOpenAd() {
    if (!adInit) {
        engine::Debug::LogError("Splash screen has no ad glue to hand over to; staying on the splash.", this);
        return;
    }
    adInit->ShowAd();
}

}  // namespace game
