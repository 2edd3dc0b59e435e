#include "engine/data/PlayerPrefs.hpp"

#include "engine/core/Clock.hpp"
#include "engine/core/Log.hpp"

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <bit>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <map>
#include <optional>
#include <set>
#include <utility>
#include <variant>
#include <vector>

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

enum class Mode {
    MEMORY,     // no file asked for: nothing to save
    OPEN,       // saves go to the file
    READ_ONLY,  // values were loaded (if there was a file) but cannot be saved; said once at open
    FAILED,     // the file could not be opened; said once at open
    CLOSED,     // after Close: later changes stay in memory
};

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
    Mode mode = Mode::MEMORY;
    // A failing save is logged once, not once a frame, until a save succeeds again.
    bool failureSaid = false;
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

enum class OpenResult { OK, UNREADABLE, READ_ONLY, FAILED };

OpenResult Classify(sqlite3* db) {
    switch (db ? sqlite3_errcode(db) & 0xff : SQLITE_NOMEM) {
        case SQLITE_NOTADB:
        case SQLITE_CORRUPT:
            return OpenResult::UNREADABLE;
        case SQLITE_READONLY:
            return OpenResult::READ_ONLY;
        default:
            return OpenResult::FAILED;
    }
}

// Opens the file for writing and reads it into `loaded`. On failure the handles stay open so that
// the caller can read the error.
OpenResult OpenWritable(PrefsState& s, std::map<std::string, Value, std::less<>>& loaded) {
    int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
    if (sqlite3_open_v2(s.path.c_str(), &s.db, flags, nullptr) != SQLITE_OK) return Classify(s.db);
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
        return Classify(s.db);
    }
    if (journalMode != "wal" && journalMode != "memory") {
        Log::Warning("PlayerPrefs: " + s.path + " runs in journal mode '" + journalMode + "', not WAL");
    }
    if (!Exec(s.db, "PRAGMA synchronous=FULL") || !Exec(s.db, CREATE_TABLE)) return Classify(s.db);
    if (sqlite3_prepare_v2(s.db, UPSERT, -1, &s.upsert, nullptr) != SQLITE_OK ||
        sqlite3_prepare_v2(s.db, DELETE_ONE, -1, &s.deleteOne, nullptr) != SQLITE_OK) {
        return Classify(s.db);
    }
    // Damaged pages past the first show themselves only here.
    if (!LoadAll(s, loaded)) return Classify(s.db);
    return OpenResult::OK;
}

std::string FolderOf(const std::string& path) {
    std::filesystem::path folder = std::filesystem::path(path).parent_path();
    return folder.empty() ? "." : folder.string();
}

bool WriteDenied(const std::string& path) {
    return access(path.c_str(), W_OK) != 0 && (errno == EACCES || errno == EROFS || errno == EPERM);
}

// A file URI of the path, for the open options only a URI can carry.
std::string FileUri(const std::string& path, const char* query) {
    std::string uri = "file:";
    for (unsigned char c : path) {
        if (std::isalnum(c) || c == '/' || c == '-' || c == '.' || c == '_' || c == '~') {
            uri += static_cast<char>(c);
        } else {
            char escaped[4];
            std::snprintf(escaped, sizeof escaped, "%%%02X", c);
            uri += escaped;
        }
    }
    return uri + "?" + query;
}

// Loads what a file in a read-only place holds and says, once, that nothing will be saved.
bool OpenReadOnly(PrefsState& s, std::map<std::string, Value, std::less<>>& loaded) {
    std::error_code ec;
    if (!std::filesystem::exists(s.path, ec)) {
        Log::Warning("PlayerPrefs: " + FolderOf(s.path) + " is read-only and holds no saved preferences; " +
                     "saves are off this run");
        return false;
    }
    // Readers of a WAL file need its shared-memory file, which a read-only folder has no room for
    // after a clean exit; an immutable open reads the file as it stands without one.
    const std::pair<std::string, int> attempts[] = {
        {s.path, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX},
        {FileUri(s.path, "immutable=1"), SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_URI},
    };
    std::string failure;
    for (const auto& [name, flags] : attempts) {
        loaded.clear();
        if (sqlite3_open_v2(name.c_str(), &s.db, flags, nullptr) == SQLITE_OK && LoadAll(s, loaded)) {
            Log::Warning("PlayerPrefs: " + s.path +
                         " cannot be written (read-only); saved values are loaded, " +
                         "but saves are off this run");
            return true;
        }
        failure = ErrorText(s.db);
        CloseHandles(s);
    }
    loaded.clear();
    Log::Error("PlayerPrefs: cannot read " + s.path + ": " + failure + "; it cannot be written either, so " +
               "saves are off this run");
    return false;
}

// "20240305T060708Z": sorts by time and is safe in a file name everywhere.
std::string UtcStamp() {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    Clock::Utc().ToCivil(year, month, day, hour, minute, second);
    char text[32];
    std::snprintf(text, sizeof text, "%04d%02d%02dT%02d%02d%02dZ", year, month, day, hour, minute, second);
    return text;
}

// Renames without ever replacing a file already at `to`.
bool MoveWithoutReplacing(const std::string& from, const std::string& to) {
    if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
    if (errno != EINVAL && errno != ENOSYS) return false;
    // A file system without the flag: a hard link refuses an existing name just as well.
    if (link(from.c_str(), to.c_str()) != 0) return false;
    unlink(from.c_str());
    return true;
}

// Moves an unreadable file (with its journal files, which belong to it) to a name of its own beside
// it, so that whatever it still holds can be recovered. Returns the new name, or "" with the reason
// in `failure` when it stayed where it was.
std::string MoveAside(const std::string& path, std::string& failure) {
    const std::string base = path + ".unreadable-" + UtcStamp();
    for (int n = 1; n <= 1000; ++n) {
        std::string aside = n == 1 ? base : base + "-" + std::to_string(n);
        if (!MoveWithoutReplacing(path, aside)) {
            if (errno == EEXIST) continue;
            failure = std::strerror(errno);
            return {};
        }
        for (const char* suffix : {"-wal", "-shm"}) {
            std::string from = path + suffix;
            if (access(from.c_str(), F_OK) == 0 && !MoveWithoutReplacing(from, aside + suffix)) {
                Log::Warning("PlayerPrefs: cannot move " + from + " aside: " + std::strerror(errno));
            }
        }
        return aside;
    }
    failure = "too many earlier copies";
    return {};
}

// Opens s.path, sets the mode, and makes memory the file's contents with the unsaved changes laid
// over them. When the file cannot be opened memory stays as it is. Every outcome but a plain open
// is logged here, once.
void OpenFile(PrefsState& s) {
    std::map<std::string, Value, std::less<>> loaded;
    const bool inMemory = s.path == ":memory:";
    bool readOnly = !inMemory && (WriteDenied(FolderOf(s.path)) || WriteDenied(s.path));
    if (!readOnly) {
        OpenResult result = OpenWritable(s, loaded);
        if (result == OpenResult::UNREADABLE && !inMemory) {
            std::string reason = ErrorText(s.db);
            CloseHandles(s);
            loaded.clear();
            std::string failure;
            std::string aside = MoveAside(s.path, failure);
            if (aside.empty()) {
                Log::Error("PlayerPrefs: " + s.path + " is unreadable (" + reason + ") and cannot be moved " +
                           "aside (" + failure + "); it is left as it is and saves are off this run");
                s.mode = Mode::FAILED;
                return;
            }
            Log::Error("PlayerPrefs: " + s.path + " is unreadable (" + reason + "); moved it to " + aside +
                       " and started a new file");
            result = OpenWritable(s, loaded);
        }
        if (result == OpenResult::READ_ONLY) {
            CloseHandles(s);
            loaded.clear();
            readOnly = true;
        } else if (result != OpenResult::OK) {
            Log::Error("PlayerPrefs: cannot open " + s.path + ": " + ErrorText(s.db) +
                       "; saves are off this run");
            CloseHandles(s);
            s.mode = Mode::FAILED;
            return;
        }
    }
    if (readOnly && !OpenReadOnly(s, loaded)) {
        s.mode = Mode::READ_ONLY;
        return;
    }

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
    s.mode = readOnly ? Mode::READ_ONLY : Mode::OPEN;
}

void SayFailureOnce(PrefsState& s, const std::string& text) {
    if (s.failureSaid) return;
    Log::Error(text);
    s.failureSaid = true;
}

// SQLite goes on writing to a file deleted (or renamed over) while open, where nothing will ever
// read it again.
bool FileWasMoved(PrefsState& s) {
    int moved = 0;
    return sqlite3_file_control(s.db, "main", SQLITE_FCNTL_HAS_MOVED, &moved) == SQLITE_OK && moved != 0;
}

// Memory holds every value, so the file at the path is made to hold them all again. A file put
// there in the meantime keeps the keys that memory does not have.
void ReopenMovedFile(PrefsState& s) {
    Log::Warning("PlayerPrefs: " + s.path + " was deleted or replaced while the game ran; writing every " +
                 "value to it again");
    // Empties the journal, which would otherwise be replayed into whatever file now has the name.
    Exec(s.db, "PRAGMA wal_checkpoint(TRUNCATE)");
    CloseHandles(s);
    for (const auto& [key, value] : s.values) s.dirty.insert(key);
    OpenFile(s);
}

}  // namespace

bool PlayerPrefs::Open(const std::filesystem::path& path) {
    auto& s = State();
    if (s.db) Close();
    s.path = path.string();
    s.failureSaid = false;
    OpenFile(s);
    return s.db != nullptr;
}

void PlayerPrefs::Close() {
    auto& s = State();
    if (!s.db) return;
    Save();
    CloseHandles(s);
    s.mode = Mode::CLOSED;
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
    if (s.dirty.empty() && !s.clearPending) return true;
    switch (s.mode) {
        case Mode::MEMORY:
            return true;
        case Mode::READ_ONLY:
        case Mode::FAILED:
            return false;  // said when the file was opened
        case Mode::CLOSED:
            SayFailureOnce(s, "PlayerPrefs: " + s.path + " is closed; later changes are not saved");
            return false;
        case Mode::OPEN:
            break;
    }
    if (FileWasMoved(s)) {
        ReopenMovedFile(s);
        if (s.mode != Mode::OPEN) return false;
    }

    bool ok = Exec(s.db, "BEGIN IMMEDIATE");
    if (ok && s.clearPending) ok = Exec(s.db, DELETE_ALL);
    for (auto it = s.dirty.begin(); ok && it != s.dirty.end(); ++it) ok = WriteKey(s, *it);
    if (ok) ok = Exec(s.db, "COMMIT");
    if (!ok) {
        SayFailureOnce(s, "PlayerPrefs: saving to " + s.path + " failed: " + ErrorText(s.db) +
                              "; the changes are kept and every save tries again");
        // A failed COMMIT can leave the transaction open; nothing of it may reach the file.
        if (!sqlite3_get_autocommit(s.db)) Exec(s.db, "ROLLBACK");
        return false;
    }
    s.dirty.clear();
    s.clearPending = false;
    s.failureSaid = false;
    ++s.committed;
    return true;
}

std::vector<std::string> PlayerPrefs::KeysWithPrefix(std::string_view prefix) {
    std::vector<std::string> keys;
    const auto& values = State().values;
    for (auto it = values.lower_bound(prefix); it != values.end() && it->first.starts_with(prefix); ++it) {
        keys.push_back(it->first);
    }
    return keys;
}

std::int64_t PlayerPrefs::CommittedTransactions() { return State().committed; }

void PlayerPrefs::ResetForTests() {
    auto& s = State();
    CloseHandles(s);
    s.values.clear();
    s.dirty.clear();
    s.clearPending = false;
    s.path.clear();
    s.mode = Mode::MEMORY;
    s.failureSaid = false;
    s.committed = 0;
}

}  // namespace engine
