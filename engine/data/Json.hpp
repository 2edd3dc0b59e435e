#pragma once
// JSON for saved records and content. Objects keep their insertion order: saved records list their
// fields in a fixed order. Include <nlohmann/json.hpp> in the .cpp that builds or reads values.

#include <nlohmann/json_fwd.hpp>

#include <optional>
#include <string>
#include <string_view>

namespace engine {

using Json = nlohmann::ordered_json;

namespace json {

// Deeper nesting is refused by Parse: writing such a value back would recurse that deep.
constexpr int MAX_DEPTH = 512;

// Never throws. Returns the value, or nullopt with a message (position and reason) in *error.
std::optional<Json> Parse(std::string_view text, std::string* error = nullptr);

// Compact text. Never throws: invalid UTF-8 in a string is replaced (and logged).
std::string Dump(const Json& value);

// The record writer: compact text in which every number is stored as a 32-bit float. A whole float is
// written as an integer literal, any other as the shortest text that reads back as the same float.
// NaN and infinities have no JSON form: they are written as null (and logged).
std::string DumpFloat32(const Json& value);

// Readers of one field of a record written by DumpFloat32, through the shared value readers
// (engine/data/ContentValues.hpp). A missing field gives the default; a field of the wrong type gives
// the default and logs a warning naming the field. Numbers are taken as 32-bit floats; as the writer
// stores them, values beyond the float range are clamped to the largest float (and logged). NaN and
// infinities give the default, as the null they become in text would.
float ReadFloat(const Json& object, std::string_view key, float defaultValue);
// Truncates the float toward zero; beyond the int range it saturates (and logs), since the writer
// stores the largest int as 2^31.
int ReadInt(const Json& object, std::string_view key, int defaultValue);
bool ReadBool(const Json& object, std::string_view key, bool defaultValue);
std::string ReadString(const Json& object, std::string_view key, std::string_view defaultValue);

}  // namespace json
}  // namespace engine
