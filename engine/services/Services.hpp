#pragma once
// Where the game finds its platform services. On this build each is a local simulation, created when
// the engine starts and dropped when it shuts down; every accessor is null while the engine is not
// running, so callers test before use.

#include "engine/services/Analytics.hpp"
#include "engine/services/GameServices.hpp"
#include "engine/services/PublisherPlatform.hpp"
#include "engine/services/RemoteSettings.hpp"
#include "engine/services/Store.hpp"

namespace engine {

class SimPublisher;
class SimGameServices;
class SimStore;
class SimRemoteSettings;
class SimAnalytics;

class Services {
public:
    // The publisher's native SDK, one interface per facade manager.
    static IAdPlatform* Ads();
    static ICorePlatform* Core();
    static IPayPlatform* Pay();
    static ITjPlatform* Statistics();
    static IToolPlatform* Tool();

    static IGameServices* GameServices();
    static IStore* Store();
    static IRemoteSettings* RemoteSettings();
    static IAnalytics* Analytics();

    // The simulations behind them: test hooks, and the advert card for the UI layer.
    static SimPublisher* SimulatedPublisher();
    static SimGameServices* SimulatedGameServices();
    static SimStore* SimulatedStore();
    static SimRemoteSettings* SimulatedRemoteSettings();
    static SimAnalytics* SimulatedAnalytics();

    // Drops every pending answer, clears the journal and resets each simulation from its settings
    // files (re-read now). What the game registered (receivers, handlers, listeners) stays.
    static void ResetForTests();
};

}  // namespace engine
