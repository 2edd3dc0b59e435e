#pragma once
// The one way the game sends an analytics event: a name with optional parameters. Callers also pass a
// game-services event identifier where they have one; it is not sent. A call without a name (only an
// identifier) sends nothing. A failed send is logged and never retried. Parameters carry no personal
// data: callers send counts, item and skin names only.

#include <optional>
#include <string>
#include <string_view>

#include "engine/services/Analytics.hpp"

class VornhalAnalytics {
public:
    using EventData = engine::AnalyticsParameters;  // text keys, whole-number or text values

    static void ReportEvent(const std::optional<std::string>& customEventName);
    static void ReportEvent(const std::optional<std::string>& customEventName,
                            std::string_view googleEventName);
    // Sends {"increment": increment}.
    static void ReportEvent(const std::optional<std::string>& customEventName,
                            std::string_view googleEventName, int increment);
    static void ReportEvent(const std::optional<std::string>& customEventName, const EventData& eventData,
                            std::string_view googleEventName);

    // A store purchase's revenue report. The analytics service takes no transactions, so this sends
    // nothing; the transaction id is never passed on.
    static void ReportTransaction(std::string_view customEventName, std::string_view transactionId,
                                  double value, std::string_view currency);
};
