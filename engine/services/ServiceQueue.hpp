#pragma once
// The main-thread queue through which every simulated service answers. Deliveries run in the services
// system's EarlyUpdate, on a later frame than the call that posted them, never inside it. Delays count
// real (unscaled) seconds or frames: adverts are asked for while the time scale is 0.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace engine {

// How long a delivery waits. Whatever the delay, it runs on a later frame than the one that posted it.
struct ServiceDelay {
    enum class Unit { SECONDS, FRAMES };
    Unit unit = Unit::FRAMES;
    double seconds = 0.0;
    int frames = 1;

    static ServiceDelay Seconds(double s) { return {Unit::SECONDS, s, 0}; }
    static ServiceDelay Frames(int n) { return {Unit::FRAMES, 0.0, n}; }
    static ServiceDelay NextFrame() { return Frames(1); }
};

class ServiceQueue {
public:
    using Id = std::uint64_t;

    // Queues `action` for `owner` (a service name, so tests can deliver one service's answers early).
    // A negative, NaN or infinite delay is taken as the next frame (and logged).
    static Id Post(std::string_view owner, ServiceDelay delay, std::function<void()> action);
    // Drops a delivery that has not run yet. Returns whether it was still pending.
    static bool Cancel(Id id);
    static bool IsPending(Id id);

    // Runs every delivery that is due, in the order they were posted. Deliveries posted while this runs
    // wait for the next frame. An exception from a delivery is logged and ends only that delivery.
    static void DeliverDue();
    // Runs every delivery of `owner` that was pending when called, whatever its delay (a test hook).
    // Returns how many ran.
    static int DeliverAllNow(std::string_view owner);

    static std::size_t pendingCount();
    static std::size_t pendingCount(std::string_view owner);

    // Forgets everything pending without running it.
    static void Clear();
};

}  // namespace engine
