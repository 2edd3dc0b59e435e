#pragma once
// A scheduler of parameterless tasks over routines: a task after a delay (game or real time), a
// task once a condition holds, and keyed tasks, once or repeating, that the key can stop. The
// routines run on a component the caller supplies, so they end with it.

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/core/Core.hpp"

class DelayTimer {
public:
    using Task = std::function<void()>;

    // The routine a keyed task runs now; `id` is empty until it has been started.
    struct KeyedRoutine {
        engine::RoutineId id;
    };

    static engine::Handle<engine::Behaviour> hostComponent;  // the host of the last call
    static std::map<std::string, KeyedRoutine> CanStopTaskDic;
    static std::vector<std::string> StopKeys;

    static void Schedule(engine::Behaviour* host, float delay, Task task, bool IsUnscaleTime = false);
    static void Schedile_Untils(engine::Behaviour* host, std::function<bool()> waitUntil, Task task);
    static void StartSchedule(engine::Behaviour* host, float delay, Task task, const std::string& key,
                              bool isLool);
    static void StopSchedule(engine::Behaviour* host, const std::string& key);

    static void ResetForTests();
};
