/*
 * Loads the language tables from the JSON text assets on first use and answers term lookups from
 * them. One static State holds the tables, the current language name and the listeners. Lookups,
 * the language list and the language switch go through EnsureLoaded, so whichever comes first pays
 * for the parsing. Switching a language records and saves its name but redraws nothing: texts on
 * display change when LocalizeAll runs, which refreshes the Localize components it finds and then
 * calls the listeners.
 */
#include "engine/i18n/Localization.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <map>
#include <unordered_map>

#include "engine/content/Resources.hpp"
#include "engine/content/TextAsset.hpp"
#include "engine/core/Engine.hpp"
#include "engine/core/GameObject.hpp"
#include "engine/core/Log.hpp"
#include "engine/data/Json.hpp"
#include "engine/data/PlayerPrefs.hpp"
#include "engine/i18n/Localize.hpp"

namespace engine {
namespace {

struct Language {
    std::string name;
    int order = 0;
    std::unordered_map<std::string, std::string> terms;
};

struct State {
    bool loaded = false;
    std::vector<Language> languages;
    std::string current;
    // Ordered by id, and ids rise, so listeners run in the order they were added.
    std::map<int, std::function<void()>> listeners;
    int nextListener = 1;
};

State& S() {
    static State state;
    return state;
}

// The pointer leads into the languages vector and is good until that vector grows, is sorted or is
// reset.
const Language* Find(std::string_view name) {
    for (auto& l : S().languages)
        if (l.name == name) return &l;
    return nullptr;
}

void EnsureLoaded() {
    auto& s = S();
    if (s.loaded) return;
    // Set before the work, so a missing or broken table is logged once and not parsed again on the
    // next lookup; Reset makes a new load possible.
    s.loaded = true;
    for (auto& asset : Resources::LoadAll<TextAsset>("i18n")) {
        std::string error;
        auto doc = json::Parse(asset->text(), &error);
        if (!doc || !doc->is_object()) {
            Log::Error("Localisation " + asset->path() + ": " +
                       (error.empty() ? "not a JSON object" : error));
            continue;
        }
        Language lang;
        lang.name = json::ReadString(*doc, "name", "");
        lang.order = json::ReadInt(*doc, "order", 0);
        if (lang.name.empty()) {
            Log::Error("Localisation " + asset->path() + ": the language has no \"name\"");
            continue;
        }
        auto terms = doc->find("terms");
        if (terms != doc->end() && terms->is_object()) {
            for (auto& [key, value] : terms->items()) {
                if (value.is_string())
                    lang.terms.emplace(key, value.get<std::string>());
                else
                    Log::Error("Localisation " + asset->path() + ": term '" + key + "' is not text");
            }
        }
        // The first table with a name wins; a later one is dropped whole, its terms are not merged
        // in.
        if (Find(lang.name)) {
            Log::Error("Localisation " + asset->path() + ": language '" + lang.name + "' is defined twice");
            continue;
        }
        s.languages.push_back(std::move(lang));
    }
    // Stable, so equal orders keep the order the assets came in: A 1, B 0, C 1 becomes B, A, C.
    std::stable_sort(s.languages.begin(), s.languages.end(),
                     [](const Language& a, const Language& b) { return a.order < b.order; });
    // A saved name counts while a table still has it; then comes the default, then the first in
    // order. With no tables the current name stays empty and lookups give "".
    std::string saved = PlayerPrefs::GetString(Localization::LANGUAGE_PREF, "");
    if (!saved.empty() && Find(saved))
        s.current = saved;
    else if (Find(Localization::DEFAULT_LANGUAGE))
        s.current = Localization::DEFAULT_LANGUAGE;
    else if (!s.languages.empty())
        s.current = s.languages.front().name;
}

class LocalizationSystem : public EngineSystem {
public:
    explicit LocalizationSystem(const EngineOptions&) { Localization::Reset(); }
    ~LocalizationSystem() override { Localization::Reset(); }
};
ENGINE_REGISTER_SYSTEM(LocalizationSystem, LOCALIZATION);
ENGINE_STATIC_RESET("engine.localization", &Localization::Reset);

}  // namespace

std::vector<std::string> Localization::languages() {
    EnsureLoaded();
    std::vector<std::string> out;
    for (auto& l : S().languages) out.push_back(l.name);
    return out;
}

// The reference is to the live state, so it shows the new name after a switch; copy it to keep the
// old one.
const std::string& Localization::currentLanguage() {
    EnsureLoaded();
    return S().current;
}

bool Localization::SetCurrentLanguage(std::string_view language) {
    EnsureLoaded();
    if (!Find(language)) {
        Log::Error("Localisation: there is no language '" + std::string(language) + "'");
        return false;
    }
    S().current = std::string(language);
    PlayerPrefs::SetString(LANGUAGE_PREF, language);
    PlayerPrefs::Save();
    return true;
}

std::string Localization::GetTranslation(std::string_view term) {
    EnsureLoaded();
    return GetTranslation(term, S().current);
}

std::string Localization::GetTranslation(std::string_view term, std::string_view language) {
    EnsureLoaded();
    const Language* l = Find(language);
    if (!l) return {};
    auto it = l->terms.find(std::string(term));
    return it == l->terms.end() ? std::string() : it->second;
}

// A term that is present with an empty text counts as missing.
bool Localization::HasTerm(std::string_view term) { return !GetTranslation(term).empty(); }

void Localization::LocalizeAll() {
    for (Localize* l : GameObject::FindObjectsOfType<Localize>(false)) l->OnLocalize();
    // Run from a copy, so a listener may add or remove listeners; one removed during the loop
    // still gets this call.
    auto listeners = S().listeners;
    for (auto& [id, fn] : listeners) fn();
}

int Localization::AddListener(std::function<void()> listener) {
    int id = S().nextListener++;
    S().listeners.emplace(id, std::move(listener));
    return id;
}

void Localization::RemoveListener(int id) { S().listeners.erase(id); }

void Localization::Reset() { S() = State{}; }

}  // namespace engine
