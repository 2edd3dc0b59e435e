// The developer menu: its level buttons, built once however often the scene opens, and its
// campaign, gem and test-battle buttons.

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/content/Resources.hpp"
#include "engine/content/SceneManager.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/Text.hpp"
#include "game/battle/Game.hpp"
#include "game/frontend/DebugController.hpp"
#include "game/frontend/LoadingScreen.hpp"
#include "game/modes/Personality.hpp"
#include "game/progression/CampaignData.hpp"
#include "game/progression/ShopData.hpp"
#include "tests/support/TestSupport.hpp"

using namespace engine;

namespace {

// Builds by hand the small piece of scene the menu needs: a list holding a button template and
// leftover rows. Developer mode is on by default, since the menu builds its buttons only then.
class DebugControllerTest : public testsupport::EngineTest {
public:
    DebugControllerTest() { options.developer = true; }

protected:
    GameObject* list = nullptr;
    GameObject* prefab = nullptr;

    // Puts the template in the list first and the leftover rows after it, so a test can tell
    // whether clearing the list spares the template.
    void SetUp() override {
        testsupport::EngineTest::SetUp();
        list = GameObject::CreateUI("Levels");
        prefab = GameObject::CreateUI("LevelButton");
        prefab->transform()->SetParent(list->transform(), false);
        prefab->AddComponent<Button>();
        auto* label = GameObject::CreateUI("Label");
        label->transform()->SetParent(prefab->transform(), false);
        label->AddComponent<Text>()->SetText("template");
        // What a layout left behind: it must go when the menu starts.
        for (const char* stale : {"Stale1", "Stale2"})
            GameObject::CreateUI(stale)->transform()->SetParent(list->transform(), false);
    }

    // The fields are filled in before any frame runs, because the menu reads them when it starts.
    // The caller has to step before looking at the list.
    DebugController* MakeMenu(std::vector<std::string> names) {
        auto* menu = GameObject::Create("DebugController")->AddComponent<DebugController>();
        menu->levelContent = list;
        menu->buttonPrefab = prefab;
        menu->levelNames = std::move(names);
        return menu;
    }

    // Returns the labels in list order without the template. A row that has no text component is
    // reported as "(no text)", which is how the leftover rows show up.
    std::vector<std::string> ListedButtons() const {
        std::vector<std::string> labels;
        Transform* t = list->transform();
        for (int i = 0; i < t->childCount(); ++i) {
            GameObject* child = t->GetChild(i)->gameObject();
            if (child == prefab) continue;
            auto* text = child->GetComponentInChildren<Text>(true);
            labels.push_back(text ? text->text : "(no text)");
        }
        return labels;
    }
};

// The second menu finds the first one's buttons in the same list and must clear them like any
// leftover row; otherwise four would be listed instead of two.
TEST_F(DebugControllerTest, StartingAgainBuildsTheLevelButtonsOnceWithTheTemplateHidden) {
    MakeMenu({"Level1", "Skirmish"});
    Step(2);
    EXPECT_EQ(ListedButtons(), (std::vector<std::string>{"Level1", "Skirmish"}));
    EXPECT_FALSE(prefab->activeSelf());
    EXPECT_EQ(list->transform()->GetChild(0)->gameObject(), prefab) << "the first child stays";

    // The scene opened again over the same list.
    MakeMenu({"Level1", "Skirmish"});
    Step(2);
    EXPECT_EQ(ListedButtons(), (std::vector<std::string>{"Level1", "Skirmish"}));
}

TEST_F(DebugControllerTest, ALevelButtonSetsTheLevelAndLoadsTheBattle) {
    MakeMenu({"Skirmish"});
    Step(2);
    Transform* t = list->transform();
    ASSERT_EQ(t->childCount(), 2);
    // Child 0 is the hidden template, so child 1 is the level's button.
    t->GetChild(1)->gameObject()->GetComponent<Button>()->onClick.Invoke();
    EXPECT_EQ(Game::levelToLoad, "Skirmish");
    EXPECT_TRUE(LoadingScreen::IsLoadPending());
    // The load is only pending after the click, so time has to pass before the battle scene
    // becomes active.
    StepSeconds(0.5f);
    EXPECT_EQ(SceneManager::GetActiveScene().name(), "Game");
}

// Each press adds 200 gems. Resetting the data in memory before each Load makes the value come
// from storage, so a press that forgot to save would be caught.
TEST_F(DebugControllerTest, AddGemsTwiceAddsFourHundredAndSavesAfterEachPress) {
    DebugController* menu = MakeMenu({});
    Step(1);
    ShopData::Load();
    const int before = ShopData::gems;
    menu->AddGems();
    ShopData::ResetForTests();
    ShopData::Load();
    EXPECT_EQ(ShopData::gems, before + 200) << "saved after the first press";
    menu->AddGems();
    ShopData::ResetForTests();
    ShopData::Load();
    EXPECT_EQ(ShopData::gems, before + 400) << "saved after the second press";
}

// The test begins at the level a reset returns to, so after one step forward the reset must land
// on start again.
TEST_F(DebugControllerTest, NextLevelAndResetCampaignActOnTheSelectedSlot) {
    DebugController* menu = MakeMenu({});
    Step(1);
    CampaignData::Load();
    const int start = CampaignData::level;
    menu->NextLevel();
    CampaignData::Load();
    EXPECT_EQ(CampaignData::level, start + 1);
    menu->ResetCampaign();
    CampaignData::Load();
    EXPECT_EQ(CampaignData::level, start);
}

// The failed load of the opponent has to stop the button before it changes anything, so the level
// set here must still be there and no scene may be requested.
TEST_F(DebugControllerTest, WithoutTheTestOpponentTheTournamentButtonSaysSoAndStays) {
    DebugController* menu = MakeMenu({});
    Step(1);
    Game::levelToLoad = "Level1";
    menu->TestGamerPersonality();
    EXPECT_TRUE(log->Contains(LogLevel::Error, "Personalities/Gamer"));
    EXPECT_EQ(Game::levelToLoad, "Level1");
    EXPECT_FALSE(LoadingScreen::IsLoadPending());
}

TEST_F(DebugControllerTest, TheLevelListFollowsTheContentFolder) {
    const std::vector<std::string> found = DebugController::FindLevelNames();
    EXPECT_NE(std::find(found.begin(), found.end(), "Level1"), found.end());
    EXPECT_NE(std::find(found.begin(), found.end(), "Skirmish"), found.end());
    DebugController* menu = MakeMenu({"Authored"});
    Step(2);
    EXPECT_EQ(menu->levelNames, found);
}

// The intro is followed by whatever levelToLoad names, so the button must replace the earlier
// choice with Level1 before the scene changes.
TEST_F(DebugControllerTest, PlayIntroLoadsTheIntroWithTheFirstLevelToFollow) {
    DebugController* menu = MakeMenu({});
    Step(1);
    Game::levelToLoad = "Skirmish";
    menu->PlayIntro();
    EXPECT_EQ(Game::levelToLoad, "Level1");
    StepSeconds(0.5f);
    EXPECT_EQ(SceneManager::GetActiveScene().name(), "Intro");
}

// A content folder that holds the tournament's test opponent (the real one comes with the
// tournament's content).
class DebugControllerTournamentTest : public DebugControllerTest {
public:
    // Members are built before the constructor's body runs, so the temporary folder already exists
    // here although it is declared further down. The file must be written and the option set
    // before SetUp.
    DebugControllerTournamentTest() {
        std::filesystem::create_directories(content.path() / "Personalities");
        std::ofstream(content.path() / "Personalities" / "Gamer.json")
            << R"({"name": "Gamer", "components": [{"type": "Personality", "name": "Gamer"}]})";
        options.contentDir = content.path().string();
    }

protected:
    // Owned by the fixture, so the folder lasts as long as the test that reads from it.
    testsupport::TempDir content;
};

TEST_F(DebugControllerTournamentTest, TheTournamentButtonLoadsTheTestLevelAgainstTheGamer) {
    auto gamer = Resources::Load("Personalities/Gamer");
    ASSERT_NE(gamer, nullptr);
    Personality* personality = gamer->GetComponent<Personality>();
    ASSERT_NE(personality, nullptr);
    // The JSON gives no type, so it is set on the loaded object. The check on personalityToLoad
    // below relies on the menu's own load returning this same object.
    personality->type = Personality::Type::GAMER;
    DebugController* menu = MakeMenu({});
    Step(1);
    menu->TestGamerPersonality();
    EXPECT_EQ(Game::levelToLoad, DebugController::TEST_TOURNAMENT_LEVEL);
    EXPECT_EQ(Game::personalityToLoad.Get(), personality);
    EXPECT_TRUE(log->Contains("GAMER")) << "the opponent is logged";
    // The scene change began: this small content folder has no loading overlay for it.
    EXPECT_TRUE(log->Contains("Missing content template: LoadingScreen"));
}

class DebugControllerPlayerTest : public DebugControllerTest {
public:
    // Runs after the base constructor, so it overrides the developer mode switched on there.
    DebugControllerPlayerTest() { options.developer = false; }
};

// The menu must leave the list and its level names untouched, which is why both leftover rows are
// still present, and request the main menu instead.
TEST_F(DebugControllerPlayerTest, OutsideDeveloperModeTheMenuBuildsNothingAndGoesBack) {
    DebugController* menu = MakeMenu({"Level1"});
    Step(2);
    EXPECT_EQ(ListedButtons(), (std::vector<std::string>{"(no text)", "(no text)"})) << "only the stale rows";
    EXPECT_EQ(menu->levelNames, (std::vector<std::string>{"Level1"}));
    EXPECT_TRUE(LoadingScreen::IsLoadPending());
    StepSeconds(0.5f);
    EXPECT_EQ(SceneManager::GetActiveScene().name(), "MainMenu");
}

}  // namespace
