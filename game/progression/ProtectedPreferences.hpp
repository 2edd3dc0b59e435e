#pragma once
// A string preference kept twice: sealed in the engine's encrypted store and as a plain preference.
// Reading prefers the sealed copy; the plain one is used only when no sealed copy exists. This deters
// editing the plain copy by hand; it keeps nothing secret.
//
// A sealed copy that exists but does not open (tampered, or the store's key was lost or replaced)
// must not cost the player the record: before anything can overwrite them, both texts are kept
// under their keys plus ".unreadable" and an error is logged; the read then gives empty text, as the
// sealed copy had nothing to give.

#include <string>
#include <string_view>

class ProtectedPreferences {
public:
    static constexpr std::string_view UNREADABLE_SUFFIX = ".unreadable";

    // Seals `value` under `key` and saves the preferences, then stores it plainly and saves again.
    static void SetString(std::string_view key, std::string_view value);
    // Logs "Attempt to pull " + key. The sealed copy when there is one ("" when it does not open),
    // else the plain one ("" when absent).
    static std::string GetString(std::string_view key);
    // Whether either copy exists.
    static bool HasKey(std::string_view key);

    // Keeps `text` as a plain preference under key + ".unreadable", or ".unreadable.2", ".3" and so on
    // when an earlier, different text is kept there already; a text kept before is not kept again.
    // Saves the preferences. Returns the key it is kept under ("" when it already was).
    static std::string KeepUnreadable(std::string_view key, std::string_view text);
};
