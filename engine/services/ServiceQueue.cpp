/*
 * Holds callbacks with the frame and unscaled time at which they were posted, and runs them once
 * their delay has passed. Post appends an item to one process-wide list. DeliverDue and
 * DeliverAllNow first collect the ids to run, then hand each to RunById, which looks the id up
 * again, so a callback may change the list in the middle of a pass. Nothing here locks, so all
 * calls must come from one thread.
 */
#include "engine/services/ServiceQueue.hpp"

#include <cmath>
#include <exception>
#include <vector>

#include "engine/core/Log.hpp"
#include "engine/core/Time.hpp"

namespace engine {
namespace {

// Sums of frame times drift a little; a delivery due within this is due.
constexpr double TIME_EPSILON = 1e-6;

struct Item {
    ServiceQueue::Id id = 0;
    std::string owner;
    int postedFrame = 0;
    ServiceDelay delay;
    double postedTime = 0.0;
    std::function<void()> action;
};

struct QueueState {
    std::vector<Item> items;  // in posting order
    ServiceQueue::Id nextId = 1;
};

QueueState& S() {
    static QueueState state;
    return state;
}

// The first test keeps an item from running in the frame that posted it, even with a delay of 0
// seconds. An item posted in frame 7 with a delay of 2 frames is due from frame 9. One posted at
// 10.0 with a delay of 0.5 seconds already counts as due at 10.4999995.
bool IsDue(const Item& item, int frame, double now) {
    if (item.postedFrame >= frame) return false;
    if (item.delay.unit == ServiceDelay::Unit::FRAMES) return frame - item.postedFrame >= item.delay.frames;
    return now + TIME_EPSILON >= item.postedTime + item.delay.seconds;
}

// Takes the item out before running it, so that the action may post or cancel freely.
bool RunById(ServiceQueue::Id id) {
    auto& items = S().items;
    for (auto it = items.begin(); it != items.end(); ++it) {
        if (it->id != id) continue;
        // While its action runs, the item is no longer listed, so IsPending and Cancel return
        // false for its own id.
        Item item = std::move(*it);
        items.erase(it);
        try {
            if (item.action) item.action();
        } catch (const std::exception& e) {
            Log::Error("Services: a delivery of " + item.owner + " failed: " + e.what());
        } catch (...) {
            Log::Error("Services: a delivery of " + item.owner + " failed");
        }
        return true;
    }
    return false;
}

}  // namespace

ServiceQueue::Id ServiceQueue::Post(std::string_view owner, ServiceDelay delay,
                                    std::function<void()> action) {
    if (delay.unit == ServiceDelay::Unit::SECONDS &&
        !(std::isfinite(delay.seconds) && delay.seconds >= 0.0)) {
        Log::Warning("Services: " + std::string(owner) + " asked for an invalid delay; using the next frame");
        delay = ServiceDelay::NextFrame();
    }
    // Frames(0) or a negative count becomes 1 without a warning.
    if (delay.unit == ServiceDelay::Unit::FRAMES && delay.frames < 1) delay.frames = 1;
    auto& s = S();
    Item item;
    item.id = s.nextId++;
    item.owner = std::string(owner);
    item.postedFrame = Time::frameCount();
    item.delay = delay;
    item.postedTime = Time::unscaledTimeAsDouble();
    item.action = std::move(action);
    s.items.push_back(std::move(item));
    return s.items.back().id;
}

bool ServiceQueue::Cancel(Id id) {
    auto& items = S().items;
    for (auto it = items.begin(); it != items.end(); ++it) {
        if (it->id == id) {
            items.erase(it);
            return true;
        }
    }
    return false;
}

bool ServiceQueue::IsPending(Id id) {
    for (const Item& item : S().items)
        if (item.id == id) return true;
    return false;
}

void ServiceQueue::DeliverDue() {
    const int frame = Time::frameCount();
    const double now = Time::unscaledTimeAsDouble();
    std::vector<Id> due;
    for (const Item& item : S().items)
        if (IsDue(item, frame, now)) due.push_back(item.id);
    // An earlier delivery may cancel a later one; RunById skips what is gone.
    for (Id id : due) RunById(id);
}

// IsDue is not consulted, so even an item posted in the current frame runs. An action that throws
// still counts as run.
int ServiceQueue::DeliverAllNow(std::string_view owner) {
    std::vector<Id> ids;
    for (const Item& item : S().items)
        if (item.owner == owner) ids.push_back(item.id);
    int ran = 0;
    for (Id id : ids)
        if (RunById(id)) ++ran;
    return ran;
}

std::size_t ServiceQueue::pendingCount() { return S().items.size(); }

std::size_t ServiceQueue::pendingCount(std::string_view owner) {
    std::size_t n = 0;
    for (const Item& item : S().items)
        if (item.owner == owner) ++n;
    return n;
}

// nextId keeps counting, so an id from before the clear cannot match a later item. If an action
// calls this during a delivery pass, the ids left in that pass find nothing.
void ServiceQueue::Clear() { S().items.clear(); }

}  // namespace engine
