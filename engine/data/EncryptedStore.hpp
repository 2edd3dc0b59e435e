#pragma once
// Strings sealed with an authenticated cipher, kept inside PlayerPrefs under keys of their own
// ("encrypted:" + key). Each value has a random nonce and is bound to its key name, so a value copied
// to another key does not open. A tampered or undecodable value reads as absent and logs an error
// naming the key (never the value); Has stays true for it.
//
// The cipher key is the setting VORNHAL_STORE_KEY (64 hex characters). Without it, a random key is
// made once per install and kept in <data dir>/store.key, readable by its owner only. An all-zero key
// is refused.
//
// A value that does not open (the key was lost or replaced, or the text damaged) is never lost to a
// later Set: its sealed text is kept in PlayerPrefs under its key plus ".unreadable", or, when that
// already holds a different text, ".unreadable.2", ".unreadable.3" and so on; no kept copy is ever
// overwritten, and the same text is kept only once. Init keeps every such value at once and logs one
// error naming their keys; Set keeps the one it is about to replace.
// Set only changes PlayerPrefs in memory: callers save the preferences as usual.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

class EncryptedStore {
public:
    static constexpr const char* KEY_SETTING = "VORNHAL_STORE_KEY";
    static constexpr const char* KEY_FILE_NAME = "store.key";
    static constexpr const char* PREF_PREFIX = "encrypted:";

    // Finds the cipher key: the setting, else the key file in dataDirectory (made when missing), then
    // keeps the stored values it cannot open (open PlayerPrefs first).
    // Returns false and logs why when there is none to use; then Get gives nothing and Set refuses.
    // A malformed setting or key file is never replaced: values sealed with the real key would be lost.
    static bool Init(const std::filesystem::path& dataDirectory);
    static bool IsReady();

    static bool Has(std::string_view key);
    static std::optional<std::string> Get(std::string_view key);
    // Returns false (logged) when no cipher key is ready.
    static bool Set(std::string_view key, std::string_view value);

    // Forgets the cipher key. The sealed values stay in PlayerPrefs.
    static void ResetForTests();
};

}  // namespace engine
