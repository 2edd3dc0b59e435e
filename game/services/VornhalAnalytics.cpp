#include "game/services/VornhalAnalytics.hpp"

#include "engine/core/Log.hpp"
#include "engine/services/Services.hpp"

void VornhalAnalytics::ReportEvent(const std::optional<std::string>& customEventName) {
    ReportEvent(customEventName, EventData{}, "");
}

void VornhalAnalytics::ReportEvent(const std::optional<std::string>& customEventName,
                                   std::string_view googleEventName) {
    ReportEvent(customEventName, EventData{}, googleEventName);
}

void VornhalAnalytics::ReportEvent(const std::optional<std::string>& customEventName,
                                   std::string_view googleEventName, int increment) {
    ReportEvent(customEventName, EventData{{"increment", increment}}, googleEventName);
}

void VornhalAnalytics::ReportEvent(const std::optional<std::string>& customEventName,
                                   const EventData& eventData, std::string_view /*googleEventName*/) {
    // The game-services identifier would only be forwarded while signed in to game services through
    // their own manager, which never holds: it is not sent.
    if (!customEventName) return;
    engine::IAnalytics* analytics = engine::Services::Analytics();
    if (!analytics) return;  // no engine running (tools, some tests)
    engine::AnalyticsResult result = analytics->CustomEvent(*customEventName, eventData);
    if (result != engine::AnalyticsResult::OK)
        engine::Log::Warning("Analytics fail: " + *customEventName + " - " +
                             engine::AnalyticsResultName(result));
}

void VornhalAnalytics::ReportTransaction(std::string_view /*customEventName*/,
                                         std::string_view /*transactionId*/, double /*value*/,
                                         std::string_view /*currency*/) {}
