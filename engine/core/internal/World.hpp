#pragma once
// Engine-internal state of the object world: scenes, the frame loop's behaviour list,
// pending destroys, named timers and routines. Game code never includes this.

#include <coroutine>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Behaviour.hpp"
#include "engine/core/GameObject.hpp"
#include "engine/core/Handle.hpp"
#include "engine/core/Routine.hpp"
#include "engine/core/Scene.hpp"

namespace engine::detail {

struct TimerEntry {
    Handle<Behaviour> owner;
    std::string method;
    double due = 0.0;
    float period = 0.0f;
    bool repeating = false;
    std::uint64_t sequence = 0;
    bool cancelled = false;
};

struct RoutineState {
    Handle<Behaviour> owner;
    std::string name;
    RoutineId id;
    std::vector<Routine::Handle> stack;  // innermost last
    int suspendFrame = 0;
    bool running = false;
    bool stopRequested = false;
    bool finished = false;
};

struct World {
    std::unique_ptr<Scene> activeScene;
    std::unique_ptr<Scene> keptScene;       // "DontDestroyOnLoad"
    std::unique_ptr<Scene> prototypeScene;  // template prototypes

    std::vector<Behaviour*> behaviours;  // in registration order; null where removed
    std::size_t removedBehaviours = 0;
    std::vector<Handle<Behaviour>> pendingStarts;

    std::vector<Handle<Object>> pendingDestroy;
    struct DelayedDestroy {
        Handle<Object> target;
        double due;
    };
    std::vector<DelayedDestroy> delayedDestroy;

    std::vector<TimerEntry> timers;
    std::uint64_t timerSequence = 0;

    std::vector<std::unique_ptr<RoutineState>> routines;
    std::uint64_t routineSequence = 0;

    int callbackDepth = 0;
    // Set when shutdown gives up on callbacks: objects then go without OnDisable / OnDestroy.
    bool quiet = false;
};

World& GetWorld();
void ResetWorld();
// Whether shutdown stopped delivering callbacks (false when there is no world).
bool WorldIsQuiet();

// Scene roots.
void AddRoot(Scene* scene, GameObject* go);
void RemoveRoot(GameObject* go);

// Frame loop pieces, in the order Engine::Tick calls them.
void RunPendingStarts();
void RunFixedUpdates();
void RunUpdates();
void RunTimers();
void RunRoutines();
void RunLateUpdates();
void RunEndOfFrameRoutines();
void RunDeferredDestroys();
void CompactBehaviourList();

// Runs `fn` inside the error boundary: an exception is logged with the object's name and
// ends only this callback.
template <class F>
void Guarded(const Object* context, std::string_view what, F&& fn);
void ReportCallbackError(const Object* context, std::string_view what, const char* message);

template <class F>
void Guarded(const Object* context, std::string_view what, F&& fn) {
    try {
        fn();
    } catch (const std::exception& e) {
        ReportCallbackError(context, what, e.what());
    } catch (...) {
        ReportCallbackError(context, what, "unknown exception");
    }
}

}  // namespace engine::detail

namespace engine {

// Lifecycle operations on built trees (templates, scenes, clones). Engine-internal.
struct GameObjectAccess {
    static GameObject* CreateDetached(std::string name, bool rect);  // not live, no scene
    static void SetPrototype(GameObject* go, bool value);
    static bool IsLive(const GameObject* go) { return go->live; }
    // Makes a built tree live: registers its behaviours and runs Awake / OnEnable where active.
    static void MakeLive(GameObject* root);
    static void SetActiveSilently(GameObject* go, bool value) { go->selfActive = value; }
    static void SetHierarchyActive(GameObject* go, bool value) { go->hierarchyActive = value; }
    static void DestroyNow(GameObject* go);
    // Recomputes active-in-hierarchy from the parent, with callbacks on a live object.
    static void RefreshActiveFromParent(GameObject* go);
    static void SetScene(GameObject* go, Scene* s) { go->owningScene = s; }
    static void MarkPendingDestroy(GameObject* go) { go->pendingDestroy = true; }
    static std::vector<std::unique_ptr<Component>>& MutableComponents(GameObject* go) {
        return go->components;
    }
};

struct BehaviourAccess {
    static void Awake(Behaviour& b);
    static void OnEnable(Behaviour& b);
    static void OnDisable(Behaviour& b);
    static void Start(Behaviour& b);
    static void CallUpdate(Behaviour& b);
    static void CallFixedUpdate(Behaviour& b);
    static void CallLateUpdate(Behaviour& b);
    static void CallOnDestroy(Behaviour& b);
    static void TriggerEnter(Behaviour& b, Collider2D* other);
    static void TriggerExit(Behaviour& b, Collider2D* other);
    static void SetEnabledSilently(Behaviour& b, bool value) { b.isEnabled = value; }
    static bool IsAwoken(const Behaviour& b) { return b.awoken; }
    static bool HasStarted(const Behaviour& b) { return b.started; }
    static bool IsEnableDelivered(const Behaviour& b) { return b.enableDelivered; }
    static bool IsLive(const Behaviour& b) { return b.live; }
    static void Register(Behaviour& b);
    static void SetListIndex(Behaviour& b, std::size_t index) { b.listIndex = index; }
    static std::size_t ListIndex(const Behaviour& b) { return b.listIndex; }
    static void ClearPendingStart(Behaviour& b) { b.pendingStart = false; }
    static void Unregister(Behaviour& b);
    // Activation walk helpers.
    static void Activate(Behaviour& b);    // Awake if needed, then OnEnable if enabled
    static void Deactivate(Behaviour& b);  // OnDisable if delivered, routines stopped
    static void NotifyDestroy(Behaviour& b);
};

struct SceneAccess {
    static std::vector<GameObject*>& Roots(Scene& s) { return s.roots; }
};

}  // namespace engine

namespace engine {

struct TimeAccess {
    // Every clock back to zero, the time scale to 1 and the fixed step to its default.
    static void Reset();
    static void SetFixedDeltaTime(float seconds);
    static void MarkLevelLoaded();
};

}  // namespace engine
