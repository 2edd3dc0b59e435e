#pragma once
// Reading the stores' JSON records from the preferences without ever losing one. A record that is
// there but cannot be read (broken JSON, not an object) is copied under its key + ".unreadable",
// logged, and reported as such: the store goes on with its defaults, and the player's data waits in
// the copy instead of being written over by the next save. Only store .cpp files include this.

#include <nlohmann/json.hpp>

#include <string>
#include <string_view>

#include "engine/data/Json.hpp"

namespace SavedRecord {

constexpr std::string_view UNREADABLE_SUFFIX = ".unreadable";

struct Result {
    enum class Status { ABSENT, UNREADABLE, OK };
    Status status = Status::ABSENT;
    engine::Json value;  // the record's object when OK

    bool ok() const { return status == Status::OK; }
};

// Reads the record under `key`, keeping an unreadable one aside (and flushing the preferences so the
// copy survives a crash).
Result Read(std::string_view key);

// Reads the record without keeping anything aside: for summaries, which never write.
Result Peek(std::string_view key);

}  // namespace SavedRecord
