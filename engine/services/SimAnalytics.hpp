#pragma once
// Analytics, simulated. Events that pass the limits (a name of 1 to 100 characters, at most 10
// parameters) get the configured result: a fixed one, or a failure on every Nth such call. Events
// answered Ok are kept in memory and appended to a JSON-lines file in the data directory.

#include <string>
#include <vector>

#include "engine/data/Json.hpp"
#include "engine/services/Analytics.hpp"

namespace engine {

struct SimAnalyticsSettings {
    AnalyticsResult result = AnalyticsResult::OK;
    // Above 0: every Nth event that passes the limits answers failResult instead.
    int failEvery = 0;
    AnalyticsResult failResult = AnalyticsResult::TOO_MANY_REQUESTS;
    std::string eventsFile = "analytics.jsonl";

    static SimAnalyticsSettings FromJson(const Json& config);
};

struct AnalyticsEvent {
    std::string name;
    AnalyticsParameters parameters;
    int frame = 0;
};

class SimAnalytics final : public IAnalytics {
public:
    static constexpr const char* SERVICE = "Analytics";

    SimAnalytics();

    AnalyticsResult CustomEvent(std::string_view name, const AnalyticsParameters& parameters = {}) override;

    // The events answered Ok, oldest first.
    const std::vector<AnalyticsEvent>& events() const { return sent; }

    // Tests may change the settings.
    SimAnalyticsSettings& settings() { return config; }
    // Reads the configuration again and forgets the events and the call count.
    void Reset();

private:
    SimAnalyticsSettings config;
    std::vector<AnalyticsEvent> sent;
    int validCalls = 0;
};

}  // namespace engine
