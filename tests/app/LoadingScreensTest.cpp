/*
 * Steps a simulated engine through the loading bars, the start logo and the scene changes, and
 * checks what is on screen at given moments. The bar tests wire an Image and a Text to one script,
 * switch it on and compare text and fill with speed times elapsed time. The scene tests register
 * the game's scenes and follow the active scene's name from start screen to splash, menu and
 * level, with and without ads. Ads stop the scaled clock, so waiting for a scene is measured on
 * the unscaled one.
 */
#include "engine/prefs/PlayerPrefs.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/app/FirstLoadingScript.h"
#include "game/app/FirstScreenScript.h"
#include "game/app/LoadingBar.h"
#include "game/app/SimpleLoadingScript.h"
#include "game/services/AdsInitialize.h"
#include "game/services/AnalyticsSetup.h"
#include "game/services/NotificationController.h"
#include "scenes/Scenes.h"
#include "tests/app/AppTestSupport.h"

using namespace engine;

namespace {

TEST(PercentTextTest, RoundsHalvesToTheEvenNeighbour) {
    // The halves tell the rounding modes apart: half-up would turn 0.5 into 1% and 98.5 into 99%,
    // half-down would turn 1.5 into 1%. Since 99.5 already gives 100%, the text can reach 100%
    // slightly before the number does.
    const std::pair<float, const char*> cases[] = {
        {0.0f, "0%"},  {0.5f, "0%"},   {1.5f, "2%"},    {2.5f, "2%"},
        {2.51f, "3%"}, {98.5f, "98%"}, {99.5f, "100%"}, {100.33f, "100%"},
    };
    for (const auto& [value, text] : cases) EXPECT_EQ(game::PercentText(value), text) << value;
}

// bar and text stay null until Add runs, and a second Add in one test would leave them pointing at
// the newer pair.
struct LoadingBarTest : dvtest::GameFixture {
    Image* bar = nullptr;
    Text* text = nullptr;
    void MakeBarAndText() {
        bar = GameObject::Create("Bar")->AddComponent<Image>();
        bar->SetFillAmount(0);
        text = GameObject::Create("Text")->AddComponent<Text>();
    }
    template <typename T>
    T* Add() {
        // The scope lasts until Add returns, so the script has its text, image and speeds before
        // the scope closes.
        Engine::BuildScope scope(*engine);
        MakeBarAndText();
        auto* s = GameObject::Create("Loading")->AddComponent<T>();
        s->loadingText = text;
        s->loadingSliderImage = bar;
        s->loadingTextNumber = 0;
        // At 20 a second the number needs 5 s to reach 100, while a fill of 0.1 a second needs 10
        // s. The gap lets a test see the text finished and the bar still moving.
        s->loadingTextSpeed = 20;
        s->loadingSpeed = 0.1f;
        return s;
    }
};

// Every bar of the game runs the same steps; each screen only decides when.
TEST_F(LoadingBarTest, PercentReachesOneHundredAfterFiveSecondsAndStopsWhileTheBarFillsOn) {
    auto* s = Add<game::SimpleLoadingScript>();
    s->loadingBoolOn();
    // 4.9 s at 20 a second is about 98, still below the 99.5 that would round up to 100%.
    Run(4.9f);
    EXPECT_NE(text->text, "100%");
    Run(0.2f);
    EXPECT_EQ(text->text, "100%");
    const float reached = s->loadingTextNumber;
    // The range leaves room for the last frame's step to carry the number past 100, yet stays
    // below 100.5, so the text still rounds to 100%.
    EXPECT_GE(reached, 100.0f);
    EXPECT_LT(reached, 100.5f);
    const float fillAtFive = bar->fillAmount();
    // 5.1 s at 0.1 a second gives 0.51.
    EXPECT_NEAR(fillAtFive, 0.51f, 0.02f);
    Run(3.0f);
    EXPECT_EQ(text->text, "100%");
    EXPECT_EQ(s->loadingTextNumber, reached);
    EXPECT_GT(bar->fillAmount(), fillAtFive);
    // By now 11.1 s have passed, which would be a fill of 1.11; the fill must stop at exactly 1
    // while time goes on counting.
    Run(3.0f);
    EXPECT_EQ(bar->fillAmount(), 1.0f);
    EXPECT_NEAR(s->time, 11.1f, 0.05f);
}

TEST_F(LoadingBarTest, ShutDownThenOnRestartsFromAnEmptyBarAndOne) {
    auto* s = Add<game::SimpleLoadingScript>();
    Run(1.0f);
    EXPECT_EQ(text->text, "") << "the bar runs only while switched on";
    s->loadingBoolOn();
    Run(2.0f);
    EXPECT_EQ(text->text, "40%");
    s->loadingShutDown();
    EXPECT_EQ(bar->fillAmount(), 0.0f);
    // The number restarts from 1 and the fill from 0, so the first text after a restart is 1% and
    // not 0%.
    EXPECT_EQ(s->loadingTextNumber, 1.0f);
    Run(1.0f);
    EXPECT_EQ(text->text, "40%") << "the text keeps its last value until the bar runs again";
    EXPECT_EQ(bar->fillAmount(), 0.0f);
    s->loadingBoolOn();
    // A single frame adds 20 times its length to 1; the sum must stay below 1.5 for the text to
    // read 1%.
    engine->Frame(dvtest::kFrame);
    EXPECT_EQ(text->text, "1%");
    EXPECT_NEAR(bar->fillAmount(), 0.1f * dvtest::kFrame, 1e-5f);
}

TEST_F(LoadingBarTest, SplashBarWaitsForTheStartSequence) {
    auto* s = Add<game::FirstLoadingScript>();
    Run(1.0f);
    EXPECT_EQ(bar->fillAmount(), 0.0f);
    // The script's clock must not run before callShowOpenAd, or the wait before the hand-over
    // would be shortened by the time spent idle.
    EXPECT_EQ(s->time, 0.0f);
    s->callShowOpenAd();
    EXPECT_TRUE(s->loadingStart);
    Run(1.0f);
    EXPECT_EQ(text->text, "20%");
    // No ad glue wired: the hand-over is logged and the splash stays.
    Run(4.1f);
    // 1.0 s and 4.1 s add up to 5.1 s, just past the point where the number reaches 100.
    EXPECT_TRUE(log->Contains("Splash screen has no ad glue to hand over to; staying on the splash."));
}

TEST_F(LoadingBarTest, HalvedTimeScaleHalvesTheBar) {
    auto* s = Add<game::SimpleLoadingScript>();
    s->loadingBoolOn();
    engine->SetTimeScale(0.5f);
    // Two seconds at half scale count as one, so 20 a second gives 20% instead of 40%. At scale
    // zero the text must then hold that value.
    Run(2.0f);
    EXPECT_EQ(text->text, "20%");
    engine->SetTimeScale(0.0f);
    Run(2.0f);
    EXPECT_EQ(text->text, "20%");
}

TEST_F(LoadingBarTest, StartLogoFillsOnceAndShowsThePrompt) {
    game::FirstScreenScript* screen = nullptr;
    GameObject *up = nullptr, *down = nullptr;
    Image* logo = nullptr;
    {
        Engine::BuildScope scope(*engine);
        logo = GameObject::Create("Logo")->AddComponent<Image>();
        logo->SetFillAmount(0);
        up = GameObject::Create("Up");
        down = GameObject::Create("Down");
        // Both prompt objects start hidden, so finding them active later proves that the script
        // showed them.
        up->SetActive(false);
        down->SetActive(false);
        screen = GameObject::Create("Screen")->AddComponent<game::FirstScreenScript>();
        screen->gameLogo = logo;
        screen->speedLogo = 0.5f;
        screen->gameClickUp = up;
        screen->gameClickDown = down;
    }
    // At 0.5 a second the logo is full after 2 s: 1.9 s gives 0.95, and the next 0.2 s takes it
    // over the end.
    Run(1.9f);
    EXPECT_FALSE(screen->imageComplete);
    EXPECT_FALSE(up->activeSelf());
    Run(0.2f);
    EXPECT_TRUE(screen->imageComplete);
    EXPECT_TRUE(up->activeSelf());
    EXPECT_TRUE(down->activeSelf());
    // Hidden again, the prompt stays hidden: the logo fill shows it once.
    up->SetActive(false);
    Run(1.0f);
    EXPECT_FALSE(up->activeSelf());
    EXPECT_TRUE(packages::ads::AdService::Instance().initialized());
}

struct SceneFlowTest : dvtest::GameFixture {
    void SetUp() override {
        // The base SetUp has to come first, because RegisterAll dereferences engine.
        GameFixture::SetUp();
        scenes::RegisterAll(*engine);
    }
    // Unscaled seconds until the active scene is `name`, or -1 within `limit`.
    float SecondsUntil(const std::string& name, float limit) {
        // An open ad sets the time scale to 0; measured on the scaled clock, the limit would then
        // never be reached and the loop would not end.
        const double start = engine->unscaledTimeAsDouble();
        while (Scene() != name) {
            if (engine->unscaledTimeAsDouble() - start > limit) return -1;
            engine->Frame(dvtest::kFrame);
        }
        return static_cast<float>(engine->unscaledTimeAsDouble() - start);
    }
};

TEST_F(SceneFlowTest, StartScreenReachesTheMenuThroughTheSplashWithoutAnyAds) {
    NoAdInventory();
    ASSERT_TRUE(engine->LoadSceneNow(engine->scenes().front().name));
    EXPECT_EQ(engine->activeScene().buildIndex, 0);
    // Greater than zero rules out both the -1 of a timeout and the 0 returned when the splash is
    // already active.
    EXPECT_GT(SecondsUntil("SplashScreen", 10), 0);
    const float splash = SecondsUntil("MainMenu", 10);
    EXPECT_NEAR(splash, 5.0f, 0.05f) << "with no app-open ad the splash's own 5 s wait opens the menu";
    // The run-long objects came along.
    EXPECT_NE(GameObject::Find("AdsManager"), nullptr);
    EXPECT_NE(GameObject::Find("NotificationManager"), nullptr);
    EXPECT_NE(GameObject::Find("AnalyticsManager"), nullptr);
}

TEST_F(SceneFlowTest, RunLongObjectsExistOnceHoweverTheScenesAreEntered) {
    // Each scene is entered twice and in both orders, so a second copy made by either one would
    // show in the counts.
    for (const char* scene : {"SplashScreen", "Start", "SplashScreen", "Start"}) engine->LoadSceneNow(scene);
    engine->Frame(dvtest::kFrame);
    EXPECT_EQ(engine->FindObjectsOfType<game::AdsInitialize>(true).size(), 1u);
    EXPECT_EQ(engine->FindObjectsOfType<game::NotificationController>(true).size(), 1u);
    EXPECT_EQ(engine->FindObjectsOfType<game::AnalyticsSetup>(true).size(), 1u);
    EXPECT_LE(packages::notifications::NotificationService::Instance().permissionRequestCount(), 1);
}

TEST_F(SceneFlowTest, TappingTheStartPromptContinuesSooner) {
    engine->LoadSceneNow("Start");
    Run(2.1f);
    auto* prompt = GameObject::Find("Canvas/TapToContinue");
    ASSERT_NE(prompt, nullptr);
    prompt->GetComponent<Button>()->Click();
    EXPECT_LT(SecondsUntil("SplashScreen", 5), 0.5f);
}

TEST_F(SceneFlowTest, AppOpenAdHoldsTheSplashUntilClosedThenOpensTheMenuOnce) {
    auto& ads = packages::ads::AdService::Instance();
    engine->LoadSceneNow("SplashScreen");
    // The ad is up before the splash's own 5 s wait has run out, so that wait is still pending
    // when time stops.
    Run(4.6f);
    ASSERT_EQ(ads.screen().fullScreen, packages::ads::AdKind::AppOpen);
    EXPECT_EQ(engine->timeScale(), 0.0f);
    Run(10.0f);
    EXPECT_EQ(Scene(), "SplashScreen") << "the game holds still behind the ad";
    int menuLoads = 0;
    struct Counter : Subsystem {
        Engine& e;
        // Counter holds only a reference, so menuLoads must stay alive for as long as scenes can
        // load.
        int& n;
        Counter(Engine& e, int& n) : e(e), n(n) {}
        void OnSceneLoaded() override { n += e.activeScene().name == "MainMenu"; }
    };
    // Added after the splash has loaded, so the count covers later loads only.
    engine->AddSubsystem(std::make_shared<Counter>(*engine, menuLoads));
    ASSERT_TRUE(ads.End(packages::ads::AdOutcome::Close));
    // Eight seconds outlast the remainder of the 5 s wait; if closing the ad and the wait both
    // opened the menu, the count would be 2.
    Run(8.0f);
    EXPECT_EQ(Scene(), "MainMenu");
    EXPECT_EQ(menuLoads, 1);
    EXPECT_EQ(engine->timeScale(), 1.0f);
}

TEST_F(SceneFlowTest, LoadingScreenOpensTheLevelSevenSecondsAfterItStartsWithOrWithoutAds) {
    auto& ads = packages::ads::AdService::Instance();
    // The loading scene is entered directly here, without the start screen before it, so the test
    // initializes the ads itself.
    ads.Initialize();
    // The pass with ads comes first, because nothing in the loop restores the inventory once
    // NoAdInventory has emptied it.
    for (bool inventory : {true, false}) {
        SCOPED_TRACE(inventory ? "ads ready" : "no ad inventory");
        if (!inventory) NoAdInventory();
        PlayerPrefs::SetString("Mode", "Story");
        engine->LoadSceneNow("Loading");
        EXPECT_EQ(ads.screen().rectangleVisible, inventory);
        // Whatever the bar shows: a faster bar changes nothing.
        GameObject::Find("Loading")->GetComponent<game::LoadingScript>()->loadingTextSpeed = 100;
        // At 100 a second the number is done after about one second, yet the level must still open
        // at seven: the bar does not drive the change.
        EXPECT_NEAR(SecondsUntil("MainScene", 10), 7.0f, 0.03f);
        EXPECT_FALSE(ads.screen().rectangleVisible) << "the rectangle is hidden before the level opens";
    }
}

TEST_F(SceneFlowTest, LoadingScreenOpensThePromotedGamePageFromItsDataFile) {
    engine->LoadSceneNow("Loading");
    GameObject::Find("Canvas/PromotedGameButton")->GetComponent<Button>()->Click();
    const auto opened = AppServices::OpenedUrls();
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], "https://store.example/apps/dovrelle-puzzle-house");
}

}  // namespace
