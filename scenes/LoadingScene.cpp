// "Loading": in front of every level; 7 s of bar, a medium rectangle at the bottom and a button to another game
// of ours, then the level scene of the stored mode.
#include <iterator>

#include "engine/core/Debug.h"
#include "engine/scene/Engine.h"
#include "engine/scene/Time.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/app/LoadingScript.h"
#include "game/services/AdRectangle.h"
#include "game/services/OnEnableScript.h"
#include "scenes/FlowScenes.h"
#include "scenes/StoreLinks.h"
#include "scenes/ui/UiKit.h"

namespace scenes {

void BuildLoadingScene() {
    // Data first: a bad file leaves the scene empty rather than half-built.
    std::string error;
    auto links = LoadStoreLinks(error);
    if (!links) {
        engine::Debug::LogError(error + " (the \"Loading\" screen was not built)");
        return;
    }
    EnsureSaveNotice();

    UiKit kit;
    auto* canvas = kit.Canvas("Canvas");
    auto& root = canvas->transform();
    UiKit::Fill("Background", root, {0, 0}, {1, 1}, {0, 0}, {0, 0}, {0.12f, 0.32f, 0.27f, 1});
    UiKit::Label("Title", root, "Loading...", Palette::kTitle, {0.5f, 1}, {0.5f, 1}, {0, -UiKit::kBannerReserve - 70},
                 {800, 100});
    const UiKit::LoadingBar loadingBar = kit.MakeLoadingBar(root, {0.5f, 0.5f}, {0, 60}, 60);
    // A tip while the bar fills, above the medium rectangle that takes the bottom middle.
    static const char* const kTips[] = {
        "Tip: drag a piece near its place and it snaps in.",
        "Tip: the hint button puts one piece back for you.",
        "Tip: the path button shows the way to your next task.",
        "Tip: coins from a win buy new looks in the shop.",
    };
    // picked by the frame count, so that the game's random numbers stay where they were
    const auto tip = static_cast<size_t>(engine::Time::frameCount()) % std::size(kTips);
    UiKit::Label("Tip", root, kTips[tip], Palette::kBody, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, -40}, {1000, 60},
                 Palette::kMuted);

    auto* promoButton =
        kit.Button("PromotedGameButton", root, "More games", {1, 1}, {-170, -UiKit::kBannerReserve - 56}, {300, 80},
                   UiKit::Style::Accent, UiSprites::Icon::Play);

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
    loading->noBrowserNotice = kit.Notice("NoBrowserNotice", root, "No browser could be opened for the store page");

    engine::Ref<game::LoadingScript> loadingRef(loading);
    promoButton->onClick.AddListener([loadingRef] {
        if (loadingRef) loadingRef->openPromotedGamePage();
    });
}

}  // namespace scenes
