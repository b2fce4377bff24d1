// The start scene (build index 0): the family's home and the logo, which fills; then the continue prompt appears,
// and the game moves on to the splash by itself a little later or at once when the player taps.
#include "engine/core/Debug.h"
#include "engine/scene/Engine.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/app/FirstScreenScript.h"
#include "game/app/SaveProblemNotice.h"
#include "game/services/AdsInitialize.h"
#include "game/services/AnalyticsSetup.h"
#include "game/services/AndroidNotificationManager.h"
#include "game/services/IoSNotificationManager.h"
#include "game/services/NotificationController.h"
#include "game/services/OnEnableScript.h"
#include "scenes/FlowScenes.h"
#include "scenes/ui/CoverFit.h"
#include "scenes/ui/UiKit.h"

namespace scenes {

namespace {

constexpr float kLogoFillSpeed = 0.5f;      // two seconds to a full logo
constexpr float kAutoContinueAfter = 1.5f;  // nobody tapped: go on anyway (headless runs, patient players)
constexpr float kTapContinueAfter = 0.2f;   // long enough to see the tap land

// The start screen's pictures, rendered by tools/assets (the home and the logo).
constexpr const char* kArtFile = "ui/start_art.png";
constexpr const char* kLogoFile = "ui/logo.png";
// The logo's box at the top, clear of the banner's strip, as wide as an upright phone's canvas allows.
constexpr float kLogoWidth = 680;

engine::Image* Picture(const std::string& name, engine::Transform& parent, const char* file) {
    std::string error;
    auto sprite = UiKit::Picture(file, error);
    if (!sprite) {
        // the screen still works without its art: the player can go on
        engine::Debug::LogError("Start screen: " + error);
        return nullptr;
    }
    auto* img = UiKit::Fill(name, parent, {0, 0}, {1, 1}, {0, 0}, {0, 0});
    img->sprite = sprite;
    img->raycastTarget = false;
    return img;
}

}  // namespace

void BuildStartScene() {
    EnsureRunObjects();

    UiKit kit;
    auto* canvas = kit.Canvas("Canvas");
    auto& root = canvas->transform();
    UiKit::Fill("Background", root, {0, 0}, {1, 1}, {0, 0}, {0, 0}, Palette::kSky);
    // The family's home fills the screen, cropped to its shape rather than stretched.
    auto* leftAnimSet = UiKit::Element("LeftAnimSet", root, {0, 0}, {1, 1}, {0, 0}, {0, 0});
    if (auto* art = Picture("StartArt", leftAnimSet->transform(), kArtFile)) {
        const auto& r = art->sprite->rect;
        art->gameObject().AddComponent<CoverFit>()->aspect = r.width / r.height;
    }

    // The logo fills from the left at the top of the screen. Without its picture the name is written instead,
    // on a gold banner that fills the same way.
    engine::Image* logo = Picture("GameLogo", root, kLogoFile);
    if (logo) {
        const auto& r = logo->sprite->rect;
        auto* rt = logo->GetComponent<engine::RectTransform>();
        rt->SetAnchors({0.5f, 1}, {0.5f, 1});
        rt->sizeDelta = {kLogoWidth, kLogoWidth * r.height / r.width};
        rt->anchoredPosition = {0, -UiKit::kBannerReserve - 16 - rt->sizeDelta.y / 2};
        logo->preserveAspect = true;
    } else {
        logo = kit.Box("GameLogo", root, {0.5f, 1}, {0.5f, 1}, {0, -UiKit::kBannerReserve - 136}, {560, 200},
                       Palette::kAccent, UiSprites::Box::Flat);
        logo->raycastTarget = false;
        UiKit::Label("Name", logo->transform(), "Dovrelle", Palette::kDisplay, {0, 0}, {1, 1}, {0, 6}, {-40, 0},
                     Palette::kInk)
            ->raycastTarget = false;
    }
    logo->imageType = engine::ImageType::Filled;
    logo->fillMethod = engine::FillMethod::Horizontal;
    logo->SetFillAmount(0);

    // The whole screen is the continue control once the prompt shows; the prompt sits on a dark pill, as the
    // art under it may be light or dark.
    auto* clickUp = UiKit::Element("TapToContinue", root, {0, 0}, {1, 1}, {0, 0}, {0, 0});
    clickUp->AddComponent<engine::Image>()->color = {1, 1, 1, 0};
    auto* button = clickUp->AddComponent<engine::Button>();
    auto* pill = kit.Box("Prompt", clickUp->transform(), {0.5f, 0}, {0.5f, 0}, {0, 110}, {520, 88}, Palette::kBar,
                         UiSprites::Box::Flat);
    pill->raycastTarget = false;
    UiKit::Label("Label", pill->transform(), "Tap to continue", Palette::kHeading, {0, 0}, {1, 1}, {34, 0}, {-100, 0},
                 Palette::kPaper);
    auto* autoContinue = clickUp->AddComponent<game::OnEnableScript>();
    clickUp->SetActive(false);

    auto* clickDown = kit.IconImage("TapHand", root, UiSprites::Icon::Hand, {0.5f, 0}, {0.5f, 0}, {-200, 110}, {60, 60},
                                    Palette::kPaper);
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
    auto* label = UiKit::Label("Label", panel->transform(), "", Palette::kCaption + 4, {0, 0}, {1, 1}, {0, 0}, {-40, 0},
                               Palette::kPaper);
    panel->gameObject().SetActive(false);
    auto* notice = canvas->AddComponent<game::SaveProblemNotice>();
    notice->panel = &panel->gameObject();
    notice->label = label;
}

}  // namespace scenes
