// "SplashScreen": a loading bar, the app-open ad point, then "MainMenu".
#include "engine/scene/Engine.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/app/FirstLoadingScript.h"
#include "game/app/SplashSequence.h"
#include "scenes/FlowScenes.h"
#include "scenes/ui/UiKit.h"

namespace scenes {

void BuildSplashScene() {
    // Finds the ad object or creates it, so this scene also works when no start scene ran before
    // it. Both scripts below get the same one.
    auto* adInit = EnsureRunObjects();

    UiKit kit;
    auto* canvas = kit.Canvas("Canvas");
    auto& root = canvas->transform();
    UiKit::Fill("Background", root, {0, 0}, {1, 1}, {0, 0}, {0, 0}, Palette::kSurface);
    UiKit::Label("Title", root, "Dovrelle", Palette::kDisplay, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 120}, {800, 160},
                 Palette::kAccent);
    const UiKit::LoadingBar loadingBar = kit.MakeLoadingBar(root, {0.5f, 0}, {0, 140}, 60);

    auto* loading = engine::GameObject::Create("FirstLoading")->AddComponent<game::FirstLoadingScript>();
    loading->loadingBarImage = loadingBar.back;
    loading->adInit = adInit;
    // Bar and text speeds belong together: the text counts to 100 and the bar to 1, so
    // loadingTextSpeed must stay 100 times this value. A bar at 0.25 would need a text speed of
    // 25.
    loading->loadingSpeed = 0.2f;  // full in the splash's 5 s
    loading->loadingTextNumber = 0.0f;
    loading->loadingTextSpeed = 20.0f;  // 100 % in the same 5 s
    loading->loadingText = loadingBar.text;
    loading->loadingSliderImage = loadingBar.fill;

    // Made after the loading script, because it needs the pointer to it.
    auto* sequence = engine::GameObject::Create("StartSequence")->AddComponent<game::SplashSequence>();
    sequence->firstLoading = loading;
    sequence->adInit = adInit;
}

}  // namespace scenes
