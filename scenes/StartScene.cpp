// The start scene (build index 0): the logo fills, the continue prompt appears, and the game moves on to the
// splash by itself a little later or at once when the player taps.
#include "engine/core/Debug.h"
#include "engine/scene/Engine.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/Canvas.h"
#include "game/app/FirstScreenScript.h"
#include "game/app/SaveProblemNotice.h"
#include "game/services/AdsInitialize.h"
#include "game/services/AnalyticsSetup.h"
#include "game/services/AndroidNotificationManager.h"
#include "game/services/IoSNotificationManager.h"
#include "game/services/NotificationController.h"
#include "game/services/OnEnableScript.h"
#include "scenes/FlowScenes.h"
#include "scenes/ui/UiKit.h"

namespace scenes {

namespace {

constexpr float kLogoFillSpeed = 0.5f;      // two seconds to a full logo
constexpr float kAutoContinueAfter = 1.5f;  // nobody tapped: go on anyway (headless runs, patient players)
constexpr float kTapContinueAfter = 0.2f;   // long enough to see the tap land

}  // namespace

void BuildStartScene() {
    EnsureRunObjects();

    UiKit kit;
    auto* canvas = kit.Canvas("Canvas");
    auto& root = canvas->transform();
    UiKit::Fill("Background", root, {0, 0}, {1, 1}, {0, 0}, {0, 0}, Palette::kCream);
    // The family's home on a hill, left of the logo.
    auto* leftAnimSet = UiKit::Element("LeftAnimSet", root, {0, 0}, {0.3f, 1}, {0, 0}, {0, 0});
    auto* family = kit.Box("Family", leftAnimSet->transform(), {0, 0}, {1, 1}, {0, 0}, {-40, -160}, Palette::kSky,
                           UiSprites::Box::Flat);
    family->raycastTarget = false;
    auto& art = family->transform();
    kit.Box("Hill", art, {0, 0}, {1, 0.3f}, {0, 0}, {0, 0}, {0.45f, 0.72f, 0.4f, 1}, UiSprites::Box::Flat)
        ->raycastTarget = false;
    kit.IconImage("Sun", art, UiSprites::Icon::Coin, {0.8f, 0.85f}, {0.8f, 0.85f}, {0, 0}, {70, 70}, Palette::kCoin);
    kit.IconImage("Home", art, UiSprites::Icon::Home, {0.5f, 0.3f}, {0.5f, 0.3f}, {0, 90}, {200, 200},
                  {0.85f, 0.36f, 0.3f, 1});
    kit.IconImage("Car", art, UiSprites::Icon::Car, {0.5f, 0.3f}, {0.5f, 0.3f}, {60, 0}, {90, 90}, Palette::kPrimary);

    // The logo is a gold banner that fills from the left, the game's name on it.
    auto* logo = UiKit::Fill("GameLogo", root, {0.5f, 0.5f}, {0.5f, 0.5f}, {120, 80}, {560, 240}, Palette::kAccent);
    logo->imageType = engine::ImageType::Filled;
    logo->fillMethod = engine::FillMethod::Horizontal;
    logo->SetFillAmount(0);
    logo->raycastTarget = false;
    UiKit::Label("Name", logo->transform(), "Dovrelle", Palette::kDisplay, {0, 0}, {1, 1}, {0, 6}, {0, 0},
                 Palette::kInk)
        ->raycastTarget = false;

    // The whole screen is the continue control once the prompt shows.
    auto* clickUp = UiKit::Element("TapToContinue", root, {0, 0}, {1, 1}, {0, 0}, {0, 0});
    clickUp->AddComponent<engine::Image>()->color = {1, 1, 1, 0};
    auto* button = clickUp->AddComponent<engine::Button>();
    UiKit::Label("Label", clickUp->transform(), "Tap to continue", Palette::kHeading, {0.5f, 0}, {0.5f, 0},
                 {120, 120}, {600, 80}, Palette::kInk);
    auto* autoContinue = clickUp->AddComponent<game::OnEnableScript>();
    clickUp->SetActive(false);

    auto* clickDown = kit.IconImage("TapHand", root, UiSprites::Icon::Hand, {0.5f, 0}, {0.5f, 0}, {420, 120}, {80, 80},
                                    Palette::kInk);
    clickDown->gameObject().SetActive(false);

    auto* screenGo = engine::GameObject::Create("FirstScreen");
    auto* screen = screenGo->AddComponent<game::FirstScreenScript>();
    screen->leftAnimSet = leftAnimSet;
    screen->gameLogo = logo;
    screen->speedLogo = kLogoFillSpeed;
    screen->gameClickUp = clickUp;
    screen->gameClickDown = &clickDown->gameObject();

    engine::Ref<game::FirstScreenScript> screenRef(screen);
    button->onClick.AddListener([screenRef] {
        if (screenRef) screenRef->SceneLoadWithTime(kTapContinueAfter);
    });
    autoContinue->onEnableUE.AddListener([screenRef] {
        if (screenRef) screenRef->SceneLoadWithTime(kAutoContinueAfter);
    });
}

game::AdsInitialize* EnsureRunObjects() {
    auto& engine = engine::Engine::current();
    game::AdsInitialize* ads = engine.FindObjectOfType<game::AdsInitialize>(true);
    if (!ads) ads = engine::GameObject::Create("AdsManager")->AddComponent<game::AdsInitialize>();

    if (!engine.FindObjectOfType<game::NotificationController>(true)) {
        auto* go = engine::GameObject::Create("NotificationManager");
        auto* controller = go->AddComponent<game::NotificationController>();
        controller->androidNotifications = go->AddComponent<game::AndroidNotificationManager>();
        controller->iosNotifications = go->AddComponent<game::IoSNotificationManager>();
    }

    // The dependency check runs once a run, so its object stays with the others.
    if (!engine.FindObjectOfType<game::AnalyticsSetup>(true)) {
        auto* go = engine::GameObject::Create("AnalyticsManager");
        go->AddComponent<game::AnalyticsSetup>();
        engine.DontDestroyOnLoad(go);
    }
    EnsureSaveNotice();
    return ads;
}

void EnsureSaveNotice() {
    auto& engine = engine::Engine::current();
    if (engine.FindObjectOfType<game::SaveProblemNotice>(true)) return;
    // A canvas of its own above every screen's, kept for the run: the problem can start or end on any screen.
    UiKit kit;
    auto* canvas = kit.Canvas("SaveNoticeCanvas", 1000);
    engine.DontDestroyOnLoad(canvas);
    // below the banner's strip, so that the ad never hides it
    auto* panel = UiKit::Fill("SaveNotice", canvas->transform(), {0, 1}, {1, 1}, {0, -UiKit::kBannerReserve - 28},
                              {0, 56}, {0.55f, 0.08f, 0.08f, 0.94f});
    panel->raycastTarget = false;  // the screen below stays playable
    auto* label = UiKit::Label("Label", panel->transform(), "", Palette::kCaption + 4, {0, 0}, {1, 1}, {0, 0},
                               {-40, 0}, Palette::kPaper);
    panel->gameObject().SetActive(false);
    auto* notice = canvas->AddComponent<game::SaveProblemNotice>();
    notice->panel = &panel->gameObject();
    notice->label = label;
}

}  // namespace scenes
