/*
 * Exercises the process-wide analytics service with the data folder redirected to a temporary
 * directory. Logged events are checked twice, in the in-memory list and as JSON lines in
 * analytics.jsonl, so both must agree. The fixture resets shared state before and after each test
 * because the service outlives the fixture. Dependency checks also need the engine: their callback
 * arrives when a frame runs.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/core/Debug.h"
#include "engine/core/TestResets.h"
#include "engine/io/app/AppData.h"
#include "engine/scene/Engine.h"
#include "packages/analytics/AnalyticsService.h"
#include "tests/services/ServiceTestSupport.h"

using namespace packages::analytics;

namespace {

struct AnalyticsTest : ::testing::Test {
    dvtest::TempFolder dir;
    engine::Engine engine{engine::EngineOptions{nullptr, 7}};
    AnalyticsService& analytics = AnalyticsService::Instance();
    void SetUp() override {
        // The exact event counts below hold only if nothing logged by an earlier test is left in
        // the singleton.
        engine::ResetAllForTests();
        engine::AppData::SetOverride(dir.path());
    }
    void TearDown() override {
        engine::ResetAllForTests();
        engine::AppData::ClearOverride();
    }
};

TEST_F(AnalyticsTest, EventsGoToMemoryAndOneJsonLineEachInTheDataFolder) {
    analytics.LogEvent("Play Button Clicked Menu ");
    analytics.LogEvent("level_Check0", "level_number", 0);
    // The lowest 64-bit value shows that the number is not narrowed to 32 bits on its way to
    // memory or JSON.
    analytics.LogEvent("big", "level_number", INT64_MIN);

    const auto events = analytics.events();
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0].name, "Play Button Clicked Menu ") << "the trailing blank is part of the name";
    EXPECT_TRUE(events[0].params.empty());
    ASSERT_EQ(events[1].params.size(), 1u);
    EXPECT_EQ(events[1].params[0].name, "level_number");
    EXPECT_EQ(events[1].params[0].value, 0);

    const auto lines = dvtest::ReadLines(dir.path() / "analytics.jsonl");
    ASSERT_EQ(lines.size(), 3u);
    const auto first = nlohmann::json::parse(lines[0]);
    EXPECT_EQ(first["name"], "Play Button Clicked Menu ");
    // An event without parameters still writes an empty object, so a reader of the file can look
    // into params without a special case.
    EXPECT_EQ(first["params"], nlohmann::json::object());
    EXPECT_EQ(nlohmann::json::parse(lines[1])["params"]["level_number"], 0);
    EXPECT_EQ(nlohmann::json::parse(lines[2])["params"]["level_number"].get<int64_t>(), INT64_MIN);
}

TEST_F(AnalyticsTest, AFileThatCannotBeWrittenKeepsEventsInMemoryAndWarnsOnce) {
    analytics.SetFile(dir.path());  // a folder, not a file
    // The capture starts after the path is set, so the single expected line comes from the two
    // failed writes together.
    auto cap = engine::LogCapture::Start();
    analytics.LogEvent("a");
    analytics.LogEvent("b");
    cap->Stop();
    EXPECT_EQ(analytics.events().size(), 2u);
    EXPECT_EQ(cap->lines().size(), 1u);
}

TEST_F(AnalyticsTest, DependencyCheckAnswersOnALaterFrame) {
    const DependencyStatus statuses[] = {DependencyStatus::Available, DependencyStatus::UnavailableMissing,
                                         DependencyStatus::UnavailableUpdating};
    for (DependencyStatus status : statuses) {
        SCOPED_TRACE(DependencyStatusName(status));
        // Available is tried first. Without a reset in each round, an instance left from it could
        // still be there when the unavailable statuses expect none.
        AnalyticsService::ResetForTests();
        analytics.SetDependencyStatus(status);
        std::optional<DependencyStatus> got;
        analytics.CheckAndFixDependenciesAsync([&](DependencyStatus s) { got = s; });
        // Still empty here: the callback must not run inside the call itself. One frame is then
        // enough to deliver it.
        EXPECT_FALSE(got.has_value());
        engine.Frame(1 / 60.f);
        ASSERT_TRUE(got.has_value());
        EXPECT_EQ(*got, status);
        EXPECT_EQ(analytics.DefaultInstance().has_value(), status == DependencyStatus::Available);
    }
}

}  // namespace
