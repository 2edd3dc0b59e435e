#pragma once
// Engine-internal: reading the clip and controller files with messages that name the file
// and the item ("Animation clip Animations/Popup: curves[2].keys[1]: ..."). Included only by
// the loaders' .cpp files, so nlohmann-json stays out of public headers.

#include <nlohmann/json.hpp>

#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

#include "engine/data/ContentValues.hpp"
#include "engine/data/Json.hpp"

namespace engine::animjson {

class Reader {
public:
    // `label` says what kind of file this is ("Animation clip"); `source` is its content path.
    Reader(std::string label, std::string source) : kind(std::move(label)), file(std::move(source)) {}

    void Error(const std::string& where, const std::string& what);
    int errorCount() const { return errors; }
    const std::string& source() const { return file; }

    // Reads the file's text as a JSON object; logs and gives nothing otherwise.
    std::optional<Json> ParseObject(std::string_view text);

    // Reports keys of `object` that are not in `allowed` (a typo would otherwise pass silently).
    void CheckKeys(const Json& object, std::initializer_list<std::string_view> allowed,
                   const std::string& where);

    // Optional members, read by the shared value readers: absent gives the default; a wrong type or a
    // number out of range is reported and gives the default.
    float Float(const Json& object, const char* key, float defaultValue, const std::string& where);
    int Int(const Json& object, const char* key, int defaultValue, const std::string& where);
    bool Bool(const Json& object, const char* key, bool defaultValue, const std::string& where);
    std::string String(const Json& object, const char* key, const std::string& defaultValue,
                       const std::string& where);
    // An array member; null when absent or not an array (the latter reported).
    const Json* Array(const Json& object, const char* key, const std::string& where);

    // A finite number that fits a float.
    static bool ToFloat(const Json& value, float& out);
    static std::string Describe(const Json& value);

private:
    template <class T>
    T Take(const Json& object, const char* key, const T& defaultValue, const std::string& where,
           values::Read<T> (*read)(const Json&));

    std::string kind;
    std::string file;
    int errors = 0;
};

std::string Index(const std::string& where, const char* member, std::size_t i);

}  // namespace engine::animjson
