#pragma once
// Engine-internal: the template reader's plain values (numbers, text, enums, vectors, colours,
// rects), everything read without looking at the rest of the tree. They live together here so
// that one set of value readers can later serve them and the rest of the engine alike.

#include <string>

#include "engine/core/Reflection.hpp"
#include "engine/data/Json.hpp"

namespace engine::content {

// True for the kinds ReadPlainValue reads; lists, records, references and content are the
// tree reader's.
bool IsPlainKind(ValueKind kind);

// Reads one plain value into `addr`. False, with what was expected in `expected`, when the JSON
// is of the wrong kind; `note` gets a message for a value that was read but changed.
bool ReadPlainValue(const Json& value, const ValueType& type, void* addr, std::string& expected,
                    std::string& note);

// A value as it appears in messages, shortened.
std::string DescribeJson(const Json& value);

}  // namespace engine::content
