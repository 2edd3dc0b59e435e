#pragma once
// The language list, a panel of the main menu: one card per language row, the current language
// marked, and a press on a card makes it the current language (remembered across runs) and
// re-localises every text on screen. The back key closes the panel. Also the card and the main
// menu's language button.

#include <string>
#include <vector>

#include "engine/core/Core.hpp"

namespace engine {
class Animator;
}  // namespace engine

class LanguageCard : public engine::Behaviour {
    ENGINE_TYPE(LanguageCard, engine::Behaviour)

public:
    engine::Handle<engine::GameObject> selectedImage;
    std::string languageIdentifier;

    static void Reflect(engine::Reflector<LanguageCard>& r);
};

class LanguageSelectMenu;

// The main menu's language button; it only keeps the panel it opens.
class LanguageButton : public engine::Behaviour {
    ENGINE_TYPE(LanguageButton, engine::Behaviour)

public:
    engine::Handle<LanguageSelectMenu> languageSelectMenu;

    static void Reflect(engine::Reflector<LanguageButton>& r);
};

class LanguageSelectMenu : public engine::Behaviour {
    ENGINE_TYPE(LanguageSelectMenu, engine::Behaviour)

public:
    struct LanguageData {
        ENGINE_RECORD_NAMED(LanguageData, "LanguageSelectMenu.LanguageData")

    public:
        std::string languageIdentifier;  // the localisation's name of the language
        std::string language;            // the label shown

        static void Reflect(engine::Reflector<LanguageData>& r);
    };

    std::vector<LanguageData> flags;
    engine::Handle<LanguageCard> languageCardPrefab;
    engine::Handle<LanguageButton> languageButton;
    std::vector<engine::Handle<LanguageCard>> cards;

    // Builds the cards from the rows (the main menu calls it when it starts).
    void Load();
    void SetCorrectSelected();
    // A card's press.
    void SelectLanguage(const std::string& languageIdentifier);

    static void Reflect(engine::Reflector<LanguageSelectMenu>& r);

protected:
    void OnEnable() override;
    void Update() override;
};
