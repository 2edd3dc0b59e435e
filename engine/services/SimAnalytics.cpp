/*
 * Answers analytics events with a configured result and keeps those answered OK, both in memory
 * and in a file. CustomEvent checks the limits, picks the result and journals the call whatever
 * the outcome, then stops there unless the result is OK. The settings come from ServiceConfig
 * through FromJson, where an unknown result name gives a warning and leaves the default in place.
 */
#include "engine/services/SimAnalytics.hpp"

#include <nlohmann/json.hpp>

#include <optional>

#include "engine/core/Time.hpp"
#include "engine/services/ServiceConfig.hpp"
#include "engine/services/ServiceJournal.hpp"

namespace engine {
namespace {

// Compares against AnalyticsResultName, so the spelling must match exactly, capitals included. A
// result added to the enum has to join this list too, or the settings cannot name it.
std::optional<AnalyticsResult> ParseResult(std::string_view name) {
    for (AnalyticsResult r :
         {AnalyticsResult::OK, AnalyticsResult::NOT_INITIALIZED, AnalyticsResult::DISABLED,
          AnalyticsResult::INVALID_DATA, AnalyticsResult::TOO_MANY_REQUESTS,
          AnalyticsResult::SIZE_LIMIT_REACHED, AnalyticsResult::UNSUPPORTED_PLATFORM})
        if (name == AnalyticsResultName(r)) return r;
    return std::nullopt;
}

AnalyticsResult ReadResult(const ServiceConfigReader& r, std::string_view key, AnalyticsResult defaultValue) {
    if (!r.Has(key)) return defaultValue;
    std::string name = r.String(key, AnalyticsResultName(defaultValue));
    if (auto result = ParseResult(name)) return *result;
    r.Warn(key,
           "is not a result name (Ok, NotInitialized, Disabled, InvalidData, TooManyRequests, "
           "SizeLimitReached, UnsupportedPlatform); using " +
               std::string(AnalyticsResultName(defaultValue)));
    return defaultValue;
}

// Characters, not bytes: UTF-8 continuation bytes do not start one.
std::size_t CharacterCount(std::string_view text) {
    // For example, "é" is the bytes C3 A9. C3 & C0 gives C0 and is counted, A9 & C0 gives 80 and
    // is not, so the length is 1.
    std::size_t n = 0;
    for (unsigned char c : text)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}

Json ParametersJson(const AnalyticsParameters& parameters) {
    Json out = Json::object();
    for (const auto& [key, value] : parameters) {
        if (auto* i = std::get_if<int>(&value))
            out[key] = *i;
        else
            out[key] = std::get<std::string>(value);
    }
    return out;
}

}  // namespace

SimAnalyticsSettings SimAnalyticsSettings::FromJson(const Json& json) {
    SimAnalyticsSettings s;
    ServiceConfigReader r(json, "Analytics settings");
    s.result = ReadResult(r, "result", s.result);
    s.failEvery = r.Int("failEvery", s.failEvery, 0, 1'000'000);
    s.failResult = ReadResult(r, "failResult", s.failResult);
    s.eventsFile = r.FileName("eventsFile", s.eventsFile);
    return s;
}

SimAnalytics::SimAnalytics() { Reset(); }

void SimAnalytics::Reset() {
    // Also discards changes that tests made through settings().
    config = SimAnalyticsSettings::FromJson(ServiceConfig::Load(SERVICE));
    sent.clear();
    validCalls = 0;
}

AnalyticsResult SimAnalytics::CustomEvent(std::string_view name, const AnalyticsParameters& parameters) {
    Json params = ParametersJson(parameters);
    std::string paramText = json::Dump(params);

    AnalyticsResult result;
    std::size_t length = CharacterCount(name);
    if (length < 1 || length > MAX_NAME_LENGTH || parameters.size() > MAX_PARAMETERS) {
        result = AnalyticsResult::INVALID_DATA;
    } else {
        // Events outside the limits do not advance this count. With failEvery at 3, valid calls 1
        // and 2 get result, call 3 gets failResult, and so does call 6. The test for failEvery
        // above 0 also keeps the modulo from dividing by zero.
        ++validCalls;
        result =
            config.failEvery > 0 && validCalls % config.failEvery == 0 ? config.failResult : config.result;
    }
    ServiceJournal::Record(SERVICE, "CustomEvent",
                           {std::string(name), paramText, AnalyticsResultName(result)});
    if (result != AnalyticsResult::OK) return result;

    sent.push_back({std::string(name), parameters, Time::frameCount()});
    Json line = Json::object();
    line["frame"] = Time::frameCount();
    line["time"] = Time::unscaledTimeAsDouble();
    line["name"] = name;
    // The journal used the text dumped earlier, so nothing reads params after this move.
    line["parameters"] = std::move(params);
    ServiceConfig::AppendJsonLine(config.eventsFile, line);
    return result;
}

}  // namespace engine
