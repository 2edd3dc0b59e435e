// The random source's ranges and scripting, and the wall clock's date arithmetic.

#include <gtest/gtest.h>

#include <set>

#include "engine/core/Clock.hpp"
#include "engine/core/Random.hpp"

using namespace engine;

TEST(RandomTest, SameSeedGivesTheSameSequence) {
    // The generator and its script are global. Scripted draws left over from another test would be
    // used before the seeded ones and spoil the comparison.
    Random::ClearScript();
    Random::InitState(42);
    std::vector<float> a;
    for (int i = 0; i < 20; ++i) a.push_back(Random::value());
    Random::InitState(42);
    for (int i = 0; i < 20; ++i) EXPECT_EQ(Random::value(), a[static_cast<std::size_t>(i)]);
    Random::InitState(43);
    EXPECT_NE(Random::value(), a[0]);
}

TEST(RandomTest, RangesKeepTheirBounds) {
    Random::ClearScript();
    Random::InitState(7);
    std::set<int> seen;
    // With 5000 draws over five values, missing one is practically impossible, and the fixed seed
    // makes the outcome repeatable.
    for (int i = 0; i < 5000; ++i) {
        int v = Random::Range(0, 5);
        ASSERT_GE(v, 0);
        ASSERT_LT(v, 5) << "the top of an int range is excluded";
        seen.insert(v);
        float f = Random::Range(-2.0f, 3.0f);
        ASSERT_GE(f, -2.0f);
        // Unlike the int version, the float range may return its top value.
        ASSERT_LE(f, 3.0f);
        float u = Random::NextFloat();
        ASSERT_LT(u, 1.0f);
        ASSERT_GE(u, 0.0f);
        Vector2 p = Random::insideUnitCircle();
        // The small margin allows for rounding on points at the rim of the circle.
        ASSERT_LE(p.sqrMagnitude(), 1.0f + 1e-5f);
    }
    EXPECT_EQ(seen.size(), 5u) << "every value of a small range comes up";
    EXPECT_EQ(Random::Range(3, 3), 3) << "an empty range gives its bottom";
    // Reversed bounds are handled like an empty range and give the first argument.
    EXPECT_EQ(Random::Range(5, 2), 5);
}

TEST(RandomTest, ScriptedDrawsComeFirstAndScaleToTheRange) {
    Random::InitState(1);
    // Each call below uses up one entry, scaled to its range: 0.0 gives 10 in 10 to 20, 0.5 gives
    // 5 in 0 to 10, and 0.999 times 4 is 3.996, which is cut to 3. All six are gone at the end.
    Random::Script({1.0f, 0.0f, 0.5f, 1.0f, 0.999f, 1.0f});
    EXPECT_EQ(Random::value(), 1.0f) << "value can be exactly 1";
    EXPECT_EQ(Random::Range(10.0f, 20.0f), 10.0f);
    EXPECT_EQ(Random::Range(0, 10), 5);
    EXPECT_EQ(Random::Range(0, 10), 9) << "a scripted 1 still stays below the top of an int range";
    EXPECT_EQ(Random::Range(0, 4), 3);
    EXPECT_LT(Random::NextFloat(), 1.0f);
    EXPECT_EQ(Random::scriptedRemaining(), 0u);
}

TEST(ClockTest, DateTimeConvertsToTicksUnixSecondsAndInvariantText) {
    struct Case {
        int y, mo, d, h, mi, s;
        double unix;
        const char* text;
    };
    // The rows cover the epoch itself, a leap day and a time before the epoch, where seconds turn
    // negative: noon on the day before is 12 hours short, or -43200. The text puts the month
    // first.
    const Case cases[] = {
        {1970, 1, 1, 0, 0, 0, 0.0, "01/01/1970 00:00:00"},
        {2000, 2, 29, 23, 59, 59, 951868799.0, "02/29/2000 23:59:59"},
        {2026, 12, 26, 8, 5, 3, 1798272303.0, "12/26/2026 08:05:03"},
        {1969, 12, 31, 12, 0, 0, -43200.0, "12/31/1969 12:00:00"},
    };
    for (const auto& c : cases) {
        auto dt = DateTime::FromCivil(c.y, c.mo, c.d, c.h, c.mi, c.s);
        ASSERT_TRUE(dt) << c.text;
        EXPECT_DOUBLE_EQ(dt->ToUnixSeconds(), c.unix) << c.text;
        EXPECT_EQ(dt->ToInvariantString(), c.text);
        auto parsed = DateTime::ParseInvariant(c.text);
        ASSERT_TRUE(parsed);
        EXPECT_EQ(parsed->ticks, dt->ticks);
        EXPECT_EQ(DateTime::FromUnixSeconds(c.unix).ticks, dt->ticks);
    }
    EXPECT_EQ(DateTime::FromCivil(1970, 1, 1)->ticks, DateTime::UNIX_EPOCH_TICKS);
    EXPECT_FALSE(DateTime::FromCivil(2025, 2, 29)) << "not a leap year";
    // Read month first, 13 is no valid month. The next two lines show that the time part is
    // required and that nothing may follow it.
    EXPECT_FALSE(DateTime::ParseInvariant("13/01/2020 00:00:00"));
    EXPECT_FALSE(DateTime::ParseInvariant("01/01/2020"));
    EXPECT_FALSE(DateTime::ParseInvariant("01/01/2020 00:00:00 junk"));
}

TEST(ClockTest, AFakeClockReplacesTheSystemClock) {
    // The second argument is the local offset from UTC in seconds: 2 * 3600 turns 10:00 UTC into
    // 12:00 local.
    auto fake = std::make_shared<FixedClock>(*DateTime::FromCivil(2026, 1, 1, 10, 0, 0), 2 * 3600);
    Clock::Set(fake);
    EXPECT_EQ(Clock::Utc().ToInvariantString(), "01/01/2026 10:00:00");
    EXPECT_EQ(Clock::Local().ToInvariantString(), "01/01/2026 12:00:00");
    // The test and Clock share this one object, so moving it on by 90 seconds shows in the next
    // Clock call.
    fake->Advance(90);
    EXPECT_EQ(Clock::Utc().ToInvariantString(), "01/01/2026 10:01:30");
    // Null brings back the system clock. The setting is global, so leaving the fake in place would
    // affect later tests.
    Clock::Set(nullptr);
    EXPECT_GT(Clock::Utc().ToUnixSeconds(), 1.7e9) << "the system clock is back";
}
