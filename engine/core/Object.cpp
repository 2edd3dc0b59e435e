/*
 * Gives each object a registry slot when it is constructed and releases the slot when it is
 * destroyed, so that ResolveHandle can check an index and generation pair before handing out a
 * pointer. Destroy only queues its target in the world's delayed or pending list, while
 * DestroyImmediate takes it apart before returning. DontDestroyOnLoad moves the whole hierarchy
 * above the given object into the world's kept scene.
 */
#include "engine/core/Object.hpp"

#include <vector>

#include "engine/core/Assert.hpp"
#include "engine/core/GameObject.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Time.hpp"
#include "engine/core/internal/World.hpp"

namespace engine {
namespace {

struct Slot {
    Object* object = nullptr;
    std::uint32_t generation = 1;
};

struct Registry {
    std::vector<Slot> slots = std::vector<Slot>(1);  // slot 0 is never handed out
    std::vector<std::uint32_t> freeList;
    int nextInstanceId = 1;
};

// Built on the first call, so an object constructed during static initialisation finds it ready,
// and it outlives static objects whose constructors called it.
Registry& GetRegistry() {
    static Registry registry;
    return registry;
}

}  // namespace

Object::Object() {
    auto& r = GetRegistry();
    if (!r.freeList.empty()) {
        slotIndex = r.freeList.back();
        r.freeList.pop_back();
    } else {
        // The vector starts with one element, so the first object gets index 1.
        slotIndex = static_cast<std::uint32_t>(r.slots.size());
        r.slots.emplace_back();
    }
    r.slots[slotIndex].object = this;
    slotGeneration = r.slots[slotIndex].generation;
    // Unlike slots, instance ids are not recycled: an object that takes over a freed slot still
    // gets a new id.
    instanceId = r.nextInstanceId++;
}

Object::~Object() {
    auto& r = GetRegistry();
    Slot& s = r.slots[slotIndex];
    ENGINE_ASSERT(s.object == this && s.generation == slotGeneration,
                  "an object's handle slot belongs to another");
    // If slot 5 was at generation 3 it moves to 4, and a handle holding (5, 3) no longer matches.
    // The count skips 0 when it wraps, so no slot ever carries generation 0.
    s.object = nullptr;
    // A new generation makes every outstanding handle to this slot read as null.
    if (++s.generation == 0) s.generation = 1;
    r.freeList.push_back(slotIndex);
}

Object* detail::ResolveHandle(std::uint32_t index, std::uint32_t generation) {
    auto& r = GetRegistry();
    if (index >= r.slots.size()) return nullptr;
    const Slot& s = r.slots[index];
    // A matching generation is not enough for a live target: a freed slot waiting for reuse holds
    // a null object, and so does slot 0.
    return s.generation == generation ? s.object : nullptr;
}

void Object::Destroy(Object* obj, float delay) {
    if (!obj) return;
    auto& w = detail::GetWorld();
    // Tested before the delay, so a Transform is refused at the call and not when the time runs
    // out.
    if (dynamic_cast<Transform*>(obj)) {
        Log::Error("Can't destroy Transform component of '" + obj->name() +
                   "'. Destroy its game object instead.");
        return;
    }
    if (delay > 0.0f) {
        // Held as a handle because the object may be destroyed by other means before its time
        // comes.
        w.delayedDestroy.push_back({Handle<Object>(obj), Time::timeAsDouble() + delay});
        return;
    }
    if (auto* go = dynamic_cast<GameObject*>(obj)) {
        // The mark makes a repeated request for the same game object a no-op, so it enters the
        // pending list once.
        if (go->isPendingDestroy()) return;
        GameObjectAccess::MarkPendingDestroy(go);
    }
    w.pendingDestroy.emplace_back(obj);
}

void Object::DestroyImmediate(Object* obj) {
    if (!obj) return;
    if (auto* go = dynamic_cast<GameObject*>(obj)) {
        GameObjectAccess::DestroyNow(go);
        return;
    }
    if (dynamic_cast<Transform*>(obj)) {
        Log::Error("Can't destroy Transform component of '" + obj->name() +
                   "'. Destroy its game object instead.");
        return;
    }
    if (auto* c = dynamic_cast<Component*>(obj)) {
        GameObject* owner = c->gameObject();
        auto& list = GameObjectAccess::MutableComponents(owner);
        if (auto* b = dynamic_cast<Behaviour*>(c)) {
            // Both steps run while the component is still in its owner's list and fully alive; the
            // list gives it up only below.
            BehaviourAccess::Deactivate(*b);
            BehaviourAccess::NotifyDestroy(*b);
        }
        for (auto it = list.begin(); it != list.end(); ++it) {
            if (it->get() == c) {
                // Move out before erasing so that a destructor looking at the list sees it without c.
                std::unique_ptr<Component> dead = std::move(*it);
                list.erase(it);
                dead.reset();
                // The erase invalidated the iterator, so the loop must stop here.
                break;
            }
        }
    }
}

void Object::DontDestroyOnLoad(Object* obj) {
    if (!obj) return;
    GameObject* go = dynamic_cast<GameObject*>(obj);
    if (!go) {
        if (auto* c = dynamic_cast<Component*>(obj)) go = c->gameObject();
    }
    if (!go) return;
    auto& w = detail::GetWorld();
    Transform* root = go->transform()->root();
    GameObject* rootObject = root->gameObject();
    // A root already in the kept scene stays put, which makes repeated calls harmless; prototypes
    // are left where they are.
    if (rootObject->scene() == w.keptScene.get() || rootObject->isPrototype()) return;
    detail::RemoveRoot(rootObject);
    detail::AddRoot(w.keptScene.get(), rootObject);
}

}  // namespace engine
