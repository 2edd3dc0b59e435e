#include "engine/data/PlayerPrefs.hpp"

#include "engine/core/Log.hpp"

#include <sqlite3.h>

#include <bit>
#include <cmath>
#include <limits>
#include <map>
#include <optional>
#include <set>
#include <utility>
#include <variant>

namespace engine {
namespace {

// The index of each alternative is the kind stored in the file's "kind" column.
using Value = std::variant<int, float, std::string>;
constexpr int KIND_INT = 0;
constexpr int KIND_FLOAT = 1;
constexpr int KIND_STRING = 2;

constexpr const char* CREATE_TABLE =
    "CREATE TABLE IF NOT EXISTS prefs (key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, value BLOB)";
constexpr const char* SELECT_ALL = "SELECT key, kind, value FROM prefs";
constexpr const char* UPSERT = "INSERT OR REPLACE INTO prefs (key, kind, value) VALUES (?1, ?2, ?3)";
constexpr const char* DELETE_ONE = "DELETE FROM prefs WHERE key = ?1";
constexpr const char* DELETE_ALL = "DELETE FROM prefs";

struct PrefsState {
    std::map<std::string, Value, std::less<>> values;
    // Keys changed or deleted since the last successful save.
    std::set<std::string, std::less<>> dirty;
    // DeleteAll since the last save: the next save empties the file first.
    bool clearPending = false;

    sqlite3* db = nullptr;
    sqlite3_stmt* upsert = nullptr;
    sqlite3_stmt* deleteOne = nullptr;
    std::string path;
    std::int64_t committed = 0;
};

PrefsState& State() {
    static PrefsState state;
    return state;
}

// Floats compare by bits so that 0 and -0 differ and setting the same NaN-free value is no change.
bool SameValue(const Value& a, const Value& b) {
    if (a.index() != b.index()) return false;
    if (const float* fa = std::get_if<float>(&a)) {
        return std::bit_cast<std::uint32_t>(*fa) == std::bit_cast<std::uint32_t>(std::get<float>(b));
    }
    return a == b;
}

void Put(std::string_view key, Value value) {
    auto& s = State();
    auto it = s.values.find(key);
    if (it != s.values.end()) {
        if (SameValue(it->second, value)) return;
        it->second = std::move(value);
    } else {
        s.values.emplace(std::string(key), std::move(value));
    }
    s.dirty.emplace(key);
}

std::string ErrorText(sqlite3* db) { return db ? sqlite3_errmsg(db) : "out of memory"; }

bool Exec(sqlite3* db, const char* sql) {
    return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

void CloseHandles(PrefsState& s) {
    sqlite3_finalize(s.upsert);
    sqlite3_finalize(s.deleteOne);
    sqlite3_close(s.db);
    s.upsert = nullptr;
    s.deleteOne = nullptr;
    s.db = nullptr;
}

std::string_view ColumnBytes(sqlite3_stmt* stmt, int column) {
    const void* data = sqlite3_column_blob(stmt, column);
    int size = sqlite3_column_bytes(stmt, column);
    if (!data || size <= 0) return {};
    return {static_cast<const char*>(data), static_cast<std::size_t>(size)};
}

// A row written by another version or edited by hand may not fit; such rows are skipped, not guessed at.
std::optional<Value> ReadValue(sqlite3_stmt* stmt) {
    int kind = sqlite3_column_int(stmt, 1);
    int type = sqlite3_column_type(stmt, 2);
    if (kind == KIND_INT && type == SQLITE_INTEGER) {
        sqlite3_int64 v = sqlite3_column_int64(stmt, 2);
        if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()) {
            return std::nullopt;
        }
        return Value(static_cast<int>(v));
    }
    if (kind == KIND_FLOAT && (type == SQLITE_FLOAT || type == SQLITE_INTEGER)) {
        double v = sqlite3_column_double(stmt, 2);
        if (std::isnan(v) || (std::isfinite(v) && std::fabs(v) > std::numeric_limits<float>::max())) {
            return std::nullopt;
        }
        return Value(static_cast<float>(v));
    }
    if (kind == KIND_STRING && (type == SQLITE_BLOB || type == SQLITE_TEXT)) {
        return Value(std::string(ColumnBytes(stmt, 2)));
    }
    return std::nullopt;
}

bool LoadAll(PrefsState& s, std::map<std::string, Value, std::less<>>& out) {
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(s.db, SELECT_ALL, -1, &stmt, nullptr) != SQLITE_OK) return false;
    int rc = SQLITE_OK;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        std::string key(ColumnBytes(stmt, 0));
        if (std::optional<Value> value = ReadValue(stmt)) {
            out.insert_or_assign(std::move(key), std::move(*value));
        } else {
            Log::Error("PlayerPrefs: skipping unreadable entry '" + key + "' in " + s.path);
        }
    }
    sqlite3_finalize(stmt);
    return rc == SQLITE_DONE;
}

bool BindKey(sqlite3_stmt* stmt, std::string_view key) {
    return sqlite3_bind_text64(stmt, 1, key.data(), key.size(), SQLITE_STATIC, SQLITE_UTF8) == SQLITE_OK;
}

bool WriteKey(PrefsState& s, const std::string& key) {
    auto it = s.values.find(key);
    sqlite3_stmt* stmt = it == s.values.end() ? s.deleteOne : s.upsert;
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
    bool ok = BindKey(stmt, key);
    if (ok && it != s.values.end()) {
        const Value& value = it->second;
        ok = sqlite3_bind_int(stmt, 2, static_cast<int>(value.index())) == SQLITE_OK;
        if (const int* i = std::get_if<int>(&value)) {
            ok = ok && sqlite3_bind_int(stmt, 3, *i) == SQLITE_OK;
        } else if (const float* f = std::get_if<float>(&value)) {
            ok = ok && sqlite3_bind_double(stmt, 3, *f) == SQLITE_OK;
        } else {
            // As a blob: the bytes come back exactly, whatever they hold.
            const std::string& text = std::get<std::string>(value);
            ok = ok && sqlite3_bind_blob64(stmt, 3, text.data(), text.size(), SQLITE_STATIC) == SQLITE_OK;
        }
    }
    ok = ok && sqlite3_step(stmt) == SQLITE_DONE;
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
    return ok;
}

}  // namespace

bool PlayerPrefs::Open(const std::filesystem::path& path) {
    auto& s = State();
    if (s.db) Close();
    s.path = path.string();

    auto fail = [&s](const std::string& what) {
        Log::Error("PlayerPrefs: cannot open " + s.path + ": " + what);
        CloseHandles(s);
        return false;
    };

    int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
    if (sqlite3_open_v2(s.path.c_str(), &s.db, flags, nullptr) != SQLITE_OK) return fail(ErrorText(s.db));
    sqlite3_extended_result_codes(s.db, 1);
    // Another copy of the game may hold the lock for a moment.
    sqlite3_busy_timeout(s.db, 2000);

    // The first statement is where a file that is not a database shows itself.
    std::string journalMode;
    auto readMode = [](void* out, int columns, char** values, char**) {
        if (columns > 0 && values[0]) *static_cast<std::string*>(out) = values[0];
        return 0;
    };
    if (sqlite3_exec(s.db, "PRAGMA journal_mode=WAL", readMode, &journalMode, nullptr) != SQLITE_OK) {
        return fail(ErrorText(s.db));
    }
    if (journalMode != "wal" && journalMode != "memory") {
        Log::Warning("PlayerPrefs: " + s.path + " runs in journal mode '" + journalMode + "', not WAL");
    }
    if (!Exec(s.db, "PRAGMA synchronous=FULL") || !Exec(s.db, CREATE_TABLE)) return fail(ErrorText(s.db));
    if (sqlite3_prepare_v2(s.db, UPSERT, -1, &s.upsert, nullptr) != SQLITE_OK ||
        sqlite3_prepare_v2(s.db, DELETE_ONE, -1, &s.deleteOne, nullptr) != SQLITE_OK) {
        return fail(ErrorText(s.db));
    }

    std::map<std::string, Value, std::less<>> loaded;
    if (!LoadAll(s, loaded)) return fail(ErrorText(s.db));

    // Memory becomes the file's contents with the unsaved changes laid over them.
    if (s.clearPending) loaded.clear();
    for (const std::string& key : s.dirty) {
        auto it = s.values.find(key);
        if (it != s.values.end()) {
            loaded.insert_or_assign(key, it->second);
        } else {
            loaded.erase(key);
        }
    }
    s.values = std::move(loaded);
    return true;
}

void PlayerPrefs::Close() {
    auto& s = State();
    if (!s.db) return;
    Save();
    CloseHandles(s);
}

bool PlayerPrefs::IsOpen() { return State().db != nullptr; }

void PlayerPrefs::SetInt(std::string_view key, int value) { Put(key, value); }

int PlayerPrefs::GetInt(std::string_view key, int defaultValue) {
    auto& values = State().values;
    auto it = values.find(key);
    if (it == values.end()) return defaultValue;
    const int* v = std::get_if<int>(&it->second);
    return v ? *v : defaultValue;
}

void PlayerPrefs::SetFloat(std::string_view key, float value) {
    if (std::isnan(value)) {
        Log::Error("PlayerPrefs: refusing NaN for '" + std::string(key) + "'");
        return;
    }
    Put(key, value);
}

float PlayerPrefs::GetFloat(std::string_view key, float defaultValue) {
    auto& values = State().values;
    auto it = values.find(key);
    if (it == values.end()) return defaultValue;
    const float* v = std::get_if<float>(&it->second);
    return v ? *v : defaultValue;
}

void PlayerPrefs::SetString(std::string_view key, std::string_view value) { Put(key, std::string(value)); }

std::string PlayerPrefs::GetString(std::string_view key, std::string_view defaultValue) {
    auto& values = State().values;
    auto it = values.find(key);
    if (it == values.end()) return std::string(defaultValue);
    const std::string* v = std::get_if<std::string>(&it->second);
    return v ? *v : std::string(defaultValue);
}

bool PlayerPrefs::HasKey(std::string_view key) {
    auto& values = State().values;
    return values.find(key) != values.end();
}

void PlayerPrefs::DeleteKey(std::string_view key) {
    auto& s = State();
    auto it = s.values.find(key);
    if (it != s.values.end()) {
        s.values.erase(it);
        s.dirty.emplace(key);
    } else if (!s.db) {
        // Without an open file memory is not a copy of it: the key may still be in the next file opened.
        s.dirty.emplace(key);
    }
}

void PlayerPrefs::DeleteAll() {
    auto& s = State();
    s.values.clear();
    s.dirty.clear();
    s.clearPending = true;
}

bool PlayerPrefs::Save() {
    auto& s = State();
    if (!s.db || (s.dirty.empty() && !s.clearPending)) return true;

    bool ok = Exec(s.db, "BEGIN IMMEDIATE");
    if (ok && s.clearPending) ok = Exec(s.db, DELETE_ALL);
    for (auto it = s.dirty.begin(); ok && it != s.dirty.end(); ++it) ok = WriteKey(s, *it);
    if (ok) ok = Exec(s.db, "COMMIT");
    if (!ok) {
        Log::Error("PlayerPrefs: saving to " + s.path + " failed: " + ErrorText(s.db));
        // A failed COMMIT can leave the transaction open; nothing of it may reach the file.
        if (!sqlite3_get_autocommit(s.db)) Exec(s.db, "ROLLBACK");
        return false;
    }
    s.dirty.clear();
    s.clearPending = false;
    ++s.committed;
    return true;
}

std::int64_t PlayerPrefs::CommittedTransactions() { return State().committed; }

void PlayerPrefs::ResetForTests() {
    auto& s = State();
    CloseHandles(s);
    s.values.clear();
    s.dirty.clear();
    s.clearPending = false;
    s.path.clear();
    s.committed = 0;
}

}  // namespace engine
