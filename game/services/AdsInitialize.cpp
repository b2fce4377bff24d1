/*
 * Takes the game to the main menu, by way of an app-open ad when one is ready, and shows the top
 * banner. Awake keeps the object through scene loads.
 */
#include "game/services/AdsInitialize.h"

#include "engine/scene/Engine.h"
#include "engine/scene/Reflection.h"
#include "packages/ads/AdService.h"

namespace game {

using packages::ads::AdService;

void AdsInitialize::Awake() {
    engine::DontDestroyOnLoad(&gameObject());
}

// The ad branch comes first and does not check the scene, so a ready ad leads to "MainMenu" from
// wherever this is called.
void AdsInitialize::callLoadAdAndShow() {
    auto& ads = AdService::Instance();
    if (ads.IsAppOpenAdReady()) {
        // The close comes on a later frame; this object survives scene loads, but not a test's teardown.
        engine::Ref<AdsInitialize> self(this);
        ads.ShowAppOpenAd([self] {
            if (self) self->sceneLoad();
        });
    } else if (engine::SceneManager::GetActiveScene().name == "SplashScreen") {
        // With no ad ready, only the splash moves on; a call made in "MainMenu" does not reload
        // it.
        sceneLoad();
    }
}

void AdsInitialize::sceneLoad() {
    engine::SceneManager::LoadScene("MainMenu");
}

void AdsInitialize::ShowAd() {
    engine::SceneManager::LoadScene("MainMenu");
}

void AdsInitialize::showBanner() {
    AdService::Instance().ShowBanner(packages::ads::BannerPosition::Top, packages::ads::BannerType::Short);
}

}  // namespace game

namespace game {

void AdsInitialize::Reflect(engine::Reflector<AdsInitialize>& r) {
    r.method("callLoadAdAndShow", &AdsInitialize::callLoadAdAndShow)
        .method("sceneLoad", &AdsInitialize::sceneLoad)
        .method("ShowAd", &AdsInitialize::ShowAd)
        .method("showBanner", &AdsInitialize::showBanner);
}

}  // namespace game
