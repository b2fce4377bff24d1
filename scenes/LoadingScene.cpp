// "Loading": in front of every level; 7 s of bar, a medium rectangle at the bottom and a button to another game
// of ours, then the level scene of the stored mode.
#include "engine/core/Debug.h"
#include "engine/scene/Engine.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/app/LoadingScript.h"
#include "game/services/AdRectangle.h"
#include "game/services/OnEnableScript.h"
#include "scenes/FlowScenes.h"
#include "scenes/StoreLinks.h"

namespace scenes {

namespace {

void BuildLoadingScene() {
    // Data first: a bad file leaves the scene empty rather than half-built.
    std::string error;
    auto links = LoadStoreLinks(error);
    if (!links) {
        engine::Debug::LogError(error + " (the \"Loading\" screen was not built)");
        return;
    }
    EnsureSaveNotice();

    auto* canvas = UiCanvas("Canvas");
    auto& root = canvas->transform();
    UiImage("Background", root, {0, 0}, {1, 1}, {0, 0}, {0, 0})->color = {0.42f, 0.7f, 0.55f, 1};
    UiText("Title", root, "Loading...", 64, {0.5f, 1}, {0.5f, 1}, {0, -100}, {800, 120});
    const UiLoadingBar loadingBar = MakeLoadingBar(root, {0.5f, 0.5f}, {0, 60}, 60);

    auto* promo = UiImage("PromotedGameButton", root, {1, 1}, {1, 1}, {-170, -70}, {300, 90});
    promo->color = {0.95f, 0.45f, 0.35f, 1};
    auto* promoButton = promo->gameObject().AddComponent<engine::Button>();
    UiText("Label", promo->transform(), "More games", 32, {0, 0}, {1, 1}, {0, 0}, {0, 0});

    auto* adSlot = engine::GameObject::Create("RectangleAd");
    auto* rectangle = adSlot->AddComponent<game::AdRectangle>();
    rectangle->adRectangleBool = true;
    auto* showRectangle = adSlot->AddComponent<game::OnEnableScript>();
    engine::Ref<game::AdRectangle> rectangleRef(rectangle);
    showRectangle->onEnableUE.AddListener([rectangleRef] {
        if (rectangleRef) rectangleRef->LoadAdDown();
    });

    auto* loading = engine::GameObject::Create("Loading")->AddComponent<game::LoadingScript>();
    loading->loadingText = loadingBar.text;
    loading->loadingSliderImage = loadingBar.fill;
    loading->loadingTextNumber = 0.0f;
    loading->loadingTextSpeed = 15.0f;  // reaches 100 % a little before the level opens
    loading->loadingSpeed = 0.15f;
    loading->adRectangle = rectangle;
    loading->promotedGamePageUrl = links->promotedGamePage;

    engine::Ref<game::LoadingScript> loadingRef(loading);
    promoButton->onClick.AddListener([loadingRef] {
        if (loadingRef) loadingRef->openPromotedGamePage();
    });
}

}  // namespace

void RegisterLoadingScene(engine::Engine& engine) {
    engine.RegisterScene("Loading", kLoadingSceneIndex, BuildLoadingScene);
}

}  // namespace scenes
