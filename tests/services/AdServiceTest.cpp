/*
 * Checks the ad service without a window: which ads it agrees to show, when their callbacks run
 * and what they report, and how settings and the pause between interstitials limit them. A test
 * asks for an ad through Show, ends it with End or an automatic close, and runs engine frames to
 * let the posted callback through. The service is one shared instance, so the fixture resets it
 * around each test. Outcomes are filled by reference from those callbacks and must live until the
 * callbacks have run.
 */
#include <gtest/gtest.h>

#include "engine/core/Debug.h"
#include "engine/core/TestResets.h"
#include "engine/io/app/AppData.h"
#include "engine/scene/Engine.h"
#include "packages/ads/AdService.h"
#include "tests/services/ServiceTestSupport.h"

using namespace packages::ads;

namespace {

// The reset before a test drops what an earlier one left in the shared service, and the one after
// leaves nothing for the next. The data folder override is cleared as well, because one test
// points it at a temporary folder that is local to its body.
struct AdServiceTest : ::testing::Test {
    engine::Engine engine{engine::EngineOptions{nullptr, 7}};
    AdService& ads = AdService::Instance();
    void SetUp() override { engine::ResetAllForTests(); }
    void TearDown() override {
        engine::ResetAllForTests();
        engine::AppData::ClearOverride();
    }
};

// What a full-screen request reported back, and how often.
struct Outcome {
    // App-open ads and interstitials count in closed, rewarded videos in completed. An ad moves
    // just one of them, so the tests add the two to count callbacks of any kind.
    int closed = 0;
    int completed = 0;
    bool watched = false;
};

// The callbacks keep a reference to `o`, so it has to outlive the frame in which they run. Any
// kind other than app-open and interstitial is shown as a rewarded video.
void Show(AdService& ads, AdKind kind, Outcome& o) {
    switch (kind) {
        case AdKind::AppOpen:
            ads.ShowAppOpenAd([&o] { ++o.closed; });
            break;
        case AdKind::Interstitial:
            ads.ShowInterstitial([&o] { ++o.closed; });
            break;
        default:
            ads.ShowRewardedVideo([&o](bool w) {
                ++o.completed;
                o.watched = w;
            });
    }
}

TEST_F(AdServiceTest, NoInventoryMeansNotReadyAndTheFlowStillGetsItsCallback) {
    for (AdKind kind : {AdKind::AppOpen, AdKind::Interstitial, AdKind::Rewarded}) {
        SCOPED_TRACE(AdKindName(kind));
        // With no ad to show, the request puts nothing on screen but still owes its callback. A
        // game that waits for the callback to go on would otherwise hang.
        ads.SetReady(kind, false);
        const bool ready = kind == AdKind::AppOpen        ? ads.IsAppOpenAdReady()
                           : kind == AdKind::Interstitial ? ads.IsInterstitialReady()
                                                          : ads.IsRewardedVideoReady();
        EXPECT_FALSE(ready);
        Outcome o;
        Show(ads, kind, o);
        EXPECT_FALSE(ads.screen().fullScreen.has_value());
        EXPECT_EQ(o.closed + o.completed, 0) << "callbacks wait for a frame";
        engine.Frame(1 / 60.f);
        EXPECT_EQ(o.closed + o.completed, 1);
        EXPECT_FALSE(o.watched);
    }
}

TEST_F(AdServiceTest, HowAShownAdEndsDecidesWhatItsCallbackReports) {
    struct Case {
        AdKind kind;
        AdOutcome outcome;
        bool watched;
    };
    // Only a rewarded video that ran to its end reports watched. Closing it counts as not watched,
    // just as skipping does. The other kinds have callbacks without a result, so watched keeps its
    // initial false even when an app-open ad ends with Complete.
    const Case cases[] = {
        {AdKind::Rewarded, AdOutcome::Complete, true},  {AdKind::Rewarded, AdOutcome::Skip, false},
        {AdKind::Rewarded, AdOutcome::Close, false},    {AdKind::Interstitial, AdOutcome::Close, false},
        {AdKind::Interstitial, AdOutcome::Skip, false}, {AdKind::AppOpen, AdOutcome::Complete, false},
    };
    ads.SetInterstitialInterval(0);  // back-to-back interstitials here; the cap has a test of its own
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(AdKindName(c.kind)) + " ended with " + std::to_string(static_cast<int>(c.outcome)));
        Outcome o;
        Show(ads, c.kind, o);
        // Stops here if the ad was refused, since the checks below would then be about an ad that
        // isn't there.
        ASSERT_EQ(ads.screen().fullScreen, c.kind);
        engine.Frames(3);
        EXPECT_EQ(o.closed + o.completed, 0) << "a shown ad stays until it is ended";
        ASSERT_TRUE(ads.End(c.outcome));
        EXPECT_FALSE(ads.screen().fullScreen.has_value());
        EXPECT_EQ(o.closed + o.completed, 0) << "the callback runs in the next frame, not inside End";
        engine.Frame(1 / 60.f);
        EXPECT_EQ(o.closed + o.completed, 1);
        EXPECT_EQ(o.watched, c.watched);
        EXPECT_FALSE(ads.End(AdOutcome::Close)) << "nothing is left to end";
        engine.Frames(2);
        EXPECT_EQ(o.closed + o.completed, 1) << "a callback runs once";
    }
}

// The refused video answers like one without inventory: its callback comes in the next frame with
// false. The interstitial stays on screen and its own callback doesn't run.
TEST_F(AdServiceTest, ASecondFullScreenAdWhileOneIsShownIsRefusedAndTheFirstStays) {
    Outcome first, second;
    Show(ads, AdKind::Interstitial, first);
    Show(ads, AdKind::Rewarded, second);
    engine.Frame(1 / 60.f);
    EXPECT_EQ(second.completed, 1);
    EXPECT_FALSE(second.watched);
    EXPECT_EQ(ads.screen().fullScreen, AdKind::Interstitial);
    EXPECT_EQ(first.closed, 0);
}

// With a count of 3 the ad is still there after two frames and goes in the third. Its callback is
// posted at that moment and runs in the fourth, which is why completed is still 0 right after the
// ad has gone.
TEST_F(AdServiceTest, HeadlessAutoCloseEndsTheAdAfterItsFrames) {
    ads.SetAutoClose(AutoClose::Skip, 3);
    Outcome o;
    Show(ads, AdKind::Rewarded, o);
    engine.Frames(2);
    EXPECT_TRUE(ads.screen().fullScreen.has_value());
    engine.Frame(1 / 60.f);
    EXPECT_FALSE(ads.screen().fullScreen.has_value());
    EXPECT_EQ(o.completed, 0);
    engine.Frame(1 / 60.f);
    EXPECT_EQ(o.completed, 1);
    EXPECT_FALSE(o.watched);
}

// The first ad has a countdown of 2 frames and is ended by hand before any has passed. The second
// gets 100, so if it is gone after the 5 frames below, the old countdown was still running. The
// first ad's result also has to stay that of the skip, not the Complete its countdown would have
// given.
TEST_F(AdServiceTest, AnAdEndedByHandIsNotEndedAgainByAStaleAutoClose) {
    ads.SetAutoClose(AutoClose::Complete, 2);
    Outcome a, b;
    Show(ads, AdKind::Rewarded, a);
    ads.End(AdOutcome::Skip);
    ads.SetAutoClose(AutoClose::Complete, 100);
    Show(ads, AdKind::Rewarded, b);  // the first ad's countdown must not end this one
    engine.Frames(5);
    EXPECT_EQ(a.completed, 1);
    EXPECT_FALSE(a.watched);
    EXPECT_EQ(b.completed, 0);
    EXPECT_EQ(ads.screen().fullScreen, AdKind::Rewarded);
}

TEST_F(AdServiceTest, BannerAndMediumRectangleFollowRequestsAndInventory) {
    std::vector<AdScreen> seen;  // what a front end drawing the ads would see at each change
    ads.onScreenChanged.AddListener([&] { seen.push_back(ads.screen()); });
    ads.ShowBanner(BannerPosition::Top, BannerType::Short);
    ads.ShowMediumRectangle(40, 12);
    // Two requests make two notices, and both come at once, with no frame run. The second snapshot
    // already holds the rectangle's place.
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[1].rectangleX, 40);
    EXPECT_EQ(seen[1].rectangleY, 12);
    AdScreen s = ads.screen();
    EXPECT_TRUE(s.bannerVisible);
    EXPECT_TRUE(s.rectangleVisible);
    // Giving coordinates instead of a named corner sets the position to Custom.
    EXPECT_EQ(s.rectanglePosition, RectanglePosition::Custom);
    ads.HideMediumRectangle();
    EXPECT_FALSE(ads.screen().rectangleVisible);
    // Without inventory the request is accepted quietly and the rectangle stays hidden.
    ads.SetReady(AdKind::MediumRectangle, false);
    ads.ShowMediumRectangle(RectanglePosition::BottomLeft);
    EXPECT_FALSE(ads.screen().rectangleVisible);
}

TEST_F(AdServiceTest, SettingsFileInTheDataFolderIsReadAtInitialise) {
    dvtest::TempFolder dir;
    // The override has to be in place before Initialize, which looks for ads.json in the data
    // folder.
    engine::AppData::SetOverride(dir.path());
    dvtest::WriteText(dir.path() / "ads.json",
                      R"({"inventory": {"interstitial": false, "rewarded": true}, "autoClose": "complete"})");
    ads.Initialize();
    EXPECT_TRUE(ads.initialized());
    EXPECT_FALSE(ads.IsInterstitialReady());
    EXPECT_TRUE(ads.IsRewardedVideoReady());
    EXPECT_EQ(ads.autoClose(), AutoClose::Complete);
}

// Settings are taken whole or not at all. Several of these texts pair a bad entry with a good one,
// such as rewarded set to false, to show that the good half isn't applied either.
TEST_F(AdServiceTest, ABadSettingsFileIsReportedAndChangesNothing) {
    dvtest::TempFolder dir;
    const char* files[] = {
        "{not json",
        R"([1, 2])",
        R"({"inventory": {"interstitial": false, "popup": true}})",  // one bad kind spoils the whole file
        R"({"inventory": {"interstitial": "no"}})",
        R"({"autoClose": "sometimes", "inventory": {"rewarded": false}})",
        R"({"autoCloseFrames": 0})",
        R"({"interstitialInterval": -5, "inventory": {"rewarded": false}})",
        R"({"interstitialInterval": "a minute"})",
    };
    for (const char* text : files) {
        SCOPED_TRACE(text);
        // Back to the defaults before each text, so a value let through by one file can't hide in
        // the checks of the next.
        AdService::ResetForTests();
        dvtest::WriteText(dir.path() / "ads.json", text);
        // The capture covers the load alone, so the single line counted below is the report on the
        // bad file.
        auto cap = engine::LogCapture::Start();
        EXPECT_FALSE(ads.LoadSettings(dir.path() / "ads.json"));
        cap->Stop();
        EXPECT_EQ(cap->lines().size(), 1u);
        EXPECT_TRUE(ads.IsInterstitialReady());
        EXPECT_TRUE(ads.IsRewardedVideoReady());
        EXPECT_EQ(ads.autoClose(), AutoClose::Off);
        EXPECT_EQ(ads.interstitialInterval(), AdService::kDefaultInterstitialInterval);
    }
    EXPECT_FALSE(ads.LoadSettings(dir.path() / "missing.json"));
}

TEST_F(AdServiceTest, AnInterstitialIsHeldBackUntilTheIntervalHasPassed) {
    // Each case shows one full-screen ad, waits, then asks for an interstitial.
    struct Case {
        const char* what;
        AdKind first;
        double interval;
        float waitSeconds;
        bool readyAfter;
    } cases[] = {
        {"10 s after an interstitial", AdKind::Interstitial, 60, 10, false},
        {"just short of the interval", AdKind::Interstitial, 60, 59.5f, false},
        {"once the interval has passed", AdKind::Interstitial, 60, 60.5f, true},
        {"a shorter interval from the settings", AdKind::Interstitial, 5, 6, true},
        {"the cap switched off", AdKind::Interstitial, 0, 0.1f, true},
        {"10 s after an app-open ad", AdKind::AppOpen, 60, 10, false},
        {"10 s after a rewarded video the player asked for", AdKind::Rewarded, 60, 10, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        engine::ResetAllForTests();
        // Set after the reset, so that the reset can't undo it.
        ads.SetInterstitialInterval(c.interval);
        EXPECT_TRUE(ads.IsInterstitialReady());
        Outcome first;
        Show(ads, c.first, first);
        ASSERT_EQ(ads.screen().fullScreen, c.first);
        ASSERT_TRUE(ads.End(AdOutcome::Close));
        // With an interval of 60, a wait of 59.5 still holds the interstitial back and 60.5 lets
        // it through. A rewarded video doesn't start the wait, so 10 seconds after one an
        // interstitial is ready at once.
        engine.RunFor(c.waitSeconds);
        EXPECT_EQ(ads.IsInterstitialReady(), c.readyAfter);
        // The remaining time and the ready flag have to agree: some time is left exactly when the
        // interstitial isn't ready.
        EXPECT_EQ(ads.interstitialCapRemaining() > 0, !c.readyAfter);
        // the inventory itself still has an interstitial: only the cap holds it back
        EXPECT_TRUE(ads.inventory().interstitial);
        Outcome second;
        Show(ads, AdKind::Interstitial, second);
        EXPECT_EQ(ads.screen().fullScreen.has_value(), c.readyAfter);
        if (!c.readyAfter) {
            engine.Frame(1 / 60.f);
            EXPECT_EQ(second.closed, 1) << "a held-back interstitial still lets its flow go on";
        }
        // Ends the second ad if it was shown. When it was held back there is nothing to end, so
        // the result isn't looked at.
        ads.End(AdOutcome::Close);
        // Callbacks posted for the next frame hold references to this case's outcomes: let them run now.
        engine.Frame(1 / 60.f);
    }
}

TEST_F(AdServiceTest, TheCapCountsRealTimeSoAPausedGameDoesNotStretchIt) {
    Outcome o;
    Show(ads, AdKind::Interstitial, o);
    ads.End(AdOutcome::Close);
    // Game time stands still from here while RunFor goes on for 61 seconds. No interval is set in
    // this test, so it relies on the default being shorter than that.
    engine.SetTimeScale(0);
    engine.RunFor(61);
    EXPECT_TRUE(ads.IsInterstitialReady());
}

// Loads the file by its path, so no data folder override is needed. The fraction has to survive:
// 2.5 must not become 2.
TEST_F(AdServiceTest, TheIntervalComesFromTheSettingsFile) {
    dvtest::TempFolder dir;
    dvtest::WriteText(dir.path() / "ads.json", R"({"interstitialInterval": 2.5})");
    ASSERT_TRUE(ads.LoadSettings(dir.path() / "ads.json"));
    EXPECT_DOUBLE_EQ(ads.interstitialInterval(), 2.5);
}

}  // namespace
