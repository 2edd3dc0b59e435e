/*
 * Looks up the component's term and hands the text to a TextTarget on the same object, when
 * enabled, given a new term or refreshed by LocalizeAll.
 */
#include "engine/i18n/Localize.hpp"

#include "engine/core/GameObject.hpp"
#include "engine/core/Log.hpp"
#include "engine/i18n/Localization.hpp"
#include "engine/i18n/TextTarget.hpp"

namespace engine {

ENGINE_REGISTER(Localize);

void Localize::Reflect(Reflector<Localize>& r) {
    r.field("term", &Localize::term);
    r.method("OnLocalize", &Localize::OnLocalize);
}

void Localize::SetTerm(std::string newTerm) {
    term = std::move(newTerm);
    OnLocalize();
}

void Localize::OnEnable() { OnLocalize(); }

void Localize::OnLocalize() {
    // Without a term the target keeps the text it has.
    if (term.empty()) return;
    std::string text = Localization::GetTranslation(term);
    if (text.empty()) text = term;
    // The first TextTarget in component order gets the text; further ones are left alone.
    for (auto& c : gameObject()->Components()) {
        if (auto* target = dynamic_cast<TextTarget*>(c.get())) {
            target->SetLocalizedText(text);
            return;
        }
    }
    Log::ErrorOnce("Localize on '" + gameObject()->name() + "' has no text to set");
}

}  // namespace engine
