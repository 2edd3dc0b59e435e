#pragma once
// Wall-clock time, UTC and local, behind an interface so that tests can inject a fake.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

// A date and time as 100-nanosecond ticks since 0001-01-01 00:00:00 (proleptic Gregorian).
// Saved records store these ticks as decimal text; it carries no time zone of its own.
struct DateTime {
    std::int64_t ticks = 0;

    static constexpr std::int64_t TICKS_PER_SECOND = 10'000'000;
    // Ticks of 1970-01-01 00:00:00.
    static constexpr std::int64_t UNIX_EPOCH_TICKS = 621'355'968'000'000'000;

    static DateTime FromTicks(std::int64_t t) { return DateTime{t}; }
    static DateTime FromUnixSeconds(double seconds);
    static std::optional<DateTime> FromCivil(int year, int month, int day, int hour = 0, int minute = 0,
                                             int second = 0);

    double ToUnixSeconds() const;
    void ToCivil(int& year, int& month, int& day, int& hour, int& minute, int& second) const;

    DateTime AddSeconds(double seconds) const;
    // Seconds from `earlier` to this one.
    double SecondsSince(DateTime earlier) const;

    // "MM/dd/yyyy HH:mm:ss", the culture-invariant text form.
    std::string ToInvariantString() const;
    static std::optional<DateTime> ParseInvariant(std::string_view text);

    auto operator<=>(const DateTime&) const = default;
};

class Clock {
public:
    virtual ~Clock() = default;
    virtual DateTime UtcNow() const;
    // The device's local wall time (UTC shifted by the local offset).
    virtual DateTime LocalNow() const;

    static const Clock& Current();
    // Replaces the clock (null restores the system clock).
    static void Set(std::shared_ptr<const Clock> clock);

    static DateTime Utc() { return Current().UtcNow(); }
    static DateTime Local() { return Current().LocalNow(); }
};

// A clock that stands still until told to move. Used by tests and scripted runs.
class FixedClock : public Clock {
public:
    explicit FixedClock(DateTime utc, std::int64_t localOffsetSeconds = 0)
        : utcNow(utc), offsetSeconds(localOffsetSeconds) {}
    DateTime UtcNow() const override { return utcNow; }
    DateTime LocalNow() const override { return utcNow.AddSeconds(static_cast<double>(offsetSeconds)); }
    void Advance(double seconds) { utcNow = utcNow.AddSeconds(seconds); }
    void SetUtc(DateTime t) { utcNow = t; }

private:
    DateTime utcNow;
    std::int64_t offsetSeconds;
};

}  // namespace engine
