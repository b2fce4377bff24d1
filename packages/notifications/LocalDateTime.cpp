/*
 * Does calendar arithmetic on local wall-clock times by way of a single count of seconds since
 * 1970-01-01 00:00:00. AddSeconds goes through CalendarSeconds and back through
 * FromCalendarSeconds, which rest on the two day-count helpers. No time zone enters the count, so
 * each day has 86400 seconds, even where clocks change. Parse accepts only text that yields a
 * valid date and time.
 */
#include "packages/notifications/LocalDateTime.h"

#include <cstdio>
#include <ctime>

namespace packages::notifications {

namespace {
// Days from 1970-01-01 in the proleptic Gregorian calendar (H. Hinnant's civil-date algorithm).
int64_t DaysFromCivil(int64_t y, int m, int d) {
    // January and February count with the year before, so a leap day comes last in its year.
    // 1970-01-01 becomes year 1969 with era 4, yoe 369 and doy 306, which gives day 0.
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
    const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

// The inverse of DaysFromCivil, with the same March-based year: mp 0 is March and 10 is January.
// Day -1 gives 1969-12-31.
void CivilFromDays(int64_t z, int& y, int& m, int& d) {
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const int64_t doe = z - era * 146097;
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    y = static_cast<int>(yoe + era * 400 + (m <= 2));
}

int DaysInMonth(int y, int m) {
    static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (m == 2 && ((y % 4 == 0 && y % 100 != 0) || y % 400 == 0)) return 29;
    return kDays[m - 1];
}
}  // namespace

LocalDateTime LocalDateTime::Now() {
    std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
}

bool LocalDateTime::valid() const {
    // The month is checked before DaysInMonth, which uses it as an array index.
    return year >= 1 && year <= 9999 && month >= 1 && month <= 12 && day >= 1 && day <= DaysInMonth(year, month) &&
           hour >= 0 && hour < 24 && minute >= 0 && minute < 60 && second >= 0 && second < 60;
}

int64_t LocalDateTime::CalendarSeconds() const {
    return DaysFromCivil(year, month, day) * 86400 + hour * 3600 + minute * 60 + second;
}

LocalDateTime LocalDateTime::FromCalendarSeconds(int64_t s) {
    // Rounds down for negative counts too, so rest stays within 0 to 86399: -1 gives day -1 and
    // rest 86399, which is 23:59:59.
    int64_t days = s >= 0 ? s / 86400 : -((-s + 86399) / 86400);
    int64_t rest = s - days * 86400;
    LocalDateTime out;
    CivilFromDays(days, out.year, out.month, out.day);
    out.hour = static_cast<int>(rest / 3600);
    out.minute = static_cast<int>(rest % 3600 / 60);
    out.second = static_cast<int>(rest % 60);
    return out;
}

LocalDateTime LocalDateTime::AddSeconds(int64_t seconds) const {
    return FromCalendarSeconds(CalendarSeconds() + seconds);
}

std::string LocalDateTime::ToString() const {
    char buf[40];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d", year, month, day, hour, minute, second);
    return buf;
}

std::optional<LocalDateTime> LocalDateTime::Parse(const std::string& text) {
    LocalDateTime t;
    char sep = 0;
    int consumed = 0;
    // The %n is not part of the 7 conversions; it records where reading stopped, so that trailing
    // text is refused below. The widths are upper limits, so 2024-1-5 7:05:00 passes as well,
    // while 2024-02-30 fails in valid().
    if (std::sscanf(text.c_str(), "%4d-%2d-%2d%c%2d:%2d:%2d%n", &t.year, &t.month, &t.day, &sep, &t.hour, &t.minute,
                    &t.second, &consumed) != 7)
        return std::nullopt;
    if ((sep != 'T' && sep != ' ') || consumed != static_cast<int>(text.size()) || !t.valid()) return std::nullopt;
    return t;
}

}  // namespace packages::notifications
