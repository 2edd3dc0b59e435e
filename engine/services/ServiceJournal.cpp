#include "engine/services/ServiceJournal.hpp"

#include "engine/core/Log.hpp"
#include "engine/core/Time.hpp"

namespace engine {
namespace {

std::vector<ServiceCall>& Journal() {
    static std::vector<ServiceCall> entries;
    return entries;
}

}  // namespace

void ServiceJournal::Record(std::string_view service, std::string_view call,
                            std::vector<std::string> arguments, bool logArguments) {
    std::string line = "Services: " + std::string(service) + "." + std::string(call);
    if (logArguments && !arguments.empty()) {
        line += "(";
        for (std::size_t i = 0; i < arguments.size(); ++i) {
            if (i > 0) line += ", ";
            line += arguments[i];
        }
        line += ")";
    }
    Log::Info(line);

    auto& entries = Journal();
    if (entries.size() >= CAPACITY) entries.erase(entries.begin(), entries.begin() + CAPACITY / 10);
    entries.push_back({std::string(service), std::string(call), std::move(arguments), Time::frameCount()});
}

const std::vector<ServiceCall>& ServiceJournal::Entries() { return Journal(); }

std::vector<ServiceCall> ServiceJournal::Entries(std::string_view service) {
    std::vector<ServiceCall> out;
    for (const ServiceCall& c : Journal())
        if (c.service == service) out.push_back(c);
    return out;
}

std::vector<ServiceCall> ServiceJournal::Calls(std::string_view service, std::string_view call) {
    std::vector<ServiceCall> out;
    for (const ServiceCall& c : Journal())
        if (c.service == service && c.call == call) out.push_back(c);
    return out;
}

int ServiceJournal::Count(std::string_view service, std::string_view call) {
    int n = 0;
    for (const ServiceCall& c : Journal())
        if (c.service == service && c.call == call) ++n;
    return n;
}

std::optional<ServiceCall> ServiceJournal::Last(std::string_view service, std::string_view call) {
    const auto& entries = Journal();
    for (auto it = entries.rbegin(); it != entries.rend(); ++it)
        if (it->service == service && it->call == call) return *it;
    return std::nullopt;
}

void ServiceJournal::Clear() { Journal().clear(); }

}  // namespace engine
