// The main menu's one-time gift and tournament gate, the campaign menu and its save-slot cards,
// the guide's paged panels and the language list.

#include <memory>
#include <string>
#include <vector>

#include "engine/content/Instantiate.hpp"
#include "engine/content/Resources.hpp"
#include "engine/content/SceneManager.hpp"
#include "engine/content/Template.hpp"
#include "engine/data/PlayerPrefs.hpp"
#include "engine/i18n/Localization.hpp"
#include "engine/i18n/Localize.hpp"
#include "engine/input/InputQueue.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/Text.hpp"
#include "game/battle/Game.hpp"
#include "game/battle/MenuMusic.hpp"
#include "game/frontend/CampaignMenu.hpp"
#include "game/frontend/GameGuide.hpp"
#include "game/frontend/LanguageSelectMenu.hpp"
#include "game/frontend/LoadingScreen.hpp"
#include "game/frontend/MainMenu.hpp"
#include "game/frontend/MainMenuDecor.hpp"
#include "game/frontend/PlayMenu.hpp"
#include "game/frontend/SaveSlot.hpp"
#include "game/progression/CampaignData.hpp"
#include "game/progression/ShopData.hpp"
#include "game/services/RateMenu.hpp"
#include "game/services/TamseyManager.hpp"
#include "tests/support/TestSupport.hpp"

namespace {

using engine::GameObject;

GameObject* Child(GameObject* parent, const std::string& name) {
    GameObject* go = GameObject::Create(name);
    go->transform()->SetParent(parent->transform(), false);
    return go;
}

engine::Text* TextChild(GameObject* parent, const std::string& name) {
    GameObject* go = GameObject::CreateUI(name);
    go->transform()->SetParent(parent->transform(), false);
    return go->AddComponent<engine::Text>();
}

// Writes a campaign record into a slot as the game would have saved it.
void SaveCampaign(int slot, int level, int difficulty, float seconds, bool finished) {
    // The slot is chosen before Load and Save so that both work on its record. It stays selected
    // afterwards, so the last call decides which slot a test starts with.
    CampaignData::SetSaveSlot(slot);
    CampaignData::Load();
    CampaignData::level = level;
    CampaignData::difficulty = difficulty;
    CampaignData::time = seconds;
    CampaignData::isCampaignFinished = finished;
    CampaignData::Save();
}

class MenusTest : public testsupport::EngineTest {
protected:
    void SetUp() override {
        testsupport::EngineTest::SetUp();
        // The tests compare English texts and some of them switch the language, so each starts
        // from English.
        ASSERT_TRUE(engine::Localization::SetCurrentLanguage("English"));
    }

    // Three cards under one parent, as the campaign menu's scene has them, built while hidden so
    // that the fields are set before the first enable.
    struct Card {
        SaveSlot* slot = nullptr;
        engine::Text* title = nullptr;
        engine::Text* progress = nullptr;
        engine::Text* finished = nullptr;
        engine::Button* remove = nullptr;
        GameObject* confirm = nullptr;
        GameObject* previews = nullptr;
    };
    // The order of creation matters: a card takes its slot number from its position under the
    // parent. The caller switches the cards on, after any change of order.
    std::vector<Card> MakeCards(GameObject* parent) {
        std::vector<Card> cards;
        for (int i = 0; i < 3; ++i) {
            GameObject* go = Child(parent, "Slot" + std::to_string(i));
            go->SetActive(false);
            Card c;
            c.slot = go->AddComponent<SaveSlot>();
            c.title = TextChild(go, "Title");
            c.progress = TextChild(go, "Progress");
            c.finished = TextChild(go, "Finished");
            c.remove = Child(go, "Delete")->AddComponent<engine::Button>();
            c.confirm = Child(go, "Confirm");
            c.previews = Child(go, "Previews");
            // One preview per level, with level n at index n - 1.
            for (int p = 0; p < 12; ++p) Child(c.previews, "Level" + std::to_string(p + 1));
            c.slot->titleText = c.title;
            c.slot->currentProgressText = c.progress;
            c.slot->campaignedFinishedText = c.finished;
            c.slot->deleteButton = c.remove;
            c.slot->confirmDeletion = c.confirm;
            c.slot->levelPreviews = c.previews;
            cards.push_back(c);
        }
        return cards;
    }
    static std::vector<int> ShownPreviews(const Card& c) {
        std::vector<int> shown;
        for (int i = 0; i < c.previews->transform()->childCount(); ++i)
            if (c.previews->transform()->GetChild(i)->gameObject()->activeSelf()) shown.push_back(i);
        return shown;
    }
};

TEST_F(MenusTest, TheFreeChestForLongStandingPlayersIsDecidedOncePerInstallation) {
    struct Case {
        int timesOpened;
        bool attemptedBefore;
        int boxes;
    };
    // The gift needs at least three launches: 2 gives nothing, 3 and 10 give one box. A stored
    // attempt rules it out even at 3.
    const Case cases[] = {{0, false, 0}, {2, false, 0}, {3, false, 1}, {3, true, 0}, {10, false, 1}};
    for (const Case& c : cases) {
        // The preferences are emptied before the shop is reset and loaded, so that Load finds
        // nothing left from the case before.
        engine::PlayerPrefs::DeleteAll();
        ShopData::ResetForTests();
        ShopData::Load();
        engine::PlayerPrefs::SetInt(MainMenu::TIMES_OPENED_KEY, c.timesOpened);
        if (c.attemptedBefore) engine::PlayerPrefs::SetInt(MainMenu::FREE_CHEST_KEY, 1);
        // The result is taken as a difference, so the case does not depend on what a fresh
        // inventory holds.
        const int before = ShopData::GetNumberOfItemInInventory(ShopData::Item::BASIC_LOOT_BOX);
        MainMenu::GiveLongTermUserFreeChestOnce();
        // A later start, even after more launches, gives nothing more.
        engine::PlayerPrefs::SetInt(MainMenu::TIMES_OPENED_KEY, c.timesOpened + 5);
        MainMenu::GiveLongTermUserFreeChestOnce();
        EXPECT_EQ(ShopData::GetNumberOfItemInInventory(ShopData::Item::BASIC_LOOT_BOX) - before, c.boxes)
            << "opened " << c.timesOpened << (c.attemptedBefore ? ", attempted" : "");
        // The decision is stored even when no box was given. That is why a player with 2 launches
        // gets nothing at the second call, although the count is 7 by then.
        EXPECT_EQ(engine::PlayerPrefs::GetInt(MainMenu::FREE_CHEST_KEY, 0), 1);
    }
}

TEST_F(MenusTest, ASaveSlotCardShowsItsSlotFinishedEmptyOrInProgress) {
    SaveCampaign(0, 12, 1, 3903.7f, true);  // 1 h 5 min 3 s on Hard, finished
    // Slot 1 is left without a record, so that the middle card is the empty one.
    SaveCampaign(2, 3, 0, 125.0f, false);
    GameObject* parent = GameObject::Create("Slots");
    std::vector<Card> cards = MakeCards(parent);
    for (Card& c : cards) c.slot->gameObject()->SetActive(true);

    const Card& done = cards[0];
    EXPECT_EQ(done.slot->saveIndex, 0);
    // Active here means that the slot holds a campaign, not that it is the selected one: cards 0
    // and 2 both have it set.
    EXPECT_TRUE(done.slot->isActiveSaveSlot);
    EXPECT_FALSE(done.title->gameObject()->activeSelf());
    // Minutes are not split into hours and the fraction is dropped: 3903.7 s is 65 * 60 + 3, shown
    // as 65:03.
    EXPECT_EQ(done.progress->text, "Hard (65:03)");
    EXPECT_TRUE(done.finished->gameObject()->activeSelf());
    EXPECT_EQ(done.finished->text, "Campaign Finished");
    EXPECT_EQ(ShownPreviews(done), std::vector<int>{11});
    EXPECT_TRUE(done.remove->gameObject()->activeSelf());

    const Card& empty = cards[1];
    EXPECT_EQ(empty.slot->saveIndex, 1);
    EXPECT_FALSE(empty.slot->isActiveSaveSlot);
    EXPECT_EQ(empty.title->text, "New Campaign");
    EXPECT_EQ(empty.progress->text, "");
    EXPECT_FALSE(empty.finished->gameObject()->activeSelf());
    EXPECT_TRUE(ShownPreviews(empty).empty());
    // An empty slot offers nothing to delete, so its button is hidden.
    EXPECT_FALSE(empty.remove->gameObject()->activeSelf());

    const Card& going = cards[2];
    EXPECT_EQ(going.slot->saveIndex, 2);
    EXPECT_TRUE(going.slot->isActiveSaveSlot);
    EXPECT_EQ(going.title->text, "Continue Campaign (02:05)");
    EXPECT_EQ(going.progress->text, "Level 3 (Normal)");
    EXPECT_EQ(ShownPreviews(going), std::vector<int>{2});
    EXPECT_FALSE(going.confirm->activeSelf());

    // In Chinese the same card reads its terms in Chinese.
    ASSERT_TRUE(engine::Localization::SetCurrentLanguage("Chinese (Simplified)"));
    // Refreshed by hand, because this card was already filled in while the language was English.
    going.slot->Refresh();
    // Built from the translation table, so a reworded translation does not break the test.
    EXPECT_EQ(going.progress->text, engine::Localization::GetTranslation("Level") + " 3 (" +
                                        engine::Localization::GetTranslation("Normal") + ")");
    EXPECT_NE(going.title->text.find("(02:05)"), std::string::npos);
    // The word from the English title must be gone, which shows that the title was translated and
    // not just kept.
    EXPECT_EQ(going.title->text.find("Continue"), std::string::npos) << going.title->text;
}

TEST_F(MenusTest, TheSlotComesFromTheCardsPosition) {
    SaveCampaign(1, 4, 2, 10.0f, false);
    GameObject* parent = GameObject::Create("Slots");
    std::vector<Card> cards = MakeCards(parent);
    // The first card moved to the end reads slot 2, and the middle one becomes slot 0.
    cards[0].slot->transform()->SetSiblingIndex(2);
    for (Card& c : cards) c.slot->gameObject()->SetActive(true);
    // After the move the order is the second card, the third and then the first, so they read
    // slots 0, 1 and 2. The saved campaign in slot 1 therefore appears on the third card.
    EXPECT_EQ(cards[0].slot->saveIndex, 2);
    EXPECT_EQ(cards[1].slot->saveIndex, 0);
    EXPECT_EQ(cards[2].slot->saveIndex, 1);
    EXPECT_EQ(cards[2].progress->text, "Level 4 (Insane)");
}

TEST_F(MenusTest, DeletingTakesTwoPressesAndTheEmptiedSlotStartsANewCampaignThere) {
    SaveCampaign(1, 5, 0, 300.0f, false);
    GameObject* menuObject = GameObject::Create("Menu");
    CampaignMenu* menu = menuObject->AddComponent<CampaignMenu>();
    GameObject* slots = Child(menuObject, "Slots");
    GameObject* newGame = Child(menuObject, "NewCampaign");
    // Both screens are set before the first frame, in which the menu looks for a save and shows
    // one of them.
    menu->pickSaveSlotsScreen = slots;
    menu->startNewGameScreen = newGame;
    std::vector<Card> cards = MakeCards(slots);
    for (Card& c : cards) c.slot->gameObject()->SetActive(true);
    Step(1);
    EXPECT_TRUE(slots->activeSelf()) << "a save exists: the menu opens on the cards";
    EXPECT_FALSE(newGame->activeSelf());

    Card& card = cards[1];
    // The first press deletes nothing. It swaps the delete button for the confirmation, and
    // cancelling swaps them back.
    card.slot->DeleteSaveSlot();
    EXPECT_TRUE(card.confirm->activeSelf());
    EXPECT_FALSE(card.remove->gameObject()->activeSelf());
    card.slot->CancelDeletion();
    EXPECT_FALSE(card.confirm->activeSelf());
    EXPECT_TRUE(card.remove->gameObject()->activeSelf());
    EXPECT_TRUE(engine::PlayerPrefs::HasKey("campaign1")) << "a cancelled deletion keeps the slot";

    card.slot->DeleteSaveSlot();
    card.slot->ConfirmDeletion();
    // The slot's record is stored under "campaign" and its index, so a missing key means that the
    // deletion reached storage and not just the card.
    EXPECT_FALSE(engine::PlayerPrefs::HasKey("campaign1"));
    EXPECT_EQ(card.title->text, "New Campaign");
    EXPECT_FALSE(card.slot->isActiveSaveSlot);

    // An empty card selects its own slot before the difficulties open, so the new campaign goes
    // into slot 1. A menu opened without a save uses slot 0.
    card.slot->OnButtonPress();
    EXPECT_EQ(CampaignData::saveSlotIndex, 1);
    EXPECT_TRUE(newGame->activeSelf());
    EXPECT_FALSE(slots->activeSelf());
}

TEST_F(MenusTest, WithNoSaveTheMenuOpensOnTheDifficultiesForSlotZeroAndANewCampaignStartsLevelOne) {
    // Another slot is selected first, so that the change to 0 can be seen.
    CampaignData::SetSaveSlot(2);
    GameObject* menuObject = GameObject::Create("Menu");
    CampaignMenu* menu = menuObject->AddComponent<CampaignMenu>();
    GameObject* slots = Child(menuObject, "Slots");
    GameObject* newGame = Child(menuObject, "NewCampaign");
    menu->pickSaveSlotsScreen = slots;
    menu->startNewGameScreen = newGame;
    Step(1);
    EXPECT_TRUE(newGame->activeSelf());
    EXPECT_FALSE(slots->activeSelf());
    EXPECT_EQ(CampaignData::saveSlotIndex, 0);
    // Going back leads to the cards even though there is no save to show on them.
    menu->BackButton();
    EXPECT_TRUE(slots->activeSelf());
    EXPECT_FALSE(newGame->activeSelf());

    // A different value, so that Level1 below must come from starting the campaign.
    Game::levelToLoad = "Skirmish";
    menu->StartNewCampaignWithDifficulty(1);
    EXPECT_EQ(Game::levelToLoad, "Level1");
    // Read through the slot, which shows that the new campaign was written to slot 0 with
    // difficulty 1 and progress at level 1.
    EXPECT_EQ(CampaignData::GetSaveSlotDifficulty(0), 1);
    EXPECT_EQ(CampaignData::GetSaveSlotProgress(0), 1);
    EXPECT_TRUE(CampaignData::isTrackingTotalPlayTime);
    ASSERT_TRUE(LoadingScreen::loadingAsyncOperation);
    EXPECT_EQ(LoadingScreen::loadingAsyncOperation->sceneName(), "Game");
}

TEST_F(MenusTest, APagedPanelShowsOnlyTheArrowsThatLeadSomewhere) {
    struct Case {
        int pages;
        int page;
        bool left, right;
        const char* label;
    };
    // The label counts from 1 and the page index from 0. A single page is first and last at once,
    // so both arrows are hidden.
    const Case cases[] = {{3, 0, false, true, "Page 1/3"},
                          {3, 1, true, true, "Page 2/3"},
                          {3, 2, true, false, "Page 3/3"},
                          {1, 0, false, false, "Page 1/1"}};
    for (const Case& c : cases) {
        GameObject* panel = GameObject::Create("Panel");
        // Kept inactive until its pages, arrows and number exist, so that the component first runs
        // with everything in place.
        panel->SetActive(false);
        // The controls live outside the panel, because the panel's children are its pages and an
        // arrow among them would count as one.
        GameObject* controls = GameObject::Create("Controls");
        InfoPages* info = panel->AddComponent<InfoPages>();
        for (int i = 0; i < c.pages; ++i) Child(panel, "Page" + std::to_string(i));
        info->leftArrow = Child(controls, "Left");
        info->rightArrow = Child(controls, "Right");
        info->pageNumber = TextChild(controls, "Number");
        panel->SetActive(true);
        Step(1);
        info->SetPageActive(c.page);
        EXPECT_EQ(info->leftArrow->activeSelf(), c.left) << c.label;
        EXPECT_EQ(info->rightArrow->activeSelf(), c.right) << c.label;
        EXPECT_EQ(info->pageNumber->text, c.label);
        for (int i = 0; i < c.pages; ++i)
            EXPECT_EQ(panel->transform()->GetChild(i)->gameObject()->activeSelf(), i == c.page) << c.label;
        engine::Object::DestroyImmediate(panel);
        // Not a child of the panel, so destroying the panel leaves it behind.
        engine::Object::DestroyImmediate(controls);
    }
}

TEST_F(MenusTest, ThePreviousArrowOnTheFirstPageStaysThereAndAPanelWithoutPagesIsSafe) {
    GameObject* panel = GameObject::Create("Panel");
    panel->SetActive(false);
    // The arrows and the page number stay unset, so turning pages must work without them.
    InfoPages* info = panel->AddComponent<InfoPages>();
    for (int i = 0; i < 2; ++i) Child(panel, "Page" + std::to_string(i));
    panel->SetActive(true);
    Step(1);
    info->PreviousPage();
    EXPECT_EQ(info->currentPage, 0);
    info->NextPage();
    // With two pages the second call has nowhere to go and stays on index 1 instead of wrapping
    // round to 0.
    info->NextPage();
    EXPECT_EQ(info->currentPage, 1);

    GameObject* bare = GameObject::Create("Bare");
    // Without children there is no page to turn to; both calls must leave the index at 0.
    InfoPages* none = bare->AddComponent<InfoPages>();
    Step(1);
    none->NextPage();
    none->PreviousPage();
    EXPECT_EQ(none->currentPage, 0);
}

TEST_F(MenusTest, ChoosingALanguageIsSavedAppliedAtOnceAndMarksItsCard) {
    GameObject* panel = GameObject::Create("Languages");
    panel->SetActive(false);
    LanguageSelectMenu* menu = panel->AddComponent<LanguageSelectMenu>();
    GameObject* list = Child(panel, "List");
    GameObject* prefab = Child(list, "Card");
    LanguageCard* card = prefab->AddComponent<LanguageCard>();
    prefab->AddComponent<engine::Button>();
    TextChild(prefab, "Label");
    card->selectedImage = Child(prefab, "Selected");
    menu->languageCardPrefab = card;
    // Pairs the name the localization knows a language by with the label its card shows.
    menu->flags = {{"English", "English"}, {"Chinese (Simplified)", "简体中文"}};

    GameObject* title = GameObject::CreateUI("Title");
    auto* text = title->AddComponent<engine::Text>();
    // A text elsewhere that follows the term, used to see whether a new language reaches texts
    // that already exist.
    title->AddComponent<engine::Localize>()->SetTerm("Level");
    Step(1);
    EXPECT_EQ(text->text, "Level");

    // Called directly, as the panel is inactive. It makes one card per entry in flags from the
    // template, and the cards keep that order.
    menu->Load();
    ASSERT_EQ(menu->cards.size(), 2u);
    EXPECT_FALSE(prefab->activeSelf()) << "the template hides";
    LanguageCard* english = menu->cards[0].Get();
    LanguageCard* chinese = menu->cards[1].Get();
    ASSERT_TRUE(english && chinese);
    // The argument includes inactive objects, which is needed because the whole panel is still
    // hidden.
    EXPECT_EQ(chinese->GetComponentInChildren<engine::Text>(true)->text, "简体中文");
    EXPECT_TRUE(english->selectedImage->activeSelf());
    EXPECT_FALSE(chinese->selectedImage->activeSelf());

    chinese->GetComponent<engine::Button>()->onClick.Invoke();
    EXPECT_EQ(engine::Localization::currentLanguage(), "Chinese (Simplified)");
    EXPECT_EQ(engine::PlayerPrefs::GetString(engine::Localization::LANGUAGE_PREF), "Chinese (Simplified)");
    // Checked without running a frame in between, so the change must reach the text during the
    // click itself.
    EXPECT_EQ(text->text, engine::Localization::GetTranslation("Level", "Chinese (Simplified)"));
    // If the translation were the same as the English word, the comparison above would prove
    // nothing.
    EXPECT_NE(text->text, "Level");
    EXPECT_FALSE(english->selectedImage->activeSelf());
    EXPECT_TRUE(chinese->selectedImage->activeSelf());

    // The back key closes the panel.
    panel->SetActive(true);
    engine::InputQueue::KeyTap(engine::KeyCode::ESCAPE);
    Step(1);
    EXPECT_FALSE(panel->activeSelf());
}

TEST_F(MenusTest, ABackKeyPressWhileTheRatingPopupShowsOnlyClosesThePopup) {
    auto bridgeTemplate = engine::Resources::Load<engine::Template>("TamseyManager");
    auto rateTemplate = engine::Resources::Load<engine::Template>("RateMenu");
    ASSERT_TRUE(bridgeTemplate && rateTemplate);
    engine::Instantiate(bridgeTemplate);
    GameObject* rate = engine::Instantiate(rateTemplate);
    ASSERT_TRUE(rate);
    // Gives both new objects their first frames, in which the bridge must have set its instance.
    Step(2);
    TamseyManager* bridge = TamseyManager::instance.Get();
    ASSERT_TRUE(bridge);
    GameObject* exitPanel = bridge->m_exitPanel.Get();
    ASSERT_TRUE(exitPanel);
    ASSERT_FALSE(exitPanel->activeSelf());

    rate->SetActive(true);
    Step(1);
    engine::InputQueue::KeyTap(engine::KeyCode::ESCAPE);
    // Two frames, so that a back key still seen one frame after the popup closes would show up as
    // an open exit panel.
    Step(2);
    EXPECT_FALSE(rate->activeSelf()) << "the popup's back key closes it";
    EXPECT_FALSE(exitPanel->activeSelf()) << "and does not also open the exit panel";

    // The popup is closed now, so the same key must reach the exit panel: the first press was used
    // up, not the key switched off.
    engine::InputQueue::KeyTap(engine::KeyCode::ESCAPE);
    Step(2);
    EXPECT_TRUE(exitPanel->activeSelf()) << "with no popup the back key opens the exit panel";
}

TEST_F(MenusTest, TheVersionLabelGoesWithoutASceneLoadLoggerAndReadsTheVersionWithOne) {
    GameObject* label = GameObject::CreateUI("Version");
    label->AddComponent<VersionDisplay>();
    engine::Text* text = TextChild(label, "Text");
    // The handle tells whether the label still exists; the raw pointers to it and its text are
    // stale after the next frame and are set again below.
    engine::Handle<GameObject> handle(label);
    Step(1);
    EXPECT_FALSE(handle) << "no logger: the label is destroyed";

    auto logger = engine::Resources::Load<engine::Template>("GoogleAnalyticsVornhal");
    ASSERT_TRUE(logger);
    engine::Instantiate(logger);
    // The logger gets a frame of its own before the new label appears, so that the label finds it
    // on its first frame.
    Step(1);
    label = GameObject::CreateUI("Version");
    label->AddComponent<VersionDisplay>();
    text = TextChild(label, "Text");
    Step(1);
    EXPECT_EQ(text->text, "v " + engine::Application::version());
}

TEST_F(MenusTest, TheEnglishPictureShowsForEveryLanguageNamedEnglish) {
    GameObject* holder = GameObject::Create("Picture");
    auto* swap = holder->AddComponent<ShowOrHideEnglish>();
    GameObject* english = Child(holder, "English");
    GameObject* other = Child(holder, "Alternate");
    swap->english = english;
    swap->alternate = other;
    Step(1);
    EXPECT_TRUE(english->activeSelf());
    // English has a picture of its own and the alternate serves other languages, so exactly one of
    // the two shows.
    EXPECT_FALSE(other->activeSelf()) << "English: the general picture hides";
    ASSERT_TRUE(engine::Localization::SetCurrentLanguage("Chinese (Simplified)"));
    Step(1);
    EXPECT_FALSE(english->activeSelf());
    EXPECT_TRUE(other->activeSelf());
    // Switching back shows that the choice follows the language both ways and is not made once at
    // the start.
    ASSERT_TRUE(engine::Localization::SetCurrentLanguage("English"));
    Step(1);
    EXPECT_TRUE(english->activeSelf());
    EXPECT_FALSE(other->activeSelf());
}

TEST_F(MenusTest, TheTournamentWaitsForTheTutorialInBothMenusAndThePlayMenuStopsTheMusicFirst) {
    struct Case {
        bool playMenu;
        int seenTutorial;
    };
    for (const Case c : {Case{false, 0}, Case{false, 1}, Case{true, 0}, Case{true, 1}}) {
        // Clears the load begun by an earlier case, which would otherwise still count as pending
        // here.
        LoadingScreen::ResetForTests();
        engine::PlayerPrefs::SetInt(MainMenu::SEEN_TUTORIAL_KEY, c.seenTutorial);
        GameObject* music = GameObject::Create("Music");
        // The instance is set by hand, so that the menu finds this case's music object.
        MenuMusic::instance = music->AddComponent<MenuMusic>();
        engine::Handle<GameObject> musicHandle(music);
        GameObject* menuObject = GameObject::Create("Menu");
        GameObject* warning = Child(menuObject, "Warning");
        // Starts hidden, so the warning can become visible only through the button.
        warning->SetActive(false);
        if (c.playMenu) {
            auto* menu = menuObject->AddComponent<PlayMenu>();
            menu->areYouSureForTournamentMenu = warning;
            menu->PlayTournamentButton();
        } else {
            auto* menu = menuObject->AddComponent<MainMenu>();
            menu->areYouSureForTournamentMenu = warning;
            menu->PlayTournamentButton();
        }
        const std::string label = std::string(c.playMenu ? "play menu" : "main menu") + ", tutorial seen " +
                                  std::to_string(c.seenTutorial);
        // Without the tutorial the button shows the warning and loads nothing; with it the load
        // starts and the warning stays hidden.
        EXPECT_EQ(warning->activeSelf(), c.seenTutorial == 0) << label;
        EXPECT_EQ(LoadingScreen::IsLoadPending(), c.seenTutorial == 1) << label;
        if (c.seenTutorial == 1) {
            ASSERT_TRUE(LoadingScreen::loadingAsyncOperation) << label;
            EXPECT_EQ(LoadingScreen::loadingAsyncOperation->sceneName(), "Tournament") << label;
        }
        // The play menu stops the music in both of its cases, even when just the warning appears,
        // and does so within the call: no frame has run yet.
        EXPECT_EQ(static_cast<bool>(musicHandle), !c.playMenu)
            << label << ": only the play menu stops the music";
        // Lets a started load run on before the next case resets the loading state.
        StepSeconds(0.5f);
        // The load may have destroyed the music object along with the old scene, so the handle is
        // asked before it is removed.
        if (musicHandle) engine::Object::DestroyImmediate(music);
    }
}

}  // namespace
