#pragma once
// The engine system that owns the 2D physics world. Each fixed step, right after every
// behaviour's FixedUpdate, it brings the world up to date with the transforms, steps it by
// the fixed delta, writes body positions and rotations back to the transforms and then
// delivers the trigger contacts of that step.

#include <memory>

#include "engine/core/Engine.hpp"

namespace engine {

namespace detail {
class PhysicsWorld;
}

class PhysicsSystem final : public EngineSystem {
public:
    explicit PhysicsSystem(const EngineOptions& options);
    ~PhysicsSystem() override;
    PhysicsSystem(const PhysicsSystem&) = delete;
    PhysicsSystem& operator=(const PhysicsSystem&) = delete;

    void FixedStep() override;

    // The running world, or null while the engine is not running.
    static detail::PhysicsWorld* World() { return current; }

    // Bodies in the world (rigidbodies, and one per static collider), for tests and diagnostics.
    int bodyCount() const;

private:
    std::unique_ptr<detail::PhysicsWorld> world;
    static inline detail::PhysicsWorld* current = nullptr;
};

}  // namespace engine
