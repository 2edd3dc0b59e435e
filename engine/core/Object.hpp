#pragma once
// Base of everything that lives in a scene (game objects and their components).
// Each object owns a slot in a registry so that Handle<T> can tell a live target
// from a destroyed one without ever touching freed memory.

#include <cstdint>
#include <stdexcept>
#include <string>

namespace engine {

class GameObject;
class Transform;

// Thrown when code dereferences a handle whose target was destroyed.
class MissingReference : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class Object {
public:
    Object();
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    int GetInstanceID() const { return instanceId; }
    virtual const std::string& name() const = 0;

    // Destroys at the end of the frame (or after `delay` seconds of scaled time). A destroyed
    // game object takes its children and components with it.
    static void Destroy(Object* obj, float delay = 0.0f);
    // Destroys at once. Never call it on an object whose callback is running.
    static void DestroyImmediate(Object* obj);
    // Moves the object's root out of the scene so that scene loads keep it.
    static void DontDestroyOnLoad(Object* obj);

    // Registry slot used by Handle<T>; index 0 is never used so that 0 means null.
    std::uint32_t handleIndex() const { return slotIndex; }
    std::uint32_t handleGeneration() const { return slotGeneration; }

private:
    std::uint32_t slotIndex = 0;
    std::uint32_t slotGeneration = 0;
    int instanceId = 0;
};

namespace detail {

// Looks up a live object by slot; null when the slot was freed or reused.
Object* ResolveHandle(std::uint32_t index, std::uint32_t generation);

}  // namespace detail
}  // namespace engine
