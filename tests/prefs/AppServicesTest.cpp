/*
 * Checks how engine::AppServices opens web addresses, stores device requests and reacts to quit
 * signals. The fixture resets shared engine state around each test and captures the log, while a
 * launcher lambda takes the place of starting a real browser and records what it was asked to do.
 * Signals are raised for real; the death tests do so in a child process, since a second signal can
 * end it.
 */
#include <gtest/gtest.h>

#include <csignal>

#include "engine/core/Debug.h"
#include "engine/core/TestResets.h"
#include "engine/io/app/AppServices.h"
#include "engine/io/app/SignalHandler.h"

namespace {

class AppServicesTest : public ::testing::Test {
protected:
    // HeadlessOnlyLogsTheAddress and the device request test set no starting state of their own,
    // so they depend on what this reset leaves behind.
    void SetUp() override {
        engine::ResetAllForTests();
        engine::Debug::SetStderrEnabled(false);
        log_ = engine::LogCapture::Start();
    }
    void TearDown() override {
        log_->Stop();
        engine::Debug::SetStderrEnabled(true);
        engine::ResetAllForTests();
    }
    std::shared_ptr<engine::LogCapture> log_;
};

// Covers other schemes, a missing scheme or host, spaces, control characters and a leading dash,
// which a launched command could take for an option. The length 25 counts 20 characters of
// address, the NUL and the four letters of "tail"; without it the string would stop at the NUL and
// become an ordinary https address.
const std::vector<std::string> kRefused = {
    "file:///etc/passwd",
    "javascript:alert(1)",
    "JavaScript://example.com/%0Aalert(1)",
    "data:text/html,<script>alert(1)</script>",
    "mailto:someone@example.com",
    "ftp://example.com/file",
    "example.com",
    "",
    "http:/example.com",
    "http://",
    "https:///path-without-host",
    "https://?q=1",
    " https://example.com",
    "https://exa mple.com",
    "https://example.com/\nsecond line",
    std::string("https://example.com/\0tail", 25),
    "-https://example.com",
};

// These must pass unchanged. The last literal is split after \xBC because a hex escape swallows as
// many hex digits as follow, and the c of "cher" is one.
const std::vector<std::string> kAccepted = {
    "http://example.com",
    "https://example.com/path?q=1&r=2#part",
    "HTTPS://Example.com:8443/",
    "https://user@example.com/%20encoded",
    "https://b\xC3\xBC"
    "cher.example/caf\xC3\xA9",  // letters beyond ASCII, as a data file may hold them
};

TEST_F(AppServicesTest, OpenUrlRefusesEverythingButHttpAndHttps) {
    engine::AppServices::SetHeadless(false);
    int launches = 0;
    // The comma expression counts the call and then returns true, so an address that slipped
    // through shows both in launches and in the result of OpenURL.
    engine::AppServices::SetUrlLauncher([&](const std::vector<std::string>&) { return ++launches, true; });
    for (const auto& url : kRefused) {
        log_->Clear();
        EXPECT_FALSE(engine::AppServices::OpenURL(url)) << url;
        auto lines = log_->lines();
        // Stops the test here when the count is wrong, because lines[0] below needs an entry.
        ASSERT_EQ(lines.size(), 1u) << url;
        EXPECT_EQ(lines[0].level, engine::LogLevel::Warning) << url;
        EXPECT_NE(lines[0].text.find("only http:// and https://"), std::string::npos) << url;
        // The log line stays one line whatever the address holds.
        EXPECT_EQ(lines[0].text.find('\n'), std::string::npos) << url;
    }
    EXPECT_EQ(launches, 0);
    EXPECT_TRUE(engine::AppServices::OpenedUrls().empty());
}

TEST_F(AppServicesTest, HeadlessOnlyLogsTheAddress) {
    int launches = 0;
    engine::AppServices::SetUrlLauncher([&](const std::vector<std::string>&) { return ++launches, true; });
    for (const auto& url : kAccepted) {
        EXPECT_TRUE(engine::AppServices::OpenURL(url)) << url;
        EXPECT_TRUE(log_->Contains("OpenURL: " + url)) << url;
    }
    EXPECT_EQ(launches, 0);
    // Compares the whole list, so order, spelling and letter case must match what was passed in.
    EXPECT_EQ(engine::AppServices::OpenedUrls(), kAccepted);
}

TEST_F(AppServicesTest, WindowBuildHandsTheAddressToXdgOpenAsOneArgument) {
    engine::AppServices::SetHeadless(false);
    std::vector<std::vector<std::string>> launched;
    engine::AppServices::SetUrlLauncher([&](const std::vector<std::string>& argv) {
        launched.push_back(argv);
        return true;
    });
    // Holds shell separators, command substitution and both kinds of quote. If a shell saw the
    // address or it were split, the two-element argument list below would not match.
    const std::string tricky = "https://example.com/a;b&c=$(id)`x`'\"";
    EXPECT_TRUE(engine::AppServices::OpenURL(tricky));
    ASSERT_EQ(launched.size(), 1u);
    EXPECT_EQ(launched[0], (std::vector<std::string>{"xdg-open", tricky}));
}

TEST_F(AppServicesTest, DeviceRequestsAreStoredForTheBackend) {
    EXPECT_EQ(engine::AppServices::RequestedOrientation(), engine::Orientation::Auto);
    engine::AppServices::RequestOrientation(engine::Orientation::Portrait);
    EXPECT_EQ(engine::AppServices::RequestedOrientation(), engine::Orientation::Portrait);
    engine::AppServices::SetCursorConfined(true);
    EXPECT_TRUE(engine::AppServices::CursorConfined());
    engine::AppServices::Vibrate();
    engine::AppServices::Vibrate();
    EXPECT_EQ(engine::AppServices::VibrateCount(), 2);
    EXPECT_FALSE(engine::AppServices::QuitRequested());
    engine::AppServices::Quit();
    EXPECT_TRUE(engine::AppServices::QuitRequested());
}

TEST_F(AppServicesTest, QuitSignalsOnlySetTheFlag) {
    for (int sig : {SIGINT, SIGTERM}) {
        // Drops the request left by the previous round; otherwise the SIGTERM round would begin
        // with SIGINT still recorded.
        engine::SignalHandler::Clear();
        ASSERT_TRUE(engine::AppServices::InstallSignalHandlers());
        EXPECT_FALSE(engine::AppServices::QuitRequestedBySignal());
        // raise returns after the handler has run, so the flag can be checked at once.
        std::raise(sig);
        EXPECT_TRUE(engine::AppServices::QuitRequestedBySignal()) << sig;
        EXPECT_EQ(engine::SignalHandler::Signal(), sig);
        engine::SignalHandler::Uninstall();
    }
    engine::SignalHandler::Clear();
}

TEST(AppServicesDeathTest, ASecondSignalEndsTheProcess) {
    // This style runs the test program anew for the child, so its handlers and flags do not depend
    // on earlier tests.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The first SIGTERM just records the request and the second must kill the child. Reaching
    // _Exit(0) would be a normal exit and fail the match.
    EXPECT_EXIT(
        {
            engine::SignalHandler::Install();
            std::raise(SIGTERM);
            std::raise(SIGTERM);
            std::_Exit(0);
        },
        ::testing::KilledBySignal(SIGTERM), "");
}

// The quit path saves the player's progress: a second signal while it runs must not cut it off.
TEST(AppServicesDeathTest, ASecondSignalDuringTheQuitPathWaitsForIt) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // After BeginQuit neither signal may end the child. It then exits with 0 if the request is
    // still recorded, or 3 if it was lost, which tells that failure apart from death by a signal.
    EXPECT_EXIT(
        {
            engine::SignalHandler::Install();
            std::raise(SIGTERM);
            engine::SignalHandler::BeginQuit();
            std::raise(SIGTERM);
            std::raise(SIGINT);
            std::_Exit(engine::SignalHandler::QuitRequested() ? 0 : 3);
        },
        ::testing::ExitedWithCode(0), "");
}

}  // namespace
