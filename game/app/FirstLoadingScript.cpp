/*
 * Plays a timed loading bar and then hands over to the ad object. callShowOpenAd queues showOpenAd
 * and sets loadingStart, the flag Update waits for, so the bar stands still until that call. Bar
 * and handover are independent: a full bar triggers nothing, and the delay alone decides when
 * ShowAd is called.
 */
#include "game/app/FirstLoadingScript.h"

#include "engine/core/Debug.h"
#include "engine/scene/Engine.h"
#include "engine/scene/Reflection.h"
#include "game/app/LoadingBar.h"

namespace game {

void FirstLoadingScript::Update() {
    if (!loadingStart) return;
    AdvanceLoadingBar(engine::Time::deltaTime(), time, loadingSliderImage.get(), loadingSpeed, loadingText.get(),
                      loadingTextNumber, loadingTextSpeed);
}

void FirstLoadingScript::callShowOpenAd() {
    // With the default speeds the bar fills 0.2 * 5 = 1.0 and the number reaches 20 * 5 = 100 just
    // as the wait ends, so kWaitSeconds and the speeds belong together. Every call queues its own
    // showOpenAd.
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

namespace game {

void FirstLoadingScript::Reflect(engine::Reflector<FirstLoadingScript>& r) {
    r.field("loadingBarImage", &FirstLoadingScript::loadingBarImage)
        .field("loadSceneBool", &FirstLoadingScript::loadSceneBool)
        .field("adInit", &FirstLoadingScript::adInit)
        .field("loadingSpeed", &FirstLoadingScript::loadingSpeed)
        .field("loadingSliderValueInt", &FirstLoadingScript::loadingSliderValueInt)
        .field("loadingText", &FirstLoadingScript::loadingText)
        .field("loadingSliderImage", &FirstLoadingScript::loadingSliderImage)
        .field("loadingTextNumber", &FirstLoadingScript::loadingTextNumber)
        .field("loadingTextSpeed", &FirstLoadingScript::loadingTextSpeed)
        .field("time", &FirstLoadingScript::time)
        .field("loadingStart", &FirstLoadingScript::loadingStart)
        .method("callShowOpenAd", &FirstLoadingScript::callShowOpenAd)
        .method("showOpenAd", &FirstLoadingScript::showOpenAd);
}

}  // namespace game
