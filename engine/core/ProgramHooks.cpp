/*
 * Keeps two tables, options keyed by flag and end-of-run hooks keyed by name, which registrars
 * fill and the program reads back. The first registration of a key wins; a later one is logged and
 * dropped. Both tables are ordered maps, which is what gives the help text and the hooks an order
 * independent of registration.
 */
#include "engine/core/ProgramHooks.hpp"

#include <algorithm>
#include <exception>
#include <map>
#include <memory>

#include "engine/core/Log.hpp"

namespace engine {
namespace {

// Built on first use: registrations run during static initialisation, in any order.
std::map<std::string, std::unique_ptr<ProgramOption>, std::less<>>& OptionTable() {
    static std::map<std::string, std::unique_ptr<ProgramOption>, std::less<>> table;
    return table;
}

std::map<std::string, std::function<void()>>& HookTable() {
    static std::map<std::string, std::function<void()>> table;
    return table;
}

}  // namespace

void ProgramHooks::AddOption(ProgramOption option) {
    auto& table = OptionTable();
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    // The size check refuses a bare "--".
    if (option.flag.rfind("--", 0) != 0 || option.flag.size() < 3) {
        Log::Error("Program option refused, a flag starts with \"--\": " + option.flag);
        return;
    }
    if (table.count(option.flag)) {
        Log::Error("Program option registered twice: " + option.flag);
        return;
    }
    // The key is copied out first because the option itself is moved from in the same call, where
    // argument order is not fixed.
    std::string flag = option.flag;
    table.emplace(std::move(flag), std::make_unique<ProgramOption>(std::move(option)));
}

const ProgramOption* ProgramHooks::FindOption(std::string_view flag) {
    auto& table = OptionTable();
    // The transparent comparator lets the string_view be looked up without building a std::string.
    auto it = table.find(flag);
    return it == table.end() ? nullptr : it->second.get();
}

std::vector<const ProgramOption*> ProgramHooks::Options() {
    std::vector<const ProgramOption*> out;
    for (auto& [flag, option] : OptionTable()) out.push_back(option.get());
    return out;
}

std::string ProgramHooks::Usage() {
    constexpr std::size_t column = 24;  // where the program's own help text starts
    std::string out;
    for (const ProgramOption* option : Options()) {
        std::string left = "  " + option->flag;
        if (!option->valueName.empty()) left += " " + option->valueName;
        // Keeps at least two spaces before the help text. "  --level NAME" is 14 characters and
        // gets 10 spaces; at 23 or more the text follows after two spaces, past the column.
        left += left.size() + 1 < column ? std::string(column - left.size(), ' ') : std::string("  ");
        out += left + option->help + "\n";
    }
    return out;
}

void ProgramHooks::AddRunEndHook(std::string name, std::function<void()> hook) {
    auto& table = HookTable();
    if (table.count(name)) {
        Log::Error("End-of-run hook registered twice: " + name);
        return;
    }
    table.emplace(std::move(name), std::move(hook));
}

void ProgramHooks::RunEndHooks() {
    for (auto& [name, hook] : HookTable()) {
        // The try sits inside the loop, so a failing hook does not keep the later ones from
        // running.
        try {
            hook();
        } catch (const std::exception& e) {
            Log::Error("End-of-run hook " + name + " failed: " + e.what());
        }
    }
}

}  // namespace engine
