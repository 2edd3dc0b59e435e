/*
 * Carries a behaviour through its life and manages its timers and routines. Register puts it in
 * the world's list, Activate delivers Awake and OnEnable and queues Start, Deactivate undoes the
 * enabling, and the destructor takes it off the list. Flags on the behaviour keep each callback
 * from being delivered twice. User code runs inside these steps and may destroy the behaviour, so
 * the steps hold a handle and check it before going on.
 */
#include "engine/core/Behaviour.hpp"

#include <algorithm>

#include "engine/core/Assert.hpp"
#include "engine/core/GameObject.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Routine.hpp"
#include "engine/core/Time.hpp"
#include "engine/core/internal/World.hpp"

namespace engine {

ENGINE_REGISTER(Behaviour);

namespace detail {
// As used here, a null name with an empty id selects all routines of the owner.
void StopRoutinesOf(Behaviour* owner, const std::string* name, RoutineId id);
RoutineId StartRoutine(Behaviour* owner, std::string name, Routine routine);
}  // namespace detail

Behaviour::Behaviour() = default;

// No callback is delivered here, because the derived part is already gone; OnDestroy has to come
// earlier through NotifyDestroy.
Behaviour::~Behaviour() {
    BehaviourAccess::Unregister(*this);
    detail::StopRoutinesOf(this, nullptr, {});
}

void Behaviour::SetEnabled(bool value) {
    if (isEnabled == value) return;
    // Stored before the checks: an object that is inactive now gets the right callbacks from
    // Activate later, which reads this flag.
    isEnabled = value;
    if (!live || !gameObject()->activeInHierarchy()) return;
    if (value)
        BehaviourAccess::Activate(*this);
    else
        BehaviourAccess::Deactivate(*this);
}

bool Behaviour::isActiveAndEnabled() const { return isEnabled && live && gameObject()->activeInHierarchy(); }

// ---------------------------------------------------------------- timers

void Behaviour::Invoke(std::string_view methodName, float delay) {
    // The negative period marks a timer that fires once.
    InvokeRepeating(methodName, delay, -1.0f);
}

void Behaviour::InvokeRepeating(std::string_view methodName, float delay, float period) {
    const MethodInfo* m = GetType().FindMethod(methodName);
    // Timers call by name without arguments, so the method must be registered and take none.
    if (!m || m->argKind != ArgKind::NONE) {
        Log::Error("Trying to Invoke method: " + GetType().name + "." + std::string(methodName) +
                   " couldn't be called.");
        return;
    }
    auto& w = detail::GetWorld();
    detail::TimerEntry e;
    e.owner = this;
    e.method = std::string(methodName);
    // A negative delay counts as none: at time 12.5, a delay of -2 gives 12.5.
    e.due = Time::timeAsDouble() + std::max(0.0f, delay);
    // A period of 0 still repeats; only a negative one does not.
    e.repeating = period >= 0.0f;
    e.period = period;
    e.sequence = ++w.timerSequence;
    w.timers.push_back(std::move(e));
}

// Entries are only marked, not erased, so the list keeps its shape if this is called while it is
// being walked.
void Behaviour::CancelInvoke() {
    for (auto& t : detail::GetWorld().timers)
        if (t.owner.Get() == this) t.cancelled = true;
}

void Behaviour::CancelInvoke(std::string_view methodName) {
    for (auto& t : detail::GetWorld().timers)
        if (t.owner.Get() == this && t.method == methodName) t.cancelled = true;
}

bool Behaviour::IsInvoking() const {
    for (auto& t : detail::GetWorld().timers)
        if (!t.cancelled && t.owner.Get() == this) return true;
    return false;
}

bool Behaviour::IsInvoking(std::string_view methodName) const {
    for (auto& t : detail::GetWorld().timers)
        if (!t.cancelled && t.owner.Get() == this && t.method == methodName) return true;
    return false;
}

// ---------------------------------------------------------------- routines

RoutineId Behaviour::StartCoroutine(Routine routine) {
    return StartCoroutine(std::string(), std::move(routine));
}

RoutineId Behaviour::StartCoroutine(std::string name, Routine routine) {
    // An invalid routine gives an empty id without a log line, unlike an inactive object.
    if (!routine.valid()) return {};
    if (!live || !gameObject()->activeInHierarchy()) {
        Log::Error("Coroutine couldn't be started because the game object '" + gameObject()->name() +
                   "' is inactive!");
        return {};
    }
    return detail::StartRoutine(this, std::move(name), std::move(routine));
}

RoutineId Behaviour::StartCoroutine(std::string_view methodName) {
    const MethodInfo* m = GetType().FindMethod(methodName);
    if (!m || !m->returnsRoutine || m->argKind != ArgKind::NONE) {
        Log::Error("Coroutine '" + std::string(methodName) + "' couldn't be started: " + GetType().name +
                   " has no such routine");
        return {};
    }
    // Checked before the method is called, so that none of its code runs for an inactive object.
    if (!live || !gameObject()->activeInHierarchy()) {
        Log::Error("Coroutine couldn't be started because the game object '" + gameObject()->name() +
                   "' is inactive!");
        return {};
    }
    Routine r;
    detail::Guarded(this, methodName, [&] { m->InvokeOn(this, MethodArg{}, &r); });
    // The method handed back no usable routine, so there is nothing to start.
    if (!r.valid()) return {};
    return detail::StartRoutine(this, std::string(methodName), std::move(r));
}

void Behaviour::StopCoroutine(RoutineId id) {
    // An empty id must stop here: passed on with a null name, it would stop all of the owner's
    // routines.
    if (id) detail::StopRoutinesOf(this, nullptr, id);
}

void Behaviour::StopCoroutine(std::string_view name) {
    std::string n(name);
    detail::StopRoutinesOf(this, &n, {});
}

void Behaviour::StopAllCoroutines() { detail::StopRoutinesOf(this, nullptr, {}); }

// ---------------------------------------------------------------- lifecycle access

void BehaviourAccess::Awake(Behaviour& b) {
    detail::Guarded(&b, "Awake", [&] { b.Awake(); });
}
void BehaviourAccess::OnEnable(Behaviour& b) {
    detail::Guarded(&b, "OnEnable", [&] { b.OnEnable(); });
}
void BehaviourAccess::OnDisable(Behaviour& b) {
    detail::Guarded(&b, "OnDisable", [&] { b.OnDisable(); });
}
void BehaviourAccess::Start(Behaviour& b) {
    // Both flags change before the call, so disabling and enabling again inside Start does not
    // queue a second Start.
    b.started = true;
    b.pendingStart = false;
    detail::Guarded(&b, "Start", [&] { b.Start(); });
}
void BehaviourAccess::CallUpdate(Behaviour& b) {
    detail::Guarded(&b, "Update", [&] { b.Update(); });
}
void BehaviourAccess::CallFixedUpdate(Behaviour& b) {
    detail::Guarded(&b, "FixedUpdate", [&] { b.FixedUpdate(); });
}
void BehaviourAccess::CallLateUpdate(Behaviour& b) {
    detail::Guarded(&b, "LateUpdate", [&] { b.LateUpdate(); });
}
void BehaviourAccess::CallOnDestroy(Behaviour& b) {
    detail::Guarded(&b, "OnDestroy", [&] { b.OnDestroy(); });
}
void BehaviourAccess::TriggerEnter(Behaviour& b, Collider2D* other) {
    detail::Guarded(&b, "OnTriggerEnter2D", [&] { b.OnTriggerEnter2D(other); });
}
void BehaviourAccess::TriggerExit(Behaviour& b, Collider2D* other) {
    detail::Guarded(&b, "OnTriggerExit2D", [&] { b.OnTriggerExit2D(other); });
}

void BehaviourAccess::Register(Behaviour& b) {
    if (b.live) return;
    auto& w = detail::GetWorld();
    b.live = true;
    // Remembers the slot so that Unregister can find it without a search.
    b.listIndex = w.behaviours.size();
    w.behaviours.push_back(&b);
}

// Empties the slot rather than erasing it, so the other indices stay valid: removing slot 1 of
// three leaves slot 2 where it was. The counter tells how many empty slots there are.
void BehaviourAccess::Unregister(Behaviour& b) {
    if (!b.live) return;
    auto& w = detail::GetWorld();
    const bool indexMatches = b.listIndex < w.behaviours.size() && w.behaviours[b.listIndex] == &b;
    ENGINE_ASSERT(indexMatches, "a live behaviour's list index does not point at it");
    if (!indexMatches) {
        // Never leave a pointer to a dying behaviour for the frame loop to call.
        auto it = std::find(w.behaviours.begin(), w.behaviours.end(), &b);
        if (it != w.behaviours.end()) b.listIndex = static_cast<std::size_t>(it - w.behaviours.begin());
    }
    // Tested again because the search above may have found nothing.
    if (b.listIndex < w.behaviours.size() && w.behaviours[b.listIndex] == &b) {
        w.behaviours[b.listIndex] = nullptr;
        ++w.removedBehaviours;
    }
    b.live = false;
}

// Safe to call repeatedly: Awake comes once in a lifetime, OnEnable once per enabling, and Start
// is queued only while it has neither run nor been queued.
void BehaviourAccess::Activate(Behaviour& b) {
    Handle<Behaviour> self(&b);
    if (!b.awoken) {
        b.awoken = true;
        Awake(b);
        if (!self) return;
    }
    // Awake may have disabled the behaviour or deactivated its object, so the state is read
    // afresh.
    if (b.isEnabled && !b.enableDelivered && b.gameObject()->activeInHierarchy()) {
        b.enableDelivered = true;
        OnEnable(b);
        if (!self) return;
        // OnEnable may have switched the behaviour off again; Deactivate then cleared
        // enableDelivered and no Start is queued.
        if (!b.started && !b.pendingStart && b.enableDelivered) {
            b.pendingStart = true;
            detail::GetWorld().pendingStarts.emplace_back(&b);
        }
    }
}

void BehaviourAccess::Deactivate(Behaviour& b) {
    // OnDisable is paired with OnEnable: without a delivered OnEnable there is nothing to undo.
    if (!b.enableDelivered) return;
    b.enableDelivered = false;
    Handle<Behaviour> self(&b);
    OnDisable(b);
    // Stopping comes after the callback, so routines started inside OnDisable end as well.
    if (self) b.StopAllCoroutines();
}

void BehaviourAccess::NotifyDestroy(Behaviour& b) {
    // A behaviour that never awoke gets no OnDestroy, and a second notice is ignored.
    if (!b.awoken || b.destroyedNotified) return;
    b.destroyedNotified = true;
    CallOnDestroy(b);
}

}  // namespace engine
