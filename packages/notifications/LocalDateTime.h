#pragma once
#include <compare>
#include <cstdint>
#include <optional>
#include <string>

namespace packages::notifications {

// A wall-clock date and time on the device, as the player reads it. Arithmetic is on the calendar, so 20:00
// plus 14 hours is 10:00 the next day whatever the time zone does in between.
struct LocalDateTime {
    int year = 1970, month = 1, day = 1;  // month 1..12, day 1..31
    int hour = 0, minute = 0, second = 0;

    // The device's local time now.
    static LocalDateTime Now();
    bool valid() const;
    LocalDateTime AddSeconds(int64_t seconds) const;
    LocalDateTime AddHours(int64_t hours) const { return AddSeconds(hours * 3600); }
    // Seconds since 1970-01-01 00:00:00 of this calendar (not a UTC instant).
    int64_t CalendarSeconds() const;
    static LocalDateTime FromCalendarSeconds(int64_t seconds);
    // "2026-12-22T20:00:00"
    std::string ToString() const;
    static std::optional<LocalDateTime> Parse(const std::string& text);

    auto operator<=>(const LocalDateTime&) const = default;
};

}  // namespace packages::notifications
