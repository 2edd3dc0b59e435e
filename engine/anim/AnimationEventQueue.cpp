/*
 * Gathers the clip events that players pass while they step, and calls the matching methods later.
 * Collect turns a stretch of playback time into entries, in the order playback crosses them.
 * Dispatch then delivers the entries, after AnimationSystem has stepped all its players, so
 * handlers don't run in the middle of a step. Deliver looks up the receivers by method name at
 * that moment, since objects may have changed since the event was collected.
 */
#include "engine/anim/internal/AnimationEventQueue.hpp"

#include <cmath>

#include "engine/core/Log.hpp"
#include "engine/core/Routine.hpp"
#include "engine/core/internal/World.hpp"

namespace engine {
namespace {

// A clip far shorter than a frame would otherwise loop thousands of times in one step.
constexpr long long MAX_CYCLES_PER_STEP = 64;

// Tells whether a method can take the event's argument. An int suits a float method because an int
// argument also fills floatValue; a float is refused by an int method. Methods of any other
// argument kind can't receive events.
bool Accepts(ArgKind method, ArgKind event) {
    switch (method) {
        case ArgKind::NONE:
            return true;  // the argument is simply not passed
        case ArgKind::INT:
            return event == ArgKind::INT;
        case ArgKind::FLOAT:
            return event == ArgKind::FLOAT || event == ArgKind::INT;
        case ArgKind::STRING:
            return event == ArgKind::STRING;
        default:
            return false;
    }
}

}  // namespace

void AnimationEventQueue::Collect(const std::shared_ptr<const AnimationClip>& clip, GameObject* target,
                                  double from, double to, bool includeStart, Timeline timeline) {
    if (!clip || !target || clip->events().empty()) return;
    // Equal ends mean that no time has passed, so nothing fires, even with includeStart. The
    // negated comparison doesn't catch NaN; isfinite does, and it also keeps infinities out of the
    // cycle arithmetic below.
    if (!(from != to) || !std::isfinite(from) || !std::isfinite(to)) return;
    const auto& events = clip->events();
    const std::size_t n = events.size();
    const bool forward = to > from;
    // The start is left out and the end counts, so an event right on the border of two steps fires
    // in the first and not again in the second. includeStart is for the first step of a state,
    // where no earlier step could have fired it.
    auto passed = [&](double t) {
        if (t == from) return includeStart;
        return forward ? (t > from && t <= to) : (t < from && t >= to);
    };
    auto push = [&](std::size_t i) { entries.push_back({target, clip, i}); };

    const double length = clip->length();
    if (timeline == Timeline::CLAMPED || length <= 0.0) {
        for (std::size_t j = 0; j < n; ++j) {
            const std::size_t i = forward ? j : n - 1 - j;
            if (passed(events[i].time)) push(i);
        }
        return;
    }

    // Times run on over the loops, and cycle k covers k * length onwards. With length 2, going
    // from 1.5 to 4.5 touches cycles 0 to 2; an event at 0.5 falls at 0.5, 2.5 and 4.5, and the
    // last two fire.
    long long first = static_cast<long long>(std::floor(std::min(from, to) / length));
    long long last = static_cast<long long>(std::floor(std::max(from, to) / length));
    // The cap keeps the cycles nearest to `to`, which is the upper end when playing forward and
    // the lower end when playing backward.
    if (last - first > MAX_CYCLES_PER_STEP) {
        if (forward)
            first = last - MAX_CYCLES_PER_STEP;
        else
            last = first + MAX_CYCLES_PER_STEP;
    }
    for (long long step = 0; step <= last - first; ++step) {
        const long long k = forward ? first + step : last - step;
        const double base = static_cast<double>(k) * length;
        // Odd ping-pong cycles play the clip backwards.
        const bool reversed = timeline == Timeline::PING_PONG && (k % 2 != 0);
        for (std::size_t j = 0; j < n; ++j) {
            // Walk the cycle in the direction playback crosses it.
            const bool ascending = forward != reversed;
            const std::size_t i = ascending ? j : n - 1 - j;
            const double e = events[i].time;
            if (timeline == Timeline::PING_PONG) {
                // The turning points belong to one cycle only, or an event there would fire twice.
                if (reversed && e >= length) continue;
                // With length 2, an event at 0 falls at 2 + 2 = 4 in the reversed cycle 1 and at 4
                // + 0 = 4 in cycle 2; this drops the second. Cycle 0 keeps its event at 0.
                if (!reversed && k != 0 && e <= 0.0) continue;
            }
            const double instant = reversed ? base + (length - e) : base + e;
            if (passed(instant)) push(i);
        }
    }
}

void AnimationEventQueue::Dispatch() {
    if (entries.empty()) return;
    // Events collected while handlers run land in `entries`, not in the list being walked, and
    // wait for the next Dispatch.
    std::swap(entries, delivering);
    for (const Entry& e : delivering) Deliver(e);
    delivering.clear();
}

void AnimationEventQueue::Deliver(const Entry& entry) {
    GameObject* go = entry.target.Get();
    // Handlers earlier in the frame may have switched the object off.
    if (!go || !go->activeInHierarchy()) return;
    const AnimationEvent& ev = entry.clip->events()[entry.index];
    // Receivers are gathered before the first call because a handler may add or remove components,
    // which would upset a walk over Components(). For the same reason each handle is checked again
    // before its call.
    receivers.clear();
    for (const auto& c : go->Components())
        if (auto* b = dynamic_cast<Behaviour*>(c.get()))
            if (const MethodInfo* m = b->GetType().FindMethod(ev.method)) receivers.push_back({b, m});
    if (receivers.empty()) {
        Log::ErrorOnce("Animation event '" + ev.method + "' of clip " + entry.clip->label() +
                       " has no receiver on '" + go->name() +
                       "': no behaviour there registers a method of that name");
        return;
    }
    for (const Receiver& r : receivers) {
        Behaviour* b = r.behaviour.Get();
        if (!b) continue;
        const MethodInfo* m = r.method;
        if (!Accepts(m->argKind, ev.argument.kind)) {
            Log::ErrorOnce("Animation event '" + ev.method + "' of clip " + entry.clip->label() + ": " +
                           b->GetType().name + "." + ev.method + " on '" + go->name() + "' takes " +
                           ArgKindDescription(m->argKind) + " but the event gives " +
                           ArgKindDescription(ev.argument.kind));
            continue;
        }
        detail::Guarded(b, ev.method, [&] {
            // The method itself may switch its behaviour off, so a returned routine is started
            // only if the behaviour is still active and enabled after the call.
            if (m->returnsRoutine) {
                Routine routine;
                m->InvokeOn(b, ev.argument, &routine);
                if (routine.valid() && b->isActiveAndEnabled()) b->StartCoroutine(std::move(routine));
            } else {
                m->InvokeOn(b, ev.argument, nullptr);
            }
        });
    }
}

}  // namespace engine
