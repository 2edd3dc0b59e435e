/*
 * Reads a JSON object from the preferences: Read and Peek both go through Parse, which only looks
 * and classifies, and Read alone goes on to copy an unreadable text aside, flush and log it.
 */
#include "game/progression/SavedRecord.hpp"

#include "engine/core/Log.hpp"
#include "engine/data/PlayerPrefs.hpp"

namespace SavedRecord {
namespace {

Result Parse(std::string_view key, std::string* reason) {
    Result result;
    // A missing key gives the initial ABSENT and leaves `reason` alone, so a store can tell a
    // first start from a damaged record.
    if (!engine::PlayerPrefs::HasKey(key)) return result;
    std::string text = engine::PlayerPrefs::GetString(key);
    std::string error;
    auto parsed = engine::json::Parse(text, &error);
    if (!parsed) {
        result.status = Result::Status::UNREADABLE;
        // Peek passes null here, as it logs nothing.
        if (reason) *reason = error;
        return result;
    }
    if (!parsed->is_object()) {
        result.status = Result::Status::UNREADABLE;
        if (reason) *reason = "not a JSON object";
        return result;
    }
    result.status = Result::Status::OK;
    result.value = std::move(*parsed);
    return result;
}

}  // namespace

Result Read(std::string_view key) {
    std::string reason;
    Result result = Parse(key, &reason);
    if (result.status != Result::Status::UNREADABLE) return result;
    std::string backupKey = std::string(key) + std::string(UNREADABLE_SUFFIX);
    engine::PlayerPrefs::SetString(backupKey, engine::PlayerPrefs::GetString(key));
    engine::PlayerPrefs::Save();
    engine::Log::Error("Unreadable saved record: " + std::string(key) + " (" + reason + "), kept as " +
                       backupKey + "; going on with defaults");
    return result;
}

Result Peek(std::string_view key) { return Parse(key, nullptr); }

}  // namespace SavedRecord
