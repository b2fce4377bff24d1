/*
 * Drives the scripts between the game and its ad, analytics and notification services, then reads
 * back what each service recorded. Activating the ad panel raises onEnableUE, which calls adShow;
 * intAdClosed follows at once when there is no ad to show, or after End closes the one on screen.
 * The services are shared instances reached through Instance(), so a test that repeats its setup
 * resets them before each round. The reminder tests replace the clock with a field and use focus
 * changes as the trigger.
 */
#include <nlohmann/json.hpp>

#include "engine/scene/Engine.h"
#include "engine/ui/Scrollbar.h"
#include "game/services/AdRectangle.h"
#include "game/services/AdShowingScript.h"
#include "game/services/AdsInitialize.h"
#include "game/services/AnalyticsEvents.h"
#include "game/services/AnalyticsSetup.h"
#include "game/services/CrossPromoPanelScript.h"
#include "game/services/NotificationController.h"
#include "game/services/OnEnableScript.h"
#include "tests/app/AppTestSupport.h"

using namespace engine;
using packages::ads::AdKind;
using packages::ads::AdOutcome;
using packages::ads::AdService;

namespace {

struct ServicesTest : dvtest::GameFixture {};

// Builds a hidden ad panel whose listeners stand in for the scene's wiring, with continued
// counting how often the game was told to go on. The pointers are plain ones: after a test
// destroys the panel or the flag's object, it must not use them again.
struct AdGlueTest : dvtest::GameFixture {
    game::OnEnableScript* panelScript = nullptr;
    game::AdShowingScript* flag = nullptr;
    GameObject* panel = nullptr;
    int continued = 0;

    void SetUp() override {
        GameFixture::SetUp();
        AdService::Instance().Initialize();
        Engine::BuildScope scope(*engine);
        flag = GameObject::Create("AdShowing")->AddComponent<game::AdShowingScript>();
        // Starts as true, so that a later false proves the script cleared it.
        flag->adShowing = true;
        panel = GameObject::Create("AdLoadingPanel");
        // The panel is hidden before the script is added, so nothing is raised until both
        // listeners are attached and a test activates it.
        panel->SetActive(false);
        panelScript = panel->AddComponent<game::OnEnableScript>();
        engine::Ref<game::OnEnableScript> self(panelScript);
        panelScript->onEnableUE.AddListener([self] { self->adShow(); });
        panelScript->intAdClosed.AddListener([this] { ++continued; });
    }
};

TEST_F(AdGlueTest, PanelWithoutAnInterstitialContinuesAtOnce) {
    NoAdInventory();
    // No frame runs between this call and the checks, so the whole chain from enabling to
    // continuing has to finish inside SetActive.
    panel->SetActive(true);
    EXPECT_EQ(continued, 1);
    EXPECT_FALSE(flag->adShowing);
    EXPECT_TRUE(log->Contains("ad is not showing"));
    EXPECT_TRUE(log->Contains("Enabled"));
    // The text "ad is not showing" does not contain "ad is showing", so this check is independent
    // of the one above.
    EXPECT_FALSE(log->Contains("ad is showing"));
}

TEST_F(AdGlueTest, PanelContinuesOnceWhenItsInterstitialCloses) {
    panel->SetActive(true);
    EXPECT_TRUE(log->Contains("ad is showing"));
    EXPECT_EQ(AdService::Instance().screen().fullScreen, AdKind::Interstitial);
    // While the ad is open, passing frames alone must not let the game continue or clear the flag.
    engine->Frames(5, dvtest::kFrame);
    EXPECT_EQ(continued, 0);
    EXPECT_TRUE(flag->adShowing);
    ASSERT_TRUE(AdService::Instance().End(AdOutcome::Close));
    // These frames leave room for the close to be delivered later than the End call; a count of
    // exactly 1 shows that it was neither lost nor repeated.
    engine->Frames(3, dvtest::kFrame);
    EXPECT_EQ(continued, 1);
    EXPECT_FALSE(flag->adShowing);
}

TEST_F(AdGlueTest, TwoInterstitialPointsTenSecondsApartShowOneAndTheSecondFlowGoesOnAtOnce) {
    panel->SetActive(true);
    ASSERT_EQ(AdService::Instance().screen().fullScreen, AdKind::Interstitial);
    ASSERT_TRUE(AdService::Instance().End(AdOutcome::Close));
    engine->Frames(3, dvtest::kFrame);
    ASSERT_EQ(continued, 1);
    // The panel has to be hidden first, since only a change from inactive to active enables it
    // again.
    panel->SetActive(false);
    // Ten seconds is still inside the cap between two interstitials, so the next activation must
    // find none to show.
    engine->RunFor(10, dvtest::kFrame);

    // The first round wrote to the log too; clearing it ties the message checked below to the
    // second activation.
    log->Clear();
    panel->SetActive(true);
    EXPECT_FALSE(AdService::Instance().screen().fullScreen.has_value()) << "a second interstitial within the cap";
    EXPECT_EQ(continued, 2) << "the second point goes on in the same frame";
    EXPECT_TRUE(log->Contains("ad is not showing"));
    EXPECT_FALSE(flag->adShowing);
}

TEST_F(AdGlueTest, ClosingAfterThePanelIsGoneDoesNothing) {
    panel->SetActive(true);
    // Both objects go while the ad is still open, so its close arrives with no panel to continue
    // and no flag to clear. Instance() has to be null by then and not point at the destroyed
    // script.
    engine->DestroyImmediate(panel);
    engine->DestroyImmediate(&flag->gameObject());
    EXPECT_EQ(game::AdShowingScript::Instance(), nullptr);
    AdService::Instance().End(AdOutcome::Close);
    engine->Frames(3, dvtest::kFrame);
    EXPECT_EQ(continued, 0);
}

TEST_F(AdGlueTest, TimedPanelHidesItselfAndReportsIt) {
    panelScript->disableWaitTime = 1.5f;
    // This listener joins the one from SetUp, so enabling the panel runs adShow as well as the
    // timed hiding. With no inventory adShow opens no ad, and time keeps running for the wait.
    panelScript->onEnableUE.AddListener([this] { panelScript->callDisableFunc(); });
    NoAdInventory();
    panel->SetActive(true);
    // 1.4 s is short of the 1.5 s wait, and the further 0.2 s brings the total to 1.6 s.
    Run(1.4f);
    EXPECT_TRUE(panel->activeSelf());
    Run(0.2f);
    EXPECT_FALSE(panel->activeSelf());
    EXPECT_TRUE(log->Contains("Disabled"));
}

TEST_F(AdGlueTest, LastCreatedAdShowingScriptIsTheInstance) {
    game::AdShowingScript* second = nullptr;
    {
        Engine::BuildScope scope(*engine);
        // SetUp has already created one such script, so this one has to take over as the instance
        // while the first still exists.
        second = GameObject::Create("Second")->AddComponent<game::AdShowingScript>();
    }
    EXPECT_EQ(game::AdShowingScript::Instance(), second);
}

TEST_F(AdGlueTest, RectangleSwitchedOffShowsNothingButStillHides) {
    auto& ads = AdService::Instance();
    game::AdRectangle *off = nullptr, *on = nullptr;
    {
        Engine::BuildScope scope(*engine);
        off = GameObject::Create("Off")->AddComponent<game::AdRectangle>();
        on = GameObject::Create("On")->AddComponent<game::AdRectangle>();
        // Only this one is switched on; the other keeps the field's default, which the test relies
        // on being false.
        on->adRectangleBool = true;
    }
    using P = packages::ads::RectanglePosition;
    // Pairs each show method with the position it must ask for, so one loop covers all three
    // through member pointers.
    const std::pair<void (game::AdRectangle::*)(), P> shows[] = {
        {&game::AdRectangle::LoadAd, P::BottomRight},
        {&game::AdRectangle::LoadAdLeft, P::BottomLeft},
        {&game::AdRectangle::LoadAdDown, P::Bottom},
    };
    for (const auto& [show, position] : shows) {
        (off->*show)();
        EXPECT_FALSE(ads.screen().rectangleVisible);
        (on->*show)();
        EXPECT_TRUE(ads.screen().rectangleVisible);
        EXPECT_EQ(ads.screen().rectanglePosition, position);
        // Hiding goes through the switched-off object on purpose: it must hide a rectangle that
        // another object showed. It also leaves the screen empty, so the next round's first check
        // starts from nothing visible.
        off->DestroyBannerView();
        EXPECT_FALSE(ads.screen().rectangleVisible);
    }
}

TEST_F(AdGlueTest, AppOpenPointOutsideTheSplashWithoutAnAdDoesNothing) {
    // These scenes are empty; the test needs only their names to see where the glue goes.
    engine->RegisterScene("Elsewhere", 7, [] {});
    engine->RegisterScene("SplashScreen", 1, [] {});
    engine->RegisterScene("MainMenu", 2, [] {});
    NoAdInventory();
    engine->LoadSceneNow("Elsewhere");
    game::AdsInitialize* glue = nullptr;
    {
        Engine::BuildScope scope(*engine);
        glue = GameObject::Create("AdsManager")->AddComponent<game::AdsInitialize>();
    }
    // With no ad and a scene other than the splash, the call must leave the active scene alone,
    // even after a few frames.
    glue->callLoadAdAndShow();
    engine->Frames(3, dvtest::kFrame);
    EXPECT_EQ(Scene(), "Elsewhere");
    // The glue lives on across loads; from the splash the same call goes on to the menu at once.
    engine->LoadSceneNow("SplashScreen");
    ASSERT_NE(GameObject::Find("AdsManager"), nullptr);
    glue->callLoadAdAndShow();
    // One frame is enough for the change to the menu, as there is no ad to wait for.
    engine->Frame(dvtest::kFrame);
    EXPECT_EQ(Scene(), "MainMenu");
    // With an app-open ad ready, the menu waits for the ad to close, from anywhere.
    AdService::Instance().SetReady(AdKind::AppOpen, true);
    engine->LoadSceneNow("Elsewhere");
    glue->callLoadAdAndShow();
    // The ad is open during these frames, so the scene must not change until End closes it.
    engine->Frames(3, dvtest::kFrame);
    EXPECT_EQ(Scene(), "Elsewhere");
    AdService::Instance().End(AdOutcome::Close);
    engine->Frames(2, dvtest::kFrame);
    EXPECT_EQ(Scene(), "MainMenu");
}

TEST_F(AdGlueTest, BannerGoesToTheTopShort) {
    game::AdsInitialize* glue = nullptr;
    {
        Engine::BuildScope scope(*engine);
        glue = GameObject::Create("AdsManager")->AddComponent<game::AdsInitialize>();
    }
    // The call passes no arguments, so the top position and the short type checked below are what
    // showBanner itself chooses.
    glue->showBanner();
    const auto screen = AdService::Instance().screen();
    EXPECT_TRUE(screen.bannerVisible);
    EXPECT_EQ(screen.bannerPosition, packages::ads::BannerPosition::Top);
    EXPECT_EQ(screen.bannerType, packages::ads::BannerType::Short);
}

TEST_F(ServicesTest, CrossPromoListGlidesBetweenItsTurningPointsWithoutStopping) {
    Scrollbar* bar = nullptr;
    game::CrossPromoPanelScript* promo = nullptr;
    {
        Engine::BuildScope scope(*engine);
        bar = GameObject::Create("Bar")->AddComponent<Scrollbar>();
        // Starting at 1, above the upper turning point, makes the first way down longer than the
        // later ones.
        bar->SetValue(1.0f);
        promo = GameObject::Create("Promo")->AddComponent<game::CrossPromoPanelScript>();
        promo->scrollBar = bar;
    }
    // Down from 1 to the lower turning point, up to the upper one, down again, at 0.5 units a second.
    std::vector<float> turns;
    bool wasShifting = promo->shiftScrollBool;
    // Six seconds if a frame is a sixtieth of one. The first three turns need about 1.9 s down
    // from 1, 0.8 s up and 0.8 s down, or 3.6 s in all.
    for (int i = 0; i < 60 * 6; ++i) {
        engine->Frame(dvtest::kFrame);
        // A flip of the flag marks a turn. The value is read after the frame that turned, so it
        // can be off by about one step, 0.5 / 60 or 0.008, which the tolerance of 0.01 covers.
        if (promo->shiftScrollBool != wasShifting) turns.push_back(bar->value());
        wasShifting = promo->shiftScrollBool;
    }
    ASSERT_GE(turns.size(), 3u);
    EXPECT_NEAR(turns[0], 0.0392f, 0.01f);
    EXPECT_NEAR(turns[1], 0.4480f, 0.01f);
    EXPECT_NEAR(turns[2], 0.0392f, 0.01f);
}

TEST_F(ServicesTest, AnalyticsLevelEventsCarryTheirNumbers) {
    game::AnalyticsEvents* events = nullptr;
    {
        Engine::BuildScope scope(*engine);
        events = GameObject::Create("Analytics")->AddComponent<game::AnalyticsEvents>();
    }
    const TypeInfo& type = TypeOf<game::AnalyticsEvents>();
    for (int n = 1; n <= 20; ++n) {
        // The tenth method is named levelEventX, not levelEvent10. The methods are looked up by
        // name at run time, so renaming one would not fail to compile but would return null here.
        const std::string method = n == 10 ? "levelEventX" : "levelEvent" + std::to_string(n);
        ASSERT_NE(type.Method(method), nullptr) << method;
        // The empty array stands for a call without arguments.
        type.Method(method)->invoke(*events, Json::array());
    }
    events->levelEventLevelCheck(0);
    events->levelEventLevelCheck(19);
    const auto logged = packages::analytics::AnalyticsService::Instance().events();
    // Twenty level starts and two level checks. The later lines index up to 21, so the count has
    // to hold before they run.
    ASSERT_EQ(logged.size(), 22u);
    for (int n = 1; n <= 20; ++n) {
        const auto& e = logged[n - 1];
        EXPECT_EQ(e.name, "level_start" + std::to_string(n));
        ASSERT_EQ(e.params.size(), 1u);
        EXPECT_EQ(e.params[0].name, "level_number");
        EXPECT_EQ(e.params[0].value, n);
    }
    // Level 0 is a valid number and must be logged as it is, in the name and in the parameter.
    EXPECT_EQ(logged[20].name, "level_Check0");
    EXPECT_EQ(logged[20].params[0].value, 0);
    EXPECT_EQ(logged[21].name, "level_Check19");
}

TEST_F(ServicesTest, AnalyticsSetupKeepsTheHandleOnlyWhenTheCheckPasses) {
    using packages::analytics::DependencyStatus;
    for (DependencyStatus status : {DependencyStatus::Available, DependencyStatus::UnavailableMissing}) {
        // The reset keeps the first round's outcome out of the second. The status has to be set
        // before the setup component exists, as that component runs the check.
        packages::analytics::AnalyticsService::ResetForTests();
        packages::analytics::AnalyticsService::Instance().SetDependencyStatus(status);
        log->Clear();
        game::AnalyticsSetup* setup = nullptr;
        {
            Engine::BuildScope scope(*engine);
            setup = GameObject::Create("Setup")->AddComponent<game::AnalyticsSetup>();
        }
        // The result may arrive some frames after the component starts, so the handle is examined
        // only after a few have passed.
        engine->Frames(5, dvtest::kFrame);
        const bool available = status == DependencyStatus::Available;
        EXPECT_EQ(setup->app.has_value(), available);
        // The error line must be present exactly when the handle is absent, so a failed check is
        // never silent and a passed one logs no failure.
        EXPECT_EQ(log->Contains(std::string("Could not resolve all analytics dependencies: ") +
                                packages::analytics::DependencyStatusName(status)),
                  !available);
    }
}

struct ReminderTest : dvtest::GameFixture {
    using LocalDateTime = packages::notifications::LocalDateTime;
    // The same reference is used again after ResetForTests, so a reset has to keep the service
    // object in place.
    packages::notifications::NotificationService& service = packages::notifications::NotificationService::Instance();
    LocalDateTime now{2026, 12, 22, 20, 0, 0};

    void SetUp() override {
        GameFixture::SetUp();
        // The clock reads the field at each call, so assigning to now moves the service's time
        // without waiting.
        service.SetClock([this] { return now; });
    }
    game::NotificationController* AddController() {
        // Both platform managers are attached and wired within one scope, so the controller has
        // them before that scope closes.
        Engine::BuildScope scope(*engine);
        auto* go = GameObject::Create("NotificationManager");
        auto* c = go->AddComponent<game::NotificationController>();
        c->androidNotifications = go->AddComponent<game::AndroidNotificationManager>();
        c->iosNotifications = go->AddComponent<game::IoSNotificationManager>();
        return c;
    }
};

TEST_F(ReminderTest, EachLossOfFocusReplacesTheReminderWithOneFourteenHoursLater) {
    AddController();
    // The channel is looked for only after a first frame, which gives the controller time to
    // start.
    engine->Frame(dvtest::kFrame);
    ASSERT_EQ(service.channels().size(), 1u);
    const auto channel = service.channels()[0];
    EXPECT_EQ(channel.id, "default_channel");
    EXPECT_EQ(channel.name, "Default Channel");
    EXPECT_EQ(channel.description, "Come Back");
    EXPECT_EQ(channel.importance, packages::notifications::Importance::Default);

    engine->SetFocus(false);
    auto pending = service.List();
    ASSERT_EQ(pending.size(), 1u);
    // 20:00 plus 14 hours is 10:00 on the next day, so the sum has to carry over midnight.
    EXPECT_EQ(pending[0].fireTime, (LocalDateTime{2026, 12, 23, 10, 0, 0}));
    EXPECT_EQ(pending[0].title, "Dovrelle!");
    EXPECT_EQ(pending[0].text, "Dovrelle life");
    EXPECT_EQ(pending[0].smallIcon, "icon_0");
    EXPECT_EQ(pending[0].largeIcon, "icon_1");
    EXPECT_EQ(pending[0].channel, "default_channel");

    // Coming back leaves it in place; the next loss of focus decides anew.
    now = {2026, 12, 22, 21, 0, 0};
    engine->SetFocus(true);
    EXPECT_EQ(service.List().size(), 1u);
    engine->SetFocus(false);
    pending = service.List();
    ASSERT_EQ(pending.size(), 1u);
    // Fourteen hours after 21:00. A single entry with the new time shows that the earlier reminder
    // was replaced, not kept beside it.
    EXPECT_EQ(pending[0].fireTime, (LocalDateTime{2026, 12, 23, 11, 0, 0}));
}

TEST_F(ReminderTest, ControllerSurvivesSceneLoads) {
    engine->RegisterScene("Other", 1, [] {});
    AddController();
    engine->Frame(dvtest::kFrame);
    engine->LoadSceneNow("Other");
    ASSERT_NE(GameObject::Find("NotificationManager"), nullptr);
    // Finding the object is not enough: losing focus in the new scene must still schedule a
    // reminder.
    engine->SetFocus(false);
    EXPECT_EQ(service.List().size(), 1u);
}

TEST_F(ReminderTest, PermissionIsAskedOncePerRunAndOnlyWhenMissing) {
    const std::string permission = game::AndroidNotificationManager::kPermission;
    struct Case {
        const char* what;
        bool grantedBefore;
        bool answer;
        int expectedRequests;
    };
    const Case cases[] = {
        {"already granted", true, true, 0},
        {"missing, granted when asked", false, true, 1},
        {"missing, refused when asked", false, false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        packages::notifications::NotificationService::ResetForTests();
        // Each case has its own file, so a permission stored by one case cannot count as granted
        // in the next.
        service.SetFile(dir.path() / (std::string(c.what) + ".json"));
        // Clears what the manager remembers about having asked; otherwise the second and third
        // cases would count as the same run and make no request.
        game::AndroidNotificationManager::ResetForTests();
        // This prepares the granted state by asking once, before the case's own answer is set.
        if (c.grantedBefore) service.RequestPermission(permission);
        // Counting from here leaves out the preparing request: in the first case the total is
        // already 1 and stays 1, a difference of 0.
        const int before = service.permissionRequestCount();
        service.SetPermissionAnswer(c.answer);
        // A second controller (the start scene built again) does not ask again.
        AddController();
        engine->Frame(dvtest::kFrame);
        AddController();
        engine->Frame(dvtest::kFrame);
        EXPECT_EQ(service.permissionRequestCount() - before, c.expectedRequests);
        // Refused or not, the reminder is still handed over.
        engine->SetFocus(false);
        // Two controllers were added in this round, yet only one reminder may be pending.
        EXPECT_EQ(service.List().size(), 1u);
        engine->SetFocus(true);
    }
}

}  // namespace
