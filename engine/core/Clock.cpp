/*
 * Converts between 100-nanosecond ticks and calendar dates, and supplies the process-wide clock.
 * Dates pass through a day count: FromCivil turns a date into days and back again to reject
 * impossible ones, while ToCivil splits ticks into whole days and a time of day. The text forms
 * are built on those two. Current and Set share one clock pointer, guarded by clockMutex.
 */
#include "engine/core/Clock.hpp"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <mutex>

namespace engine {
namespace {

// Days since 0001-01-01 for a proleptic Gregorian date.
std::int64_t DaysFromCivil(std::int64_t y, unsigned m, unsigned d) {
    // Years run from March here, so January and February belong to the year before and a leap day
    // falls at the very end.
    y -= m <= 2;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    // Days before the month, counting March as 0: for 1 May, (153 * 2 + 2) / 5 = 61, the 31 + 30
    // days of March and April.
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // Days since 1970-01-01, shifted to 0001-01-01.
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468 + 719162;
}

void CivilFromDays(std::int64_t days, std::int64_t& y, unsigned& m, unsigned& d) {
    std::int64_t z = days - 719162 + 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    // Leap days come out before the division. Day 1460 is the 29 February that ends year 3: a
    // plain 1460 / 365 would give 4, but (1460 - 1) / 365 gives 3.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    y = static_cast<std::int64_t>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    m = mp < 10 ? mp + 3 : mp - 9;
    y += m <= 2;
}

constexpr std::int64_t TICKS_PER_DAY = 86400LL * DateTime::TICKS_PER_SECOND;

std::mutex clockMutex;
std::shared_ptr<const Clock>& CurrentClock() {
    static std::shared_ptr<const Clock> clock = std::make_shared<Clock>();
    return clock;
}

}  // namespace

DateTime DateTime::FromUnixSeconds(double seconds) {
    return DateTime{UNIX_EPOCH_TICKS + static_cast<std::int64_t>(std::llround(seconds * TICKS_PER_SECOND))};
}

std::optional<DateTime> DateTime::FromCivil(int year, int month, int day, int hour, int minute, int second) {
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > 31 || hour < 0 || hour > 23 ||
        minute < 0 || minute > 59 || second < 0 || second > 59)
        return std::nullopt;
    std::int64_t days = DaysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day));
    // Reject dates like 02/30 that the day arithmetic would roll over.
    std::int64_t y;
    unsigned m, d;
    CivilFromDays(days, y, m, d);
    // 02/30/2023 comes back as 2 March and fails here.
    if (y != year || static_cast<int>(m) != month || static_cast<int>(d) != day) return std::nullopt;
    return DateTime{days * TICKS_PER_DAY + (hour * 3600LL + minute * 60LL + second) * TICKS_PER_SECOND};
}

double DateTime::ToUnixSeconds() const {
    return static_cast<double>(ticks - UNIX_EPOCH_TICKS) / static_cast<double>(TICKS_PER_SECOND);
}

void DateTime::ToCivil(int& year, int& month, int& day, int& hour, int& minute, int& second) const {
    // Rounds towards minus infinity so that the rest is never negative: tick -1 is day -1 at
    // 23:59:59.
    std::int64_t days = ticks >= 0 ? ticks / TICKS_PER_DAY : (ticks - TICKS_PER_DAY + 1) / TICKS_PER_DAY;
    std::int64_t rest = (ticks - days * TICKS_PER_DAY) / TICKS_PER_SECOND;
    std::int64_t y;
    unsigned m, d;
    CivilFromDays(days, y, m, d);
    year = static_cast<int>(y);
    month = static_cast<int>(m);
    day = static_cast<int>(d);
    hour = static_cast<int>(rest / 3600);
    minute = static_cast<int>((rest / 60) % 60);
    second = static_cast<int>(rest % 60);
}

DateTime DateTime::AddSeconds(double seconds) const {
    return DateTime{ticks + static_cast<std::int64_t>(std::llround(seconds * TICKS_PER_SECOND))};
}

double DateTime::SecondsSince(DateTime earlier) const {
    return static_cast<double>(ticks - earlier.ticks) / static_cast<double>(TICKS_PER_SECOND);
}

std::string DateTime::ToInvariantString() const {
    int y, mo, d, h, mi, s;
    ToCivil(y, mo, d, h, mi, s);
    char buf[32];
    std::snprintf(buf, sizeof buf, "%02d/%02d/%04d %02d:%02d:%02d", mo, d, y, h, mi, s);
    return buf;
}

std::optional<DateTime> DateTime::ParseInvariant(std::string_view text) {
    int mo = 0, d = 0, y = 0, h = 0, mi = 0, s = 0;
    char tail = 0;
    std::string copy(text);
    // The final %c catches trailing text: one more character lifts the count to 7 and the input is
    // refused.
    int n = std::sscanf(copy.c_str(), "%d/%d/%d %d:%d:%d%c", &mo, &d, &y, &h, &mi, &s, &tail);
    if (n != 6) return std::nullopt;
    return FromCivil(y, mo, d, h, mi, s);
}

DateTime Clock::UtcNow() const {
    using namespace std::chrono;
    auto now = time_point_cast<microseconds>(system_clock::now()).time_since_epoch().count();
    return DateTime{DateTime::UNIX_EPOCH_TICKS + now * 10};
}

DateTime Clock::LocalNow() const {
    DateTime utc = UtcNow();
    std::time_t t = static_cast<std::time_t>(std::floor(utc.ToUnixSeconds()));
    std::tm local{};
    localtime_r(&t, &local);
    // The offset belongs to this very instant, so daylight saving is included, and adding it to
    // utc keeps the fraction of a second.
    return utc.AddSeconds(static_cast<double>(local.tm_gmtoff));
}

// The lock covers only the pointer read; the reference must not be kept across a Set, which may
// destroy the clock behind it.
const Clock& Clock::Current() {
    std::lock_guard lock(clockMutex);
    return *CurrentClock();
}

void Clock::Set(std::shared_ptr<const Clock> clock) {
    std::lock_guard lock(clockMutex);
    CurrentClock() = clock ? std::move(clock) : std::make_shared<Clock>();
}

}  // namespace engine
