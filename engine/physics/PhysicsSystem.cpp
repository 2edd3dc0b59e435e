/*
 * Owns the physics world for the life of the system and publishes it through current. A fixed step
 * simulates first and then dispatches triggers, so callbacks run after the new poses are written.
 */
#include "engine/physics/internal/PhysicsSystem.hpp"

#include "engine/core/Time.hpp"
#include "engine/physics/Physics2D.hpp"
#include "engine/physics/internal/PhysicsWorld.hpp"

namespace engine {

ENGINE_REGISTER_SYSTEM(PhysicsSystem, PHYSICS);
ENGINE_STATIC_RESET("engine.physics", &Physics2D::ResetToDefaults);

PhysicsSystem::PhysicsSystem(const EngineOptions& /*options*/) {
    // Every engine start begins with the default settings.
    Physics2D::ResetToDefaults();
    world = std::make_unique<detail::PhysicsWorld>();
    current = world.get();
}

PhysicsSystem::~PhysicsSystem() {
    // Cleared before the world is destroyed, and left alone if it points at another world.
    if (current == world.get()) current = nullptr;
    world.reset();
}

void PhysicsSystem::FixedStep() {
    world->Step(Time::fixedDeltaTime());
    world->DispatchTriggers();
}

int PhysicsSystem::bodyCount() const { return world->bodyCount(); }

}  // namespace engine
