// Terms in the current language, the saved language and re-localising shown texts.

#include <gtest/gtest.h>

#include "engine/core/Core.hpp"
#include "engine/data/PlayerPrefs.hpp"
#include "engine/i18n/Localization.hpp"
#include "engine/i18n/Localize.hpp"
#include "engine/i18n/TextTarget.hpp"
#include "tests/support/TestSupport.hpp"

using namespace engine;

namespace {

// Runs the localisation calls against the project's own content and follows a term until it
// reaches a component. Label stands in for a real text widget: it stores whatever SetLocalizedText
// hands it, so a test can read what would be shown. Localize sits on the same GameObject and
// pushes the text of its term into the Label. Changing the language does not touch shown texts;
// LocalizeAll does that and also calls the listeners.
class Label : public Behaviour, public TextTarget {
    ENGINE_TYPE(Label, Behaviour)

public:
    std::string text;
    void SetLocalizedText(const std::string& t) override { text = t; }
};

class LocalizationTest : public testsupport::EngineTest {};

}  // namespace

TEST_F(LocalizationTest, BothLanguagesComeFromContentWithEnglishFirst) {
    auto langs = Localization::languages();
    ASSERT_GE(langs.size(), 2u);
    EXPECT_EQ(langs[0], "English");
    // Only the place of English is fixed; the other language may stand anywhere in the list.
    EXPECT_NE(std::find(langs.begin(), langs.end(), "Chinese (Simplified)"), langs.end());
    EXPECT_EQ(Localization::currentLanguage(), "English");
    EXPECT_EQ(Localization::GetTranslation("Hard"), "Hard");
    EXPECT_EQ(Localization::GetTranslation("Hard", "Chinese (Simplified)"), "困难");
    EXPECT_EQ(Localization::GetTranslation("no_such_term"), "") << "a missing term reads as empty text";
}

TEST_F(LocalizationTest, TheChosenLanguageIsSavedAndComesBackNextRun) {
    ASSERT_TRUE(Localization::SetCurrentLanguage("Chinese (Simplified)"));
    EXPECT_EQ(Localization::GetTranslation("Normal"), "普通");
    EXPECT_EQ(PlayerPrefs::GetString(Localization::LANGUAGE_PREF), "Chinese (Simplified)");
    // A new run over the same data directory.
    Engine::Shutdown();
    // The same options are passed again, so the second run finds the preference that
    // SetCurrentLanguage stored in the first.
    Engine::Init(options);
    EXPECT_EQ(Localization::currentLanguage(), "Chinese (Simplified)");
    // An unknown language returns false, logs an error and leaves the current choice as it was.
    EXPECT_FALSE(Localization::SetCurrentLanguage("Klingon"));
    EXPECT_EQ(Localization::currentLanguage(), "Chinese (Simplified)");
    EXPECT_TRUE(log->Contains(LogLevel::Error, "no language 'Klingon'"));
}

TEST_F(LocalizationTest, LocalizeShowsTheTermTextAndFollowsLanguageChanges) {
    auto* go = GameObject::Create("Title");
    auto* label = go->AddComponent<Label>();
    auto* loc = go->AddComponent<Localize>();
    // Setting the term fills the label at once, without a frame step or a call to LocalizeAll.
    loc->SetTerm("demo_title");
    EXPECT_EQ(label->text, "Engine showcase");
    Localization::SetCurrentLanguage("Chinese (Simplified)");
    EXPECT_EQ(label->text, "Engine showcase") << "nothing changes until the texts are re-localised";
    int notified = 0;
    int id = Localization::AddListener([&] { ++notified; });
    Localization::LocalizeAll();
    EXPECT_EQ(label->text, "引擎展示");
    EXPECT_EQ(notified, 1);
    // The listener captures a local by reference, so it is removed before that local goes out of
    // scope.
    Localization::RemoveListener(id);
    loc->SetTerm("untranslated_term");
    EXPECT_EQ(label->text, "untranslated_term") << "a term without text shows the term itself";
}
