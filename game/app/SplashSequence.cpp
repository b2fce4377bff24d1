/*
 * Starts the loading bar and, shortly before its wait ends, offers the app-open ad, stopping
 * scaled time while that ad is full screen. holding_ records that this object stopped the time, so
 * Release restores it once, from Run or from OnDestroy.
 */
#include "game/app/SplashSequence.h"

#include "engine/core/Debug.h"
#include "engine/scene/Engine.h"
#include "engine/scene/Reflection.h"
#include "packages/ads/AdService.h"

namespace game {

using packages::ads::AdService;

void SplashSequence::Start() {
    if (!firstLoading) {
        engine::Debug::LogError("Splash start sequence has no loading bar to start.", this);
        return;
    }
    // Bar and sequence start together, so their delays count from the same moment. An ad offered
    // at 4.5 s leaves 0.5 s of the bar's 5 s, which cannot run out while the time scale is 0.
    firstLoading->callShowOpenAd();
    StartSequence(Run());
}

engine::Sequence SplashSequence::Run() {
    co_await engine::seconds(appOpenAdAt);
    if (!adInit || !AdService::Instance().IsAppOpenAdReady()) co_return;
    adInit->callLoadAdAndShow();
    // Time is stopped only if the call really brought up a full-screen ad.
    if (!AdService::Instance().screen().fullScreen) co_return;
    holding_ = true;
    engine::Time::SetTimeScale(0.0f);
    co_await engine::until([] { return !AdService::Instance().screen().fullScreen; });
    Release();
}

void SplashSequence::Release() {
    if (!holding_) return;
    holding_ = false;
    engine::Time::SetTimeScale(1.0f);
}

void SplashSequence::OnDestroy() {
    // Leaving the splash while the ad is still up must not leave the next scene frozen.
    if (holding_ && engine::Engine::hasCurrent()) Release();
}

}  // namespace game

namespace game {

void SplashSequence::Reflect(engine::Reflector<SplashSequence>& r) {
    r.field("firstLoading", &SplashSequence::firstLoading)
        .field("adInit", &SplashSequence::adInit)
        .field("appOpenAdAt", &SplashSequence::appOpenAdAt);
}

}  // namespace game
