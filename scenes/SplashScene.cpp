// "SplashScreen": a loading bar, the app-open ad point, then "MainMenu".
#include "engine/scene/Engine.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/app/FirstLoadingScript.h"
#include "game/app/SplashSequence.h"
#include "scenes/FlowScenes.h"

namespace scenes {

namespace {

void BuildSplashScene() {
    auto* adInit = EnsureRunObjects();

    auto* canvas = UiCanvas("Canvas");
    auto& root = canvas->transform();
    UiImage("Background", root, {0, 0}, {1, 1}, {0, 0}, {0, 0})->color = {0.36f, 0.62f, 0.86f, 1};
    UiText("Title", root, "Dovrelle", 96, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 120}, {800, 160});
    const UiLoadingBar loadingBar = MakeLoadingBar(root, {0.5f, 0}, {0, 140}, 60);

    auto* loading = engine::GameObject::Create("FirstLoading")->AddComponent<game::FirstLoadingScript>();
    loading->loadingBarImage = loadingBar.back;
    loading->adInit = adInit;
    loading->loadingSpeed = 0.2f;  // full in the splash's 5 s
    loading->loadingTextNumber = 0.0f;
    loading->loadingTextSpeed = 20.0f;  // 100 % in the same 5 s
    loading->loadingText = loadingBar.text;
    loading->loadingSliderImage = loadingBar.fill;

    auto* sequence = engine::GameObject::Create("StartSequence")->AddComponent<game::SplashSequence>();
    sequence->firstLoading = loading;
    sequence->adInit = adInit;
}

}  // namespace

void RegisterSplashScene(engine::Engine& engine) {
    engine.RegisterScene("SplashScreen", kSplashSceneIndex, BuildSplashScene);
}

}  // namespace scenes
