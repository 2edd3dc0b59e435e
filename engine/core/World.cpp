/*
 * Keeps the single World behind the engine's objects and runs the stages of a frame over it:
 * queued starts, update callbacks, named timers, routines and deferred destroys. GetWorld builds
 * that state on first use and ResetWorld tears it down. Callbacks may add, stop or destroy things
 * while a list is being walked, so the walks rely on indexes, handles or copied batches, and dead
 * entries are erased afterwards. A routine is a stack of coroutine frames: StartRoutine runs it to
 * its first wait, then later passes ask IsReady and call Resume. Nothing here locks, so the calls
 * belong on one thread.
 */
#include "engine/core/internal/World.hpp"

#include <algorithm>

#include "engine/core/Assert.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Time.hpp"

namespace engine::detail {
namespace {

World* worldInstance = nullptr;

std::string DescribeContext(const Object* context) {
    if (!context) return "(no object)";
    std::string text = "'" + context->name() + "'";
    if (auto* c = dynamic_cast<const Component*>(context)) text += " (" + c->GetType().name + ")";
    return text;
}

}  // namespace

World& GetWorld() {
    if (!worldInstance) {
        worldInstance = new World();
        worldInstance->activeScene = std::make_unique<Scene>("");
        worldInstance->keptScene = std::make_unique<Scene>("DontDestroyOnLoad");
        worldInstance->prototypeScene = std::make_unique<Scene>("(templates)");
    }
    return *worldInstance;
}

bool WorldIsQuiet() { return worldInstance && worldInstance->quiet; }

namespace {

// Destroys the roots every scene holds now (newest first); returns whether there were any.
bool DestroyRootsOnce(World& w) {
    // Handles are collected before anything is destroyed, since an OnDestroy may change the root
    // lists and would invalidate iterators into them. A root that went down with an earlier one
    // then yields null and is skipped.
    std::vector<Handle<GameObject>> batch;
    for (Scene* s : {w.activeScene.get(), w.keptScene.get(), w.prototypeScene.get()}) {
        const auto& roots = SceneAccess::Roots(*s);
        for (auto it = roots.rbegin(); it != roots.rend(); ++it) batch.emplace_back(*it);
    }
    for (auto& h : batch)
        if (GameObject* go = h.Get()) GameObjectAccess::DestroyNow(go);
    return !batch.empty();
}

bool HasRoots(World& w) {
    for (Scene* s : {w.activeScene.get(), w.keptScene.get(), w.prototypeScene.get()})
        if (!SceneAccess::Roots(*s).empty()) return true;
    return false;
}

}  // namespace

void ResetWorld() {
    if (!worldInstance) return;
    World* w = worldInstance;
    // Destroy scenes' objects with their callbacks, kept objects too, then the prototypes. An
    // OnDestroy may make new objects even now (into the active scene), so go round until every
    // scene stays empty, while the world they register with is still whole.
    constexpr int MAX_PASSES = 16;
    int pass = 0;
    while (pass < MAX_PASSES && DestroyRootsOnce(*w)) ++pass;
    // Reaching the pass limit proves nothing by itself, as the sixteenth pass may have emptied the
    // scenes, so the roots are checked again.
    if (HasRoots(*w)) {
        Log::Error(
            "Objects kept making objects in OnDestroy while the engine shut down; the rest go "
            "without callbacks");
        w->quiet = true;
        for (int i = 0; i < MAX_PASSES && DestroyRootsOnce(*w); ++i) {
        }
    }
    // Coroutine handles don't own their frames, so the frames still on a stack are destroyed by
    // hand, child before parent, while the world still exists.
    for (auto& r : w->routines)
        for (auto it = r->stack.rbegin(); it != r->stack.rend(); ++it) it->destroy();
    w->routines.clear();
    ENGINE_ASSERT(std::all_of(w->behaviours.begin(), w->behaviours.end(), [](Behaviour* b) { return !b; }),
                  "a behaviour outlived every scene");
    delete w;
    worldInstance = nullptr;
}

// A null scene means the active one. The object isn't taken out of a scene that already lists it,
// so call RemoveRoot first when moving a root.
void AddRoot(Scene* scene, GameObject* go) {
    if (!scene) scene = GetWorld().activeScene.get();
    SceneAccess::Roots(*scene).push_back(go);
    GameObjectAccess::SetScene(go, scene);
}

void RemoveRoot(GameObject* go) {
    Scene* s = go->scene();
    if (!s) return;
    auto& roots = SceneAccess::Roots(*s);
    roots.erase(std::remove(roots.begin(), roots.end(), go), roots.end());
    GameObjectAccess::SetScene(go, nullptr);
}

void ReportCallbackError(const Object* context, std::string_view what, const char* message) {
    Log::Error("Exception in " + std::string(what) + " of " + DescribeContext(context) + ": " + message);
}

// ---------------------------------------------------------------- frame pieces

void RunPendingStarts() {
    auto& w = GetWorld();
    // Starting may create objects whose own Start must also run before the first update.
    for (std::size_t i = 0; i < w.pendingStarts.size(); ++i) {
        Behaviour* b = w.pendingStarts[i].Get();
        if (!b || BehaviourAccess::HasStarted(*b)) continue;
        if (!b->isActiveAndEnabled()) {
            // Not runnable now; dropped from the queue, so it must be queued again when it is
            // enabled (a pooled object switched off straight after it was made).
            BehaviourAccess::ClearPendingStart(*b);
            continue;
        }
        BehaviourAccess::Start(*b);
    }
    w.pendingStarts.clear();
}

namespace {
// Visits behaviours in registration order. The count is fixed at the start, so with five entries a
// sixth registered by a callback waits for the next walk; the second bound covers a list that got
// shorter. Removal leaves null in the slot, which keeps the later indexes valid.
template <class F>
void ForEachRunnable(F&& fn) {
    auto& w = GetWorld();
    const std::size_t count = w.behaviours.size();
    for (std::size_t i = 0; i < count && i < w.behaviours.size(); ++i) {
        Behaviour* b = w.behaviours[i];
        if (!b || !BehaviourAccess::HasStarted(*b) || !BehaviourAccess::IsEnableDelivered(*b)) continue;
        fn(*b);
    }
}
}  // namespace

void RunFixedUpdates() {
    ForEachRunnable([](Behaviour& b) { BehaviourAccess::CallFixedUpdate(b); });
}
void RunUpdates() {
    ForEachRunnable([](Behaviour& b) { BehaviourAccess::CallUpdate(b); });
}
void RunLateUpdates() {
    ForEachRunnable([](Behaviour& b) { BehaviourAccess::CallLateUpdate(b); });
}

// Closes the gaps without changing the order: [A, null, B, null, C] becomes [A, B, C] with list
// indexes 0, 1, 2, and 5 - 3 matches the two counted removals. It must not run inside
// ForEachRunnable, where shifting entries down would make the walk skip some.
void CompactBehaviourList() {
    auto& w = GetWorld();
    if (w.removedBehaviours == 0) return;
    std::size_t out = 0;
    for (std::size_t i = 0; i < w.behaviours.size(); ++i) {
        Behaviour* b = w.behaviours[i];
        if (!b) continue;
        w.behaviours[out] = b;
        BehaviourAccess::SetListIndex(*b, out);
        ++out;
    }
    ENGINE_ASSERT(w.behaviours.size() - out == w.removedBehaviours,
                  "the behaviour list lost count of its gaps");
    w.behaviours.resize(out);
    w.removedBehaviours = 0;
}

// ---------------------------------------------------------------- timers

void RunTimers() {
    auto& w = GetWorld();
    const double now = Time::timeAsDouble();
    struct Due {
        double due;
        std::uint64_t sequence;
    };
    // Due timers are noted by time and sequence number, not by pointer, because a timer's method
    // may add timers and so move the entries in memory.
    std::vector<Due> due;
    for (auto& t : w.timers)
        if (!t.cancelled && t.owner && t.due <= now) due.push_back({t.due, t.sequence});
    std::sort(due.begin(), due.end(), [](const Due& a, const Due& b) {
        return a.due != b.due ? a.due < b.due : a.sequence < b.sequence;
    });
    for (const Due& d : due) {
        auto it = std::find_if(w.timers.begin(), w.timers.end(),
                               [&](const TimerEntry& t) { return t.sequence == d.sequence; });
        if (it == w.timers.end() || it->cancelled) continue;
        Behaviour* owner = it->owner.Get();
        if (!owner) {
            it->cancelled = true;
            continue;
        }
        // Copied because the entry may move or vanish during the call below, which still needs the
        // name for its error report.
        std::string method = it->method;
        // Stepping from the old due time, not from now, avoids drift. With period 0.1 and due 1.0
        // at time 1.35, the timer runs once, moves to 1.1 and is due again next frame. The minimum
        // step keeps a zero period advancing.
        if (it->repeating) {
            // At most once per frame; a period shorter than the frame catches up on later frames.
            it->due += std::max(it->period, 1e-4f);
        } else {
            it->cancelled = true;
        }
        const MethodInfo* m = owner->GetType().FindMethod(method);
        if (!m) continue;
        Guarded(owner, method, [&] { m->InvokeOn(owner, MethodArg{}, nullptr); });
    }
    std::erase_if(w.timers, [](const TimerEntry& t) { return t.cancelled || !t.owner; });
}

// ---------------------------------------------------------------- routines

namespace {

Routine::Handle AsRoutine(std::coroutine_handle<> h) { return Routine::Handle::from_address(h.address()); }

// Frees the frames, innermost first, and empties the stack, so a second call does nothing. The
// frames must be suspended: destroying a coroutine that is executing is undefined behaviour.
void DestroyFrames(RoutineState& s) {
    for (auto it = s.stack.rbegin(); it != s.stack.rend(); ++it) {
        // A nested child handed over but never taken would leak; take it down with its parent.
        auto& wait = it->promise().wait;
        if (wait.kind == WaitKind::NESTED && wait.nested) {
            wait.nested.destroy();
            wait.nested = {};
        }
        it->destroy();
    }
    s.stack.clear();
}

// Resumes the innermost frame until the routine waits again, finishes or fails.
void Resume(RoutineState& s) {
    // While this is set, StopRoutinesOf only raises stopRequested, because the routine may be
    // stopping itself from inside its own frame.
    s.running = true;
    while (!s.stack.empty()) {
        Routine::Handle h = s.stack.back();
        h.resume();
        auto& promise = h.promise();
        if (promise.error) {
            std::exception_ptr error = promise.error;
            promise.error = nullptr;
            const Behaviour* owner = s.owner.Get();
            std::string what = s.name.empty() ? std::string("routine") : "routine '" + s.name + "'";
            try {
                std::rethrow_exception(error);
            } catch (const std::exception& e) {
                ReportCallbackError(owner, what, e.what());
            } catch (...) {
                ReportCallbackError(owner, what, "unknown exception");
            }
            s.stopRequested = true;
            break;
        }
        // Checked before the wait is read; a child just handed over stays in the promise, where
        // DestroyFrames finds it.
        if (s.stopRequested) break;
        if (h.done()) {
            h.destroy();
            s.stack.pop_back();
            continue;  // the parent, if any, goes on at once
        }
        if (promise.wait.kind == WaitKind::NESTED) {
            std::coroutine_handle<> child = promise.wait.nested;
            // Ownership of the child moves from the promise to the stack. If the promise kept the
            // handle, DestroyFrames would destroy the child twice. The child then runs at once:
            // [A] becomes [A, B], and when B is done A continues in the same frame.
            promise.wait = {};
            ENGINE_ASSERT(child, "a routine waits on a nested routine that holds nothing");
            if (!child) continue;  // nothing to wait for: the routine goes on
            promise.wait.kind = WaitKind::NESTED;
            s.stack.push_back(AsRoutine(child));
            continue;
        }
        s.suspendFrame = Time::frameCount();
        break;
    }
    s.running = false;
    if (s.stopRequested || s.stack.empty()) {
        DestroyFrames(s);
        s.finished = true;
    }
}

// Looks at the innermost frame's wait. A routine suspended in frame 10 has laterFrame only from
// frame 11, so even a wait whose time has already passed lasts until the next frame. END_OF_FRAME
// skips that test and can resume in the frame it was suspended in.
bool IsReady(RoutineState& s, bool endOfFrame) {
    if (s.stack.empty()) return false;
    auto& wait = s.stack.back().promise().wait;
    const bool laterFrame = Time::frameCount() > s.suspendFrame;
    switch (wait.kind) {
        case WaitKind::END_OF_FRAME:
            return endOfFrame;
        case WaitKind::NONE:
        case WaitKind::NEXT_FRAME:
            return !endOfFrame && laterFrame;
        case WaitKind::SCALED_UNTIL:
            return !endOfFrame && laterFrame && Time::timeAsDouble() >= wait.until;
        case WaitKind::REAL_UNTIL:
            return !endOfFrame && laterFrame && Time::unscaledTimeAsDouble() >= wait.until;
        case WaitKind::ASYNC:
            return !endOfFrame && laterFrame && (!wait.operation || wait.operation->isDone());
        case WaitKind::PREDICATE: {
            if (endOfFrame || !laterFrame) return false;
            bool ready = false;
            // Guarded swallows the exception, so this flag, cleared as the last step, is how a
            // throw is noticed.
            bool failed = true;
            Guarded(s.owner.Get(), "routine condition", [&] {
                ready = !wait.predicate || wait.predicate();
                failed = false;
            });
            // Reporting ready makes RunRoutinePass look at stopRequested and destroy the frames
            // instead of resuming.
            if (failed) s.stopRequested = true;
            return ready || failed;
        }
        case WaitKind::NESTED:
            return false;
    }
    return false;
}

void RunRoutinePass(bool endOfFrame) {
    auto& w = GetWorld();
    const std::size_t count = w.routines.size();
    for (std::size_t i = 0; i < count && i < w.routines.size(); ++i) {
        RoutineState& s = *w.routines[i];
        if (s.finished || s.running) continue;
        if (!s.owner) {
            DestroyFrames(s);
            s.finished = true;
            continue;
        }
        if (IsReady(s, endOfFrame)) {
            if (s.stopRequested) {
                DestroyFrames(s);
                s.finished = true;
                continue;
            }
            Resume(s);
        }
    }
    std::erase_if(w.routines,
                  [](const std::unique_ptr<RoutineState>& r) { return r->finished && !r->running; });
}

}  // namespace

void RunRoutines() { RunRoutinePass(false); }
void RunEndOfFrameRoutines() { RunRoutinePass(true); }

RoutineId StartRoutine(Behaviour* owner, std::string name, Routine routine) {
    ENGINE_ASSERT(routine.valid(), "an empty routine reached the scheduler");
    if (!routine.valid()) return {};
    auto& w = GetWorld();
    auto state = std::make_unique<RoutineState>();
    state->owner = owner;
    state->name = std::move(name);
    state->id = RoutineId{++w.routineSequence};
    state->stack.push_back(routine.Release());
    RoutineState* raw = state.get();
    w.routines.push_back(std::move(state));
    RoutineId id = raw->id;
    // Like any routine, it runs until its first wait before StartCoroutine returns.
    Resume(*raw);
    return id;
}

// A null name and an empty id each mean no filter, so passing neither stops all the owner's
// routines. A running one is only flagged, and Resume cleans it up once control returns there.
void StopRoutinesOf(Behaviour* owner, const std::string* name, RoutineId id) {
    if (!worldInstance) return;
    for (auto& r : worldInstance->routines) {
        if (r->finished) continue;
        if (r->owner.Get() != owner) continue;
        if (name && r->name != *name) continue;
        if (id && r->id != id) continue;
        r->stopRequested = true;
        if (!r->running) {
            DestroyFrames(*r);
            r->finished = true;
        }
    }
}

// ---------------------------------------------------------------- destroys

void RunDeferredDestroys() {
    auto& w = GetWorld();
    const double now = Time::timeAsDouble();
    for (auto& d : w.delayedDestroy) {
        if (d.target && d.due <= now) {
            Object::Destroy(d.target.Get());
            d.target.Reset();
        }
    }
    std::erase_if(w.delayedDestroy, [](const World::DelayedDestroy& d) { return !d.target; });
    // OnDestroy may destroy more; keep going until nothing is left (bounded against loops).
    for (int pass = 0; pass < 16 && !w.pendingDestroy.empty(); ++pass) {
        // Objects queued by OnDestroy go into the emptied list and form the next pass. What
        // remains after sixteen passes stays queued for the next call.
        auto batch = std::move(w.pendingDestroy);
        w.pendingDestroy.clear();
        for (auto& h : batch)
            if (Object* o = h.Get()) Object::DestroyImmediate(o);
    }
}

}  // namespace engine::detail

namespace engine::detail {
double ScaledNow() { return Time::timeAsDouble(); }
double RealNow() { return Time::unscaledTimeAsDouble(); }
}  // namespace engine::detail
