#include "game/progression/ProtectedPreferences.hpp"

#include <optional>

#include "engine/core/Log.hpp"
#include "engine/data/EncryptedStore.hpp"
#include "engine/data/PlayerPrefs.hpp"

using engine::EncryptedStore;
using engine::PlayerPrefs;

namespace {

// The preference that holds the sealed copy: the same name the encrypted store keeps its own copies
// of unreadable values under, so that the two never keep one text twice.
std::string SealedPrefKey(std::string_view key) {
    return std::string(EncryptedStore::PREF_PREFIX).append(key);
}

}  // namespace

void ProtectedPreferences::SetString(std::string_view key, std::string_view value) {
    EncryptedStore::Set(key, value);
    PlayerPrefs::Save();
    PlayerPrefs::SetString(key, value);
    PlayerPrefs::Save();
}

std::string ProtectedPreferences::GetString(std::string_view key) {
    engine::Log::Info("Attempt to pull " + std::string(key));
    if (!EncryptedStore::Has(key)) return PlayerPrefs::GetString(key);

    engine::Log::Info("Pull " + std::string(key) + " from encrypted store");
    if (std::optional<std::string> value = EncryptedStore::Get(key)) return *value;

    // The sealed copy wins even when it cannot be read; keep both texts before any save replaces them.
    std::string kept;
    const std::string sealedKey = SealedPrefKey(key);
    std::string sealedAs = KeepUnreadable(sealedKey, PlayerPrefs::GetString(sealedKey));
    if (!sealedAs.empty()) kept += sealedAs;
    if (PlayerPrefs::HasKey(key)) {
        std::string plainAs = KeepUnreadable(key, PlayerPrefs::GetString(key));
        if (!plainAs.empty()) kept += (kept.empty() ? "" : " and ") + plainAs;
    }
    engine::Log::Error("Unreadable protected record: " + std::string(key) +
                       " (its sealed copy does not open: tampered, or the store's key was lost or replaced)" +
                       (kept.empty() ? std::string("; its texts were kept before") : "; kept as " + kept) +
                       "; going on without it");
    return {};
}

bool ProtectedPreferences::HasKey(std::string_view key) {
    return EncryptedStore::Has(key) || PlayerPrefs::HasKey(key);
}

std::string ProtectedPreferences::KeepUnreadable(std::string_view key, std::string_view text) {
    for (int n = 1;; ++n) {
        std::string name = std::string(key).append(UNREADABLE_SUFFIX);
        if (n > 1) name += "." + std::to_string(n);
        if (!PlayerPrefs::HasKey(name)) {
            PlayerPrefs::SetString(name, text);
            PlayerPrefs::Save();
            return name;
        }
        if (PlayerPrefs::GetString(name) == text) return {};
    }
}
