#pragma once
// The ordered record of every call the simulated services receive and every answer they deliver, for
// tests to read. Each entry is also copied to the log at info level, masked: e-mail addresses read
// "j***@example.com", credential-like values (of names with token, key, password, secret or auth in
// them, as "name=value", "name: value", JSON members or a name argument followed by its value) read
// "***", and URLs keep only their scheme and host. The journal itself keeps the arguments as given.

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
    // The arguments as the log copy shows them.
    static std::vector<std::string> MaskForLog(const std::vector<std::string>& arguments);

    static const std::vector<ServiceCall>& Entries();
    static std::vector<ServiceCall> Entries(std::string_view service);
    static std::vector<ServiceCall> Calls(std::string_view service, std::string_view call);
    static int Count(std::string_view service, std::string_view call);
    // The latest entry of that call, if any.
    static std::optional<ServiceCall> Last(std::string_view service, std::string_view call);

    static void Clear();
};

}  // namespace engine
