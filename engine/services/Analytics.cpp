/*
 * Turns an analytics result code into a fixed text; the pointers refer to string literals, so
 * callers may keep them and must not free them.
 */
#include "engine/services/Analytics.hpp"

namespace engine {

const char* AnalyticsResultName(AnalyticsResult result) {
    // Without a default case, a compiler that checks enum switches can report an enumerator added
    // without a name.
    switch (result) {
        case AnalyticsResult::OK:
            return "Ok";
        case AnalyticsResult::NOT_INITIALIZED:
            return "NotInitialized";
        case AnalyticsResult::DISABLED:
            return "Disabled";
        case AnalyticsResult::INVALID_DATA:
            return "InvalidData";
        case AnalyticsResult::TOO_MANY_REQUESTS:
            return "TooManyRequests";
        case AnalyticsResult::SIZE_LIMIT_REACHED:
            return "SizeLimitReached";
        case AnalyticsResult::UNSUPPORTED_PLATFORM:
            return "UnsupportedPlatform";
    }
    return "Ok";
}

}  // namespace engine
