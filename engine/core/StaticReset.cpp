/*
 * Keeps one process-wide list of reset functions sorted by name and runs it from front to back.
 * Registration inserts each entry at its sorted place, so listing and running need no sort of
 * their own.
 */
#include "engine/core/StaticReset.hpp"

#include <algorithm>
#include <exception>

#include "engine/core/Assert.hpp"
#include "engine/core/Log.hpp"

namespace engine {
namespace {

struct Entry {
    std::string name;
    StaticResetFn reset;
};

// Built on first use: registrations run during static initialisation, in any order.
std::vector<Entry>& Entries() {
    static std::vector<Entry> entries;
    return entries;
}

}  // namespace

void RegisterStaticReset(std::string_view name, StaticResetFn reset) {
    auto& entries = Entries();
    auto at = std::lower_bound(entries.begin(), entries.end(), name,
                               [](const Entry& e, std::string_view n) { return e.name < n; });
    const bool duplicate = at != entries.end() && at->name == name;
    ENGINE_ASSERT(!duplicate, "a static reset name is registered twice");
    ENGINE_ASSERT(reset != nullptr, "a static reset has no function");
    // Past the assertions, a duplicate or null entry is dropped and the first registration stays.
    if (duplicate || !reset) return;
    entries.insert(at, Entry{std::string(name), reset});
}

std::vector<std::string> StaticResetNames() {
    std::vector<std::string> names;
    for (const Entry& e : Entries()) names.push_back(e.name);
    return names;
}

// The loop walks the live vector, so a reset must not register another one: the insert could move
// the entries under it.
void detail::RunStaticResets() {
    // One failing reset must not keep the others from running.
    for (const Entry& e : Entries()) {
        try {
            e.reset();
        } catch (const std::exception& ex) {
            Log::Error("Static reset '" + e.name + "' failed: " + ex.what());
        } catch (...) {
            Log::Error("Static reset '" + e.name + "' failed");
        }
    }
}

}  // namespace engine
