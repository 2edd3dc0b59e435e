#pragma once
// Weak, generation-checked reference to an engine object. Converts to false once
// its target is destroyed; dereferencing a dead handle throws MissingReference.

#include <cstddef>
#include <string>
#include <type_traits>

#include "engine/core/Object.hpp"

namespace engine {

template <class T>
class Handle {
public:
    Handle() = default;
    Handle(std::nullptr_t) {}  // NOLINT: handles compare and assign like pointers
    Handle(T* target) {        // NOLINT
        if (target) {
            const Object* o = target;
            index = o->handleIndex();
            generation = o->handleGeneration();
        }
    }
    template <class U>
    requires std::is_convertible_v<U*, T*> Handle(const Handle<U>& other) : Handle(other.Get()) {}  // NOLINT

    // The target, or null when it was destroyed.
    T* Get() const {
        if (index == 0) return nullptr;
        Object* o = detail::ResolveHandle(index, generation);
        return o ? static_cast<T*>(o) : nullptr;
    }

    T* operator->() const { return Checked(); }
    T& operator*() const { return *Checked(); }
    explicit operator bool() const { return Get() != nullptr; }

    void Reset() { index = generation = 0; }

    template <class U>
    bool operator==(const Handle<U>& other) const {
        return Get() == other.Get();
    }
    bool operator==(std::nullptr_t) const { return Get() == nullptr; }
    bool operator==(const T* other) const { return Get() == other; }

private:
    T* Checked() const {
        T* p = Get();
        if (!p)
            throw MissingReference(index == 0 ? "The reference has not been set"
                                              : "The referenced object has been destroyed");
        return p;
    }

    std::uint32_t index = 0;
    std::uint32_t generation = 0;
};

}  // namespace engine
