/*
 * Owns the five simulated services and hands them out through static accessors. While a
 * ServicesSystem exists, Current() points at its Simulations and the accessors reach through that
 * pointer; otherwise they return null. Each EarlyUpdate delivers the due answers and then polls
 * the remote settings. Pending answers can point into the simulations, so the queue is emptied
 * before those are reset or destroyed.
 */
#include "engine/services/Services.hpp"

#include <memory>

#include "engine/core/Engine.hpp"
#include "engine/services/ServiceJournal.hpp"
#include "engine/services/ServiceQueue.hpp"
#include "engine/services/SimAnalytics.hpp"
#include "engine/services/SimGameServices.hpp"
#include "engine/services/SimPublisher.hpp"
#include "engine/services/SimRemoteSettings.hpp"
#include "engine/services/SimStore.hpp"

namespace engine {
namespace {

struct Simulations {
    std::unique_ptr<SimPublisher> publisher;
    std::unique_ptr<SimGameServices> gameServices;
    std::unique_ptr<SimStore> store;
    std::unique_ptr<SimRemoteSettings> remoteSettings;
    std::unique_ptr<SimAnalytics> analytics;
};

Simulations*& Current() {
    static Simulations* current = nullptr;
    return current;
}

// Owns the simulations for the engine's lifetime and empties the service queue once a frame.
class ServicesSystem : public EngineSystem {
public:
    explicit ServicesSystem(const EngineOptions&) {
        ServiceQueue::Clear();
        ServiceJournal::Clear();
        sims.publisher = std::make_unique<SimPublisher>();
        sims.gameServices = std::make_unique<SimGameServices>();
        sims.store = std::make_unique<SimStore>();
        sims.remoteSettings = std::make_unique<SimRemoteSettings>();
        sims.analytics = std::make_unique<SimAnalytics>();
        // Set after all five are built, so an accessor called from a simulation's constructor
        // would return null.
        Current() = &sims;
    }

    ~ServicesSystem() override {
        // Pending answers point into the simulations.
        ServiceQueue::Clear();
        // The sims member is destroyed after this body ends. Dropping the pointer first makes the
        // accessors return null instead of a pointer to a destroyed simulation.
        Current() = nullptr;
    }

    void EarlyUpdate() override {
        ServiceQueue::DeliverDue();
        sims.remoteSettings->Poll();
    }

private:
    Simulations sims;
};

ENGINE_REGISTER_SYSTEM(ServicesSystem, SERVICES);
ENGINE_STATIC_RESET("engine.services", &Services::ResetForTests);

// The member pointer picks the simulation, so one null check serves all the accessors.
template <class T>
T* Get(std::unique_ptr<T> Simulations::*member) {
    Simulations* s = Current();
    return s ? (s->*member).get() : nullptr;
}

}  // namespace

// This and the next four return the same SimPublisher, each converted to a different interface. A
// null pointer stays null through the conversion.
IAdPlatform* Services::Ads() { return Get(&Simulations::publisher); }
ICorePlatform* Services::Core() { return Get(&Simulations::publisher); }
IPayPlatform* Services::Pay() { return Get(&Simulations::publisher); }
ITjPlatform* Services::Statistics() { return Get(&Simulations::publisher); }
IToolPlatform* Services::Tool() { return Get(&Simulations::publisher); }
IGameServices* Services::GameServices() { return Get(&Simulations::gameServices); }
IStore* Services::Store() { return Get(&Simulations::store); }
IRemoteSettings* Services::RemoteSettings() { return Get(&Simulations::remoteSettings); }
IAnalytics* Services::Analytics() { return Get(&Simulations::analytics); }

SimPublisher* Services::SimulatedPublisher() { return Get(&Simulations::publisher); }
SimGameServices* Services::SimulatedGameServices() { return Get(&Simulations::gameServices); }
SimStore* Services::SimulatedStore() { return Get(&Simulations::store); }
SimRemoteSettings* Services::SimulatedRemoteSettings() { return Get(&Simulations::remoteSettings); }
SimAnalytics* Services::SimulatedAnalytics() { return Get(&Simulations::analytics); }

void Services::ResetForTests() {
    // Must come before the resets: a sign-in answer left pending would later set the authenticated
    // flag that the game services' Reset has just cleared.
    ServiceQueue::Clear();
    Simulations* s = Current();
    // With no engine running there is nothing to reset, but the queue and the journal are still
    // cleared.
    if (s) {
        s->publisher->Reset();
        s->gameServices->Reset();
        s->store->Reset();
        s->remoteSettings->Reset();
        s->analytics->Reset();
    }
    // Last, so the reset's own entries do not linger.
    ServiceJournal::Clear();
}

}  // namespace engine
