#pragma once
// Texts by term in the current language. Languages are the files content/i18n/*.json:
//     {"name": "English", "order": 0, "terms": {"Normal": "Normal", "tip_attack": "Attack!"}}
// The current language is saved in the preferences ("Language") and comes back next run.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Localization {
public:
    static constexpr const char* LANGUAGE_PREF = "Language";
    static constexpr const char* DEFAULT_LANGUAGE = "English";

    // Names of the available languages, in their "order".
    static std::vector<std::string> languages();
    static const std::string& currentLanguage();
    // Switches and saves the language; false (and a log line) for an unknown name.
    static bool SetCurrentLanguage(std::string_view language);
    // The text of a term in the current language; "" when the term has no text there.
    static std::string GetTranslation(std::string_view term);
    // The same in a named language ("" when either is missing).
    static std::string GetTranslation(std::string_view term, std::string_view language);
    static bool HasTerm(std::string_view term);

    // Re-applies the current language to every Localize component and listener.
    static void LocalizeAll();
    static int AddListener(std::function<void()> listener);
    static void RemoveListener(int id);

    // Forgets the loaded tables and listeners (the engine calls this when it starts).
    static void Reset();
};

}  // namespace engine
