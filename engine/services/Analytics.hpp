#pragma once
// Custom analytics events: a name with parameters (text keys, whole-number or text values). The
// answer comes back at once; a failed send is the caller's to log.

#include <map>
#include <string>
#include <string_view>
#include <variant>

namespace engine {

enum class AnalyticsResult {
    OK,
    NOT_INITIALIZED,
    DISABLED,
    INVALID_DATA,
    TOO_MANY_REQUESTS,
    SIZE_LIMIT_REACHED,
    UNSUPPORTED_PLATFORM,
};

// "Ok", "NotInitialized", "Disabled", "InvalidData", "TooManyRequests", "SizeLimitReached",
// "UnsupportedPlatform".
const char* AnalyticsResultName(AnalyticsResult result);

using AnalyticsValue = std::variant<int, std::string>;
using AnalyticsParameters = std::map<std::string, AnalyticsValue>;

class IAnalytics {
public:
    // Limits of one event.
    static constexpr std::size_t MAX_NAME_LENGTH = 100;  // characters
    static constexpr std::size_t MAX_PARAMETERS = 10;

    virtual ~IAnalytics() = default;
    virtual AnalyticsResult CustomEvent(std::string_view name,
                                        const AnalyticsParameters& parameters = {}) = 0;
};

}  // namespace engine
