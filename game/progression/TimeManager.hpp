#pragma once
// The next-day clock: counts down, once a second of scaled time, to a stored local date-time
// ("NextDayTime", 23:59:59 of the current day until something stores another) and marks a new day
// in "isNewDay" when the count reaches 0. The clock is read once, when the count starts: moving the
// device's clock while it runs changes nothing.

#include "engine/core/Core.hpp"

class TimeManager : public engine::Behaviour {
    ENGINE_TYPE(TimeManager, engine::Behaviour)

public:
    static constexpr const char* NEXT_DAY_TIME_KEY = "NextDayTime";
    static constexpr const char* IS_NEW_DAY_KEY = "isNewDay";
    static constexpr const char* ROUTINE_NAME = "ShowNextDayTime";

    // 1 once a new day has been marked; absent reads as 1. The setter does not save the preferences.
    static int isNewDay();
    static void SetIsNewDay(int value);

    // The stored time, or today's 23:59:59 (local), which is then stored.
    static engine::DateTime NextDayTime();
    static void SetNextDayTime(engine::DateTime value);

    engine::Routine ShowNextDayTime();

    static void Reflect(engine::Reflector<TimeManager>& r);

protected:
    void Start() override;
};
