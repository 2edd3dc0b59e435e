// The next-day clock: its stored time and default, the countdown on scaled time across midnight, a
// day already past, a clock set back, and a stored text that is no date.

#include <string>

#include "engine/data/PlayerPrefs.hpp"
#include "game/progression/TimeManager.hpp"
#include "tests/support/TestSupport.hpp"

using engine::PlayerPrefs;

namespace {

class TimeManagerTest : public testsupport::EngineTest {
protected:
    // The fixture's clock runs an hour ahead of UTC locally.
    void SetLocal(int year, int month, int day, int hour, int minute, int second) {
        clock->SetUtc(engine::DateTime::FromCivil(year, month, day, hour, minute, second)->AddSeconds(-3600));
    }
    TimeManager* StartClock() {
        auto* manager = engine::GameObject::Create("TimeManager")->AddComponent<TimeManager>();
        Step();
        return manager;
    }
};

TEST_F(TimeManagerTest, FirstReadStoresTheEndOfToday) {
    SetLocal(2026, 3, 14, 9, 30, 0);
    EXPECT_FALSE(PlayerPrefs::HasKey("NextDayTime"));
    EXPECT_EQ(TimeManager::NextDayTime().ToInvariantString(), "03/14/2026 23:59:59");
    EXPECT_EQ(PlayerPrefs::GetString("NextDayTime"), "03/14/2026 23:59:59");
    // Later reads keep what is stored, whatever the day.
    SetLocal(2026, 3, 16, 9, 30, 0);
    EXPECT_EQ(TimeManager::NextDayTime().ToInvariantString(), "03/14/2026 23:59:59");
    TimeManager::SetNextDayTime(*engine::DateTime::FromCivil(2027, 1, 2, 3, 4, 5));
    EXPECT_EQ(PlayerPrefs::GetString("NextDayTime"), "01/02/2027 03:04:05");
}

TEST_F(TimeManagerTest, NewDayReadsOneWhenAbsent) {
    EXPECT_EQ(TimeManager::isNewDay(), 1);
    TimeManager::SetIsNewDay(0);
    EXPECT_EQ(TimeManager::isNewDay(), 0);
    EXPECT_EQ(PlayerPrefs::GetInt("isNewDay", 7), 0);
}

TEST_F(TimeManagerTest, CountdownAcrossMidnight) {
    SetLocal(2026, 3, 14, 23, 59, 50);
    TimeManager::SetIsNewDay(0);
    StartClock();
    EXPECT_EQ(PlayerPrefs::GetString("NextDayTime"), "03/14/2026 23:59:59");
    StepSeconds(8.8f);
    EXPECT_EQ(TimeManager::isNewDay(), 0);
    StepSeconds(0.4f);
    EXPECT_EQ(TimeManager::isNewDay(), 1);
}

TEST_F(TimeManagerTest, CountdownStandsWhileTimeStands) {
    SetLocal(2026, 3, 14, 23, 59, 55);
    TimeManager::SetIsNewDay(0);
    StartClock();
    engine::Time::SetTimeScale(0.0f);
    StepSeconds(30.0f, 0.1f);
    EXPECT_EQ(TimeManager::isNewDay(), 0);
    engine::Time::SetTimeScale(1.0f);
    StepSeconds(4.2f);
    EXPECT_EQ(TimeManager::isNewDay(), 1);
}

TEST_F(TimeManagerTest, ADayAlreadyPastMarksANewDayAtOnce) {
    SetLocal(2026, 3, 15, 8, 0, 0);
    PlayerPrefs::SetString("NextDayTime", "03/14/2026 23:59:59");
    TimeManager::SetIsNewDay(0);
    StartClock();
    EXPECT_EQ(TimeManager::isNewDay(), 1);
    EXPECT_EQ(PlayerPrefs::GetString("NextDayTime"), "03/14/2026 23:59:59") << "nothing moves it forward";
}

TEST_F(TimeManagerTest, ClockSetBackCountsFromWhereItWasRead) {
    // Set back a day before the start: the whole day is counted.
    PlayerPrefs::SetString("NextDayTime", "03/14/2026 23:59:59");
    SetLocal(2026, 3, 13, 23, 59, 50);
    TimeManager::SetIsNewDay(0);
    StartClock();
    StepSeconds(12.0f);
    EXPECT_EQ(TimeManager::isNewDay(), 0);

    // Set back while counting: the count goes on regardless.
    engine::Engine::Shutdown();
    engine::Engine::Init(options);
    SetLocal(2026, 3, 14, 23, 59, 54);
    TimeManager::SetIsNewDay(0);
    StartClock();
    SetLocal(2026, 3, 14, 20, 0, 0);
    StepSeconds(5.2f);
    EXPECT_EQ(TimeManager::isNewDay(), 1);
}

TEST_F(TimeManagerTest, StoredTextThatIsNoDateFallsBackToTheEndOfToday) {
    SetLocal(2026, 3, 14, 23, 59, 57);
    PlayerPrefs::SetString("NextDayTime", "tomorrow-ish");
    TimeManager::SetIsNewDay(0);
    StartClock();
    EXPECT_TRUE(log->Contains(engine::LogLevel::Warning, "\"tomorrow-ish\" is no date and time"));
    EXPECT_EQ(PlayerPrefs::GetString("NextDayTime"), "03/14/2026 23:59:59");
    StepSeconds(2.2f);
    EXPECT_EQ(TimeManager::isNewDay(), 1);
}

}  // namespace
