#pragma once
// The plain-record serializer: a reflected record to JSON and back, field names as keys in
// declaration order. Numbers keep their C++ type (floats as the shortest text that reads
// back as the same float, so 12.5 stays "12.5" and 0 stays "0.0"), enums are written as their
// numbers, nested records as objects, vectors as arrays. References and assets are not saved.
// Nothing throws: reading returns false with a message and leaves unread fields as they were.

#include <optional>
#include <string>
#include <string_view>

#include "engine/core/Reflection.hpp"
#include "engine/data/Json.hpp"

namespace engine::json {

Json RecordToJson(const TypeInfo& type, const void* record);
// Fields missing from the JSON keep their value; unknown keys are ignored.
bool RecordFromJson(const Json& value, const TypeInfo& type, void* record, std::string* error = nullptr);

// The record as compact text.
std::string RecordToText(const TypeInfo& type, const void* record);
// Parses `text` into the record; fields absent from the text keep their values.
bool RecordFromText(std::string_view text, const TypeInfo& type, void* record, std::string* error = nullptr);

template <class T>
std::string Serialize(const T& record) {
    return RecordToText(TypeOf<T>(), &record);
}

template <class T>
bool Deserialize(std::string_view text, T& record, std::string* error = nullptr) {
    return RecordFromText(text, TypeOf<T>(), &record, error);
}

}  // namespace engine::json
