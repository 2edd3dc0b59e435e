/*
 * Runs a countdown from Start to the stored next-day time and then sets the new-day flag. The
 * target and the flag live in PlayerPrefs, so the static accessors work without an instance, while
 * the countdown itself lives in a coroutine of the component.
 */
#include "game/progression/TimeManager.hpp"

#include <cmath>

#include "engine/data/PlayerPrefs.hpp"

ENGINE_REGISTER(TimeManager);

namespace {

engine::DateTime EndOfToday() {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    engine::Clock::Local().ToCivil(year, month, day, hour, minute, second);
    return engine::DateTime::FromCivil(year, month, day, 23, 59, 59).value_or(engine::Clock::Local());
}

}  // namespace

void TimeManager::Reflect(engine::Reflector<TimeManager>& r) {
    r.method("ShowNextDayTime", &TimeManager::ShowNextDayTime);
}

int TimeManager::isNewDay() { return engine::PlayerPrefs::GetInt(IS_NEW_DAY_KEY, 1); }

void TimeManager::SetIsNewDay(int value) { engine::PlayerPrefs::SetInt(IS_NEW_DAY_KEY, value); }

// Writes the text back even when it was only the default, which pins the target: a first call on
// Monday stores Monday 23:59:59, and a call on Tuesday still returns that. Text that does not
// parse is replaced by the end of today, so the warning does not repeat.
engine::DateTime TimeManager::NextDayTime() {
    const engine::DateTime fallback = EndOfToday();
    const std::string text = engine::PlayerPrefs::GetString(NEXT_DAY_TIME_KEY, fallback.ToInvariantString());
    if (std::optional<engine::DateTime> stored = engine::DateTime::ParseInvariant(text)) {
        engine::PlayerPrefs::SetString(NEXT_DAY_TIME_KEY, text);
        return *stored;
    }
    engine::Log::Warning(std::string(NEXT_DAY_TIME_KEY) + " \"" + text + "\" is no date and time; using " +
                         fallback.ToInvariantString());
    engine::PlayerPrefs::SetString(NEXT_DAY_TIME_KEY, fallback.ToInvariantString());
    return fallback;
}

void TimeManager::SetNextDayTime(engine::DateTime value) {
    engine::PlayerPrefs::SetString(NEXT_DAY_TIME_KEY, value.ToInvariantString());
}

void TimeManager::Start() {
    // Stopping by name first keeps a single countdown running under this name.
    StopCoroutine(ROUTINE_NAME);
    StartCoroutine(std::string(ROUTINE_NAME), ShowNextDayTime());
}

engine::Routine TimeManager::ShowNextDayTime() {
    // Whole seconds, as the stored text holds them.
    const engine::DateTime now = engine::DateTime::ParseInvariant(engine::Clock::Local().ToInvariantString())
                                     .value_or(engine::Clock::Local());
    // Example: at 23:59:56 with a target of 23:59:59 this is 3, so three waits pass before the
    // flag is set. A target already past gives 0 or less, skips the loop and marks the new day at
    // once.
    double seconds = std::trunc(NextDayTime().SecondsSince(now));
    while (seconds > 0) {
        co_await engine::WaitForSeconds{1.0f};
        seconds -= 1;
    }
    SetIsNewDay(1);
}
