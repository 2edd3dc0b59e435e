#pragma once
// The ordered record of every call the simulated services receive and every answer they deliver, for
// tests to read. Each entry is also copied to the log at info level. Callers never put a receipt, a
// secret or an e-mail address in the arguments.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

struct ServiceCall {
    std::string service;  // "Publisher", "GameServices", "Store", "RemoteSettings", "Analytics", "UrlOpener"
    std::string call;
    std::vector<std::string> arguments;
    int frame = 0;
};

class ServiceJournal {
public:
    // Oldest entries go first beyond this, so a long session cannot grow it without bound.
    static constexpr std::size_t CAPACITY = 10'000;

    // `logArguments` false keeps the arguments out of the log copy (they stay in the journal).
    static void Record(std::string_view service, std::string_view call,
                       std::vector<std::string> arguments = {}, bool logArguments = true);

    static const std::vector<ServiceCall>& Entries();
    static std::vector<ServiceCall> Entries(std::string_view service);
    static std::vector<ServiceCall> Calls(std::string_view service, std::string_view call);
    static int Count(std::string_view service, std::string_view call);
    // The latest entry of that call, if any.
    static std::optional<ServiceCall> Last(std::string_view service, std::string_view call);

    static void Clear();
};

}  // namespace engine
