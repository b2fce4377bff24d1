/*
 * Checks local calendar arithmetic and a notification schedule that is saved to a JSON file. The
 * fixture gives the service a temporary file, one channel and a clock that reads a plain variable,
 * so a test moves time by assigning to it. Calling SetFile again with the same path stands in for
 * a new run, which shows what was really saved. Schedule answers with a positive number when it
 * accepts a request and -1 when it refuses.
 */
#include <gtest/gtest.h>

#include "engine/core/Debug.h"
#include "engine/core/TestResets.h"
#include "engine/io/app/AppData.h"
#include "packages/notifications/NotificationService.h"
#include "tests/services/ServiceTestSupport.h"

using namespace packages::notifications;

namespace {

LocalDateTime At(int y, int mo, int d, int h, int mi = 0, int s = 0) {
    return {y, mo, d, h, mi, s};
}

TEST(LocalDateTimeTest, AddingHoursFollowsTheCalendar) {
    struct Case {
        LocalDateTime from;
        int hours;
        LocalDateTime expected;
    };
    // In the first case 20 + 14 gives hour 34, which is hour 10 of the next day. In the last, 5 -
    // 6 gives hour -1, which is 23:00 on the day before, and February 2026 ends on the 28th.
    const Case cases[] = {
        {At(2026, 12, 22, 20), 14, At(2026, 12, 23, 10)},
        {At(2026, 12, 31, 23, 30), 14, At(2027, 1, 1, 13, 30)},  // into a new year
        {At(2028, 2, 28, 20), 14, At(2028, 2, 29, 10)},          // leap year
        {At(2027, 2, 28, 20), 14, At(2027, 3, 1, 10)},
        {At(2100, 2, 28, 12), 24, At(2100, 3, 1, 12)},  // a century is no leap year
        {At(2026, 3, 1, 5), -6, At(2026, 2, 28, 23)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.from.ToString());
        EXPECT_EQ(c.from.AddHours(c.hours), c.expected);
    }
}

TEST(LocalDateTimeTest, TextRoundTripsAndImpossibleDatesAreRefused) {
    const LocalDateTime t = At(2026, 7, 4, 9, 5, 3);
    EXPECT_EQ(t.ToString(), "2026-07-04T09:05:03");
    EXPECT_EQ(LocalDateTime::Parse(t.ToString()), t);
    // Parsing checks the calendar as well as the shape: 29 February 2026 does not exist and hours
    // stop at 23. The trailing Z shows that leftover characters are refused, and the X that the
    // separator must be a T.
    for (const char* bad : {"", "tomorrow", "2026-02-29T10:00:00", "2026-13-01T00:00:00", "2026-01-01T24:00:00",
                            "2026-01-01T10:00:00Z", "2026-01-01X10:00:00"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(LocalDateTime::Parse(bad).has_value());
    }
}

struct NotificationTest : ::testing::Test {
    dvtest::TempFolder dir;
    NotificationService& service = NotificationService::Instance();
    LocalDateTime now = At(2026, 12, 22, 20);
    void SetUp() override {
        engine::ResetAllForTests();
        // The file is set before the channel is registered so that the channel is stored in it. A
        // later test reloads the file and still expects one channel.
        service.SetFile(dir.path() / "notifications.json");
        // The lambda holds the fixture's address while the service outlives the fixture, so it
        // must not be called once the test is over.
        service.SetClock([this] { return now; });
        service.RegisterChannel({"default_channel", "Default Channel", "Come Back", Importance::Default});
    }
    void TearDown() override { engine::ResetAllForTests(); }
    // The fire time is worked out from the service's clock at the call, so changing now afterwards
    // does not move a reminder already made.
    Notification Reminder(int hours) {
        return {0, "Dovrelle!", "Dovrelle life", "icon_0", "icon_1", "default_channel", service.Now().AddHours(hours)};
    }
    // What the game does each time it goes to the background.
    void GoToBackground() {
        service.CancelAll();
        // A failed ASSERT leaves only this helper, and the calling test carries on.
        ASSERT_GT(service.Schedule(Reminder(14)), 0);
    }
};

TEST_F(NotificationTest, EachTimeInTheBackgroundReplacesTheReminder) {
    GoToBackground();
    auto list = service.List();
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].fireTime, At(2026, 12, 23, 10));

    // An hour later the same 14 hours end at 11:00 instead of 10:00. One entry with the new time
    // proves that the old reminder was replaced, not kept beside it.
    now = At(2026, 12, 22, 21);
    GoToBackground();
    list = service.List();
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].fireTime, At(2026, 12, 23, 11));
    EXPECT_EQ(list[0].title, "Dovrelle!");
    EXPECT_EQ(list[0].largeIcon, "icon_1");
}

TEST_F(NotificationTest, TheScheduleOutlivesTheRunAndDueRemindersAreTakenOff) {
    // The later reminder is scheduled first, so the order checked below must come from sorting by
    // fire time and not from insertion.
    service.Schedule(Reminder(14));
    service.Schedule(Reminder(2));
    // A later run reads the same file.
    service.SetFile(dir.path() / "notifications.json");
    auto list = service.List();
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].fireTime, At(2026, 12, 22, 22)) << "listed by fire time";
    EXPECT_EQ(service.channels().size(), 1u);

    // At 09:00 the reminder for 22:00 the evening before is past and the one for 10:00 is still
    // ahead, which leaves one.
    now = At(2026, 12, 23, 9);
    EXPECT_EQ(service.List().size(), 1u);
    service.CancelAll();
    // Reading the file again shows that the cancellation was saved too, not just applied in
    // memory.
    service.SetFile(dir.path() / "notifications.json");
    EXPECT_TRUE(service.List().empty());
}

TEST_F(NotificationTest, RequestsThatCannotBeServedAreRefused) {
    Notification n = Reminder(1);
    n.channel = "nope";
    EXPECT_EQ(service.Schedule(n), -1);
    n = Reminder(1);
    // Day 40 fits the field but is no calendar day. It has to be refused, not rolled over into
    // January.
    n.fireTime.day = 40;
    EXPECT_EQ(service.Schedule(n), -1);
    EXPECT_TRUE(service.List().empty());
}

TEST_F(NotificationTest, PermissionIsGrantedOnlyWhenThePlayerSaysYesAndIsRemembered) {
    const std::string permission = "android.permission.POST_NOTIFICATIONS";
    EXPECT_FALSE(service.HasPermission(permission));
    service.SetPermissionAnswer(false);
    service.RequestPermission(permission);
    EXPECT_FALSE(service.HasPermission(permission));
    service.SetPermissionAnswer(true);
    service.RequestPermission(permission);
    EXPECT_TRUE(service.HasPermission(permission));
    // The refused request counts as well. A refusal is not final either, since the second request
    // could still be granted.
    EXPECT_EQ(service.permissionRequestCount(), 2);
    service.SetFile(dir.path() / "notifications.json");
    EXPECT_TRUE(service.HasPermission(permission));
}

TEST_F(NotificationTest, AnUnreadableScheduleIsKeptAsideAndTheScheduleStartsEmpty) {
    // This is valid JSON with a number where the title text belongs, so a wrong type alone makes
    // the whole file unreadable.
    dvtest::WriteText(dir.path() / "notifications.json", R"({"scheduled": [{"id": 1, "title": 5}]})");
    service.SetFile(dir.path() / "notifications.json");
    // The capture starts after SetFile and still expects the warning, so the file is read on first
    // use and not when its path is set.
    auto cap = engine::LogCapture::Start();
    EXPECT_TRUE(service.List().empty());
    cap->Stop();
    EXPECT_EQ(cap->lines().size(), 1u);
    EXPECT_TRUE(std::filesystem::exists(dir.path() / "notifications.json.corrupt"));
    // The game registers its channel at every start, and the service goes on with a fresh schedule.
    service.RegisterChannel({"default_channel", "Default Channel", "Come Back", Importance::Default});
    EXPECT_GT(service.Schedule(Reminder(1)), 0);
    EXPECT_EQ(service.List().size(), 1u);
}

}  // namespace
