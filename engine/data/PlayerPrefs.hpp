#pragma once
// The player's key-value preferences: ints, floats and strings by key.
//
// Values live in memory and every read is served from there. Save writes the keys changed or deleted
// since the last save to an SQLite file in one transaction (WAL, synchronous FULL), so a crash keeps
// either all of a save or none of it. A Save with nothing changed runs no SQL at all: callers may save
// every frame. Before Open (and after Close) the preferences work purely in memory.
// Main thread only, like the rest of the frame.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class PlayerPrefs {
public:
    // The file's name inside the data directory.
    static constexpr const char* FILE_NAME = "prefs.db";

    // Opens (creating when missing) the preference file, or ":memory:" for a database without a file,
    // and loads it. Changes made before Open that were not saved yet win over the file's values and are
    // written by the next Save. Returns whether a file is open:
    // - A file that is not a database, or is damaged, is moved aside to
    //   "<file>.unreadable-<UTC time>" (with "-2", "-3", ... when that name is taken; its journal files
    //   go with it), logged, and a new file is started.
    // - A file or folder that cannot be written is read: its values load, and a warning says once
    //   that saves are off this run. Without a file there, it returns false.
    // - Any other failure logs an error naming the file (and that saves are off) and returns false.
    // In the last two cases the values stay in memory and every Save with changes returns false.
    static bool Open(const std::filesystem::path& path);
    // Saves pending changes, then closes the file. The values stay readable in memory; later changes are
    // not saved.
    static void Close();
    static bool IsOpen();

    // Setting a key replaces its value whatever its type. Reading a missing key, or a key that holds
    // another type, gives the default.
    static void SetInt(std::string_view key, int value);
    static int GetInt(std::string_view key, int defaultValue = 0);
    // A NaN is refused (logged, the key keeps its value): the file could not hold it.
    static void SetFloat(std::string_view key, float value);
    static float GetFloat(std::string_view key, float defaultValue = 0.0f);
    static void SetString(std::string_view key, std::string_view value);
    static std::string GetString(std::string_view key, std::string_view defaultValue = "");
    static bool HasKey(std::string_view key);
    static void DeleteKey(std::string_view key);
    static void DeleteAll();

    // Writes pending changes. Returns false when they were not written: the write failed (logged once
    // until a save succeeds again; the changes stay pending and the next Save tries again), or the file
    // could not be opened, cannot be written or was closed. A file deleted or replaced while open is
    // noticed here and every value is written to a new one. Without a file ever opened there is nothing
    // to write and it returns true.
    static bool Save();

    // The keys that start with prefix, in order.
    static std::vector<std::string> KeysWithPrefix(std::string_view prefix);

    // Transactions committed since the start (or the last ResetForTests).
    static std::int64_t CommittedTransactions();

    // Closes the file without saving and forgets every value, as at process start.
    static void ResetForTests();
};

}  // namespace engine
