/*
 * Runs tasks later by wrapping them in coroutines on the caller's component. Keyed tasks also get
 * an entry in CanStopTaskDic, which holds the id needed to stop them, while StopKeys remembers
 * keys that were stopped. A repeating task is a chain: each round looks up its entry and
 * hostComponent, runs the task and starts the next round.
 */
#include "game/frontend/DelayTimer.hpp"

#include <algorithm>

engine::Handle<engine::Behaviour> DelayTimer::hostComponent;
std::map<std::string, DelayTimer::KeyedRoutine> DelayTimer::CanStopTaskDic;
std::vector<std::string> DelayTimer::StopKeys;

namespace {

void RemoveStopKey(const std::string& key) {
    auto& keys = DelayTimer::StopKeys;
    keys.erase(std::remove(keys.begin(), keys.end(), key), keys.end());
}

bool IsStopKey(const std::string& key) {
    const auto& keys = DelayTimer::StopKeys;
    return std::find(keys.begin(), keys.end(), key) != keys.end();
}

// Parameters by value: the routine outlives the call that made it.
engine::Routine AfterDelay(float delay, DelayTimer::Task task, bool realTime) {
    // Real time ignores the time scale, so such a task still comes due while the game is paused.
    if (realTime)
        co_await engine::WaitForSecondsRealtime{delay};
    else
        co_await engine::WaitForSeconds{delay};
    // Calling an empty std::function would throw.
    if (task) task();
}

engine::Routine AfterCondition(std::function<bool()> waitUntil, DelayTimer::Task task) {
    // With no condition given, the task runs without waiting.
    if (waitUntil) co_await engine::WaitUntil{waitUntil};
    if (task) task();
}

// The wait comes first: a delay of 2 runs the task after about 2, 4 and 6 seconds of game time.
engine::Routine Loop(DelayTimer::Task task, float delay, std::string key) {
    co_await engine::WaitForSeconds{delay};
    engine::Behaviour* host = DelayTimer::hostComponent.Get();
    auto entry = DelayTimer::CanStopTaskDic.find(key);
    // A missing entry means the key was stopped, even if the coroutine itself was not.
    if (!host || entry == DelayTimer::CanStopTaskDic.end()) co_return;
    if (IsStopKey(key)) {
        RemoveStopKey(key);
        DelayTimer::CanStopTaskDic.erase(entry);
        co_return;
    }
    if (task) task();
    // The task may have destroyed the host or stopped the key.
    host = DelayTimer::hostComponent.Get();
    if (!host) co_return;
    // If the task stopped its own key and this round runs on, the lookup creates the entry again;
    // the key left in StopKeys then ends the next round before its task.
    DelayTimer::KeyedRoutine& next = DelayTimer::CanStopTaskDic[key];
    next.id = {};
    // On an inactive host the chain ends here with an empty id, and only a new StartSchedule
    // revives it.
    if (host->gameObject()->activeInHierarchy()) next.id = host->StartCoroutine(Loop(task, delay, key));
}

}  // namespace

void DelayTimer::Schedule(engine::Behaviour* host, float delay, Task task, bool IsUnscaleTime) {
    hostComponent = engine::Handle<engine::Behaviour>(host);
    // With no host the task is dropped without running.
    if (!host) return;
    host->StartCoroutine(AfterDelay(delay, std::move(task), IsUnscaleTime));
}

void DelayTimer::Schedile_Untils(engine::Behaviour* host, std::function<bool()> waitUntil, Task task) {
    hostComponent = engine::Handle<engine::Behaviour>(host);
    if (!host) return;
    host->StartCoroutine(AfterCondition(std::move(waitUntil), std::move(task)));
}

void DelayTimer::StartSchedule(engine::Behaviour* host, float delay, Task task, const std::string& key,
                               bool isLool) {
    hostComponent = engine::Handle<engine::Behaviour>(host);
    engine::Routine routine =
        isLool ? Loop(std::move(task), delay, key) : AfterDelay(delay, std::move(task), false);
    // An earlier routine under the key keeps running; only the entry is replaced.
    CanStopTaskDic[key] = KeyedRoutine{};
    // A key left over from an earlier stop would end the new loop in its first round.
    RemoveStopKey(key);
    if (!host) return;
    const engine::RoutineId id = host->StartCoroutine(std::move(routine));
    // The routine may already have ended and removed its entry.
    if (auto it = CanStopTaskDic.find(key); it != CanStopTaskDic.end() && !it->second.id) it->second.id = id;
}

void DelayTimer::StopSchedule(engine::Behaviour* host, const std::string& key) {
    auto it = CanStopTaskDic.find(key);
    // An unknown key changes nothing, so stopping twice does not add the key to StopKeys twice.
    if (it == CanStopTaskDic.end()) return;
    hostComponent = engine::Handle<engine::Behaviour>(host);
    // A one-time task never looks at StopKeys, so this call is what cancels it.
    if (host && it->second.id) host->StopCoroutine(it->second.id);
    CanStopTaskDic.erase(it);
    StopKeys.push_back(key);
}

void DelayTimer::ResetForTests() {
    hostComponent = {};
    CanStopTaskDic.clear();
    StopKeys.clear();
}

ENGINE_STATIC_RESET("game.DelayTimer", [] { DelayTimer::ResetForTests(); });
