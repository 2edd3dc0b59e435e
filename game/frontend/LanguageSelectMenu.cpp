/*
 * Fills the language panel with one card per row of flags and keeps the mark on the card of the
 * current language. Load has to run first, since it makes the cards and gives their buttons a
 * handler. A press goes to SelectLanguage, which changes the language, re-localises the texts and
 * lets SetCorrectSelected redo the marks from the cards' identifiers. Opening runs apart from
 * that: OnEnable shrinks the panel to nothing and Update brings it up.
 */
#include "game/frontend/LanguageSelectMenu.hpp"

#include "engine/anim/Animator.hpp"
#include "engine/content/Instantiate.hpp"
#include "engine/i18n/Localization.hpp"
#include "engine/input/Input.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/Text.hpp"

ENGINE_REGISTER(LanguageCard);
ENGINE_REGISTER(LanguageButton);
ENGINE_REGISTER(LanguageSelectMenu);

void LanguageCard::Reflect(engine::Reflector<LanguageCard>& r) {
    r.field("selectedImage", &LanguageCard::selectedImage);
    r.field("languageIdentifier", &LanguageCard::languageIdentifier);
}

void LanguageButton::Reflect(engine::Reflector<LanguageButton>& r) {
    r.field("languageSelectMenu", &LanguageButton::languageSelectMenu);
}

void LanguageSelectMenu::LanguageData::Reflect(engine::Reflector<LanguageData>& r) {
    r.field("languageIdentifier", &LanguageData::languageIdentifier);
    r.field("language", &LanguageData::language);
}

void LanguageSelectMenu::Reflect(engine::Reflector<LanguageSelectMenu>& r) {
    r.field("flags", &LanguageSelectMenu::flags);
    r.field("languageCardPrefab", &LanguageSelectMenu::languageCardPrefab);
    r.field("languageButton", &LanguageSelectMenu::languageButton);
}

void LanguageSelectMenu::Load() {
    LanguageCard* prefab = languageCardPrefab.Get();
    if (!prefab) {
        engine::Log::Error("LanguageSelectMenu " + gameObject()->name() + ": no languageCardPrefab");
        return;
    }
    // The prefab is an object in the scene, so the copies go under its own parent, beside it; it
    // is hidden at the end to leave only the cards in view.
    engine::Transform* parent = prefab->transform()->parent();
    const std::string& current = engine::Localization::currentLanguage();
    for (const LanguageData& row : flags) {
        LanguageCard* card = engine::Instantiate(prefab, parent, false);
        if (!card) continue;
        card->gameObject()->SetActive(true);
        card->transform()->SetLocalScale({1, 1, 1});
        if (auto* label = card->GetComponentInChildren<engine::Text>(true)) label->SetText(row.language);
        if (engine::GameObject* mark = card->selectedImage.Get())
            mark->SetActive(row.languageIdentifier == current);
        card->languageIdentifier = row.languageIdentifier;
        cards.emplace_back(card);
        if (auto* button = card->GetComponentInChildren<engine::Button>(true)) {
            // The listener may outlive the menu, so it holds a handle that it checks on each
            // press, and its own copy of the identifier instead of a reference into flags.
            engine::Handle<LanguageSelectMenu> self(this);
            const std::string id = row.languageIdentifier;
            button->onClick.AddListener([self, id] {
                if (LanguageSelectMenu* menu = self.Get()) menu->SelectLanguage(id);
            });
        }
    }
    SetCorrectSelected();
    prefab->gameObject()->SetActive(false);
}

void LanguageSelectMenu::SelectLanguage(const std::string& languageIdentifier) {
    // A refused language is only logged; the steps below still run, and the marks follow the
    // language that localisation reports, not the one asked for.
    if (!engine::Localization::SetCurrentLanguage(languageIdentifier))
        engine::Log::Error("LanguageSelectMenu: no language " + languageIdentifier);
    // The button has nothing of its own to do; it is told all the same.
    engine::Localization::LocalizeAll();
    SetCorrectSelected();
}

void LanguageSelectMenu::SetCorrectSelected() {
    const std::string& current = engine::Localization::currentLanguage();
    for (const auto& handle : cards)
        if (LanguageCard* card = handle.Get())
            if (engine::GameObject* mark = card->selectedImage.Get())
                mark->SetActive(card->languageIdentifier == current);
}

void LanguageSelectMenu::OnEnable() {
    if (auto* animator = GetComponent<engine::Animator>()) animator->SetEnabled(false);
    // Zero scale hides the panel until the first Update, where the animator, or without one the
    // direct scale of 1, takes over.
    transform()->SetLocalScale({0, 0, 0});
    engine::Log::Info("Enable");
}

void LanguageSelectMenu::Update() {
    // Its opening animation scales the panel in.
    if (auto* animator = GetComponent<engine::Animator>())
        animator->SetEnabled(true);
    else
        transform()->SetLocalScale({1, 1, 1});
    if (engine::Input::GetKeyDown(engine::KeyCode::ESCAPE)) gameObject()->SetActive(false);
}
