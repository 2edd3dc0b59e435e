// The armory: the fill rule of the upgrade bars (the sword's gifted first level, a span of 0), the
// box that animates when it is just filled, previews and buttons by campaign level, the ready button,
// the routing of the way out over mode, where the player came from and the remote flag, the
// barricade purchase of Vudaziz Erido, the full-upgrade achievements and the developer keys.

#include <string>

#include "engine/anim/Animator.hpp"
#include "engine/content/SceneManager.hpp"
#include "engine/input/InputQueue.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/Text.hpp"
#include "game/battle/Game.hpp"
#include "game/frontend/ArmoryMenu.hpp"
#include "game/frontend/LoadingScreen.hpp"
#include "game/frontend/Shop.hpp"
#include "game/modes/VudazizEridoData.hpp"
#include "game/progression/AchievementsData.hpp"
#include "game/progression/CampaignData.hpp"
#include "game/services/RemoteTuningVariables.hpp"
#include "tests/support/TestSupport.hpp"

namespace {

// One row of the table below: level and maxLevel go into FillFor as they are, and fill is the
// fraction of the bar expected back.
struct FillCase {
    const char* upgrade;
    int level;
    int maxLevel;
    float fill;
};

// An ordinary upgrade fills level / maxLevel, so miner_bag at 1 of 3 gives 1/3. The sword counts
// from level 1, (level - 1) / (maxLevel - 1), so 2 of 4 also gives 1/3, and level 0 gives 0
// instead of a negative fill. When nothing is left to count, as with the sword at 1 of 1 or the
// bag at 0 of 0, the bar must be full instead of dividing by zero.
TEST(ArmoryFillTest, BarsCountFromTheSwordsGiftedLevelAndSurviveAnEmptySpan) {
    const FillCase cases[] = {
        {"zazuvevero_sword", 0, 4, 0.0f},        {"zazuvevero_sword", 1, 4, 0.0f},
        {"zazuvevero_sword", 2, 4, 1.0f / 3.0f}, {"zazuvevero_sword", 3, 4, 2.0f / 3.0f},
        {"zazuvevero_sword", 4, 4, 1.0f},        {"miner_bag", 0, 3, 0.0f},
        {"miner_bag", 1, 3, 1.0f / 3.0f},        {"miner_bag", 3, 3, 1.0f},
        {"zazuvevero_sword", 1, 1, 1.0f},        {"miner_bag", 0, 0, 1.0f},
    };
    for (const FillCase& c : cases)
        EXPECT_FLOAT_EQ(ArmoryMenu::FillFor(c.upgrade, c.level, c.maxLevel), c.fill)
            << c.upgrade << " " << c.level << "/" << c.maxLevel;
}

// Writes the campaign state first, opens the real Armory scene over it, then reads the result back
// from the scene's objects by path. Campaign, shop and loading state is static, so it outlives a
// scene and has to be set or reset by the test that depends on it.
class ArmoryMenuTest : public testsupport::EngineTest {
protected:
    // Loads before changing and saves after, so the upgrades already stored in the slot survive.
    // That lets a test call this and SetUpgrade in either order.
    static void SetCampaign(int level, int points) {
        CampaignData::Load();
        CampaignData::level = level;
        CampaignData::upgradePoints = points;
        CampaignData::Save();
    }
    // Uses the same load, change, save sequence as SetCampaign, so each call changes one upgrade
    // and keeps the level, the points and the other upgrades.
    static void SetUpgrade(const std::string& key, int level) {
        CampaignData::Load();
        CampaignData::upgrades.set(key, level);
        CampaignData::Save();
    }
    // Campaign data must be saved before this call, because the menu builds its bars and previews
    // from it. The single step gives the new scene a frame to start before the component is used.
    // Each call replaces armory, so a test that opens the scene in a loop must not keep the old
    // pointer.
    void OpenArmory() {
        ASSERT_TRUE(engine::SceneManager::LoadSceneNow("Armory"));
        Step(1);
        armory = engine::GameObject::Find("Armory")->GetComponent<ArmoryMenu>();
        ASSERT_NE(armory, nullptr);
    }
    static float Fill(const std::string& box) {
        return engine::GameObject::Find("Canvas/Upgrades/" + box + "/Bar/Fill")
            ->GetComponent<engine::Image>()
            ->fillAmount;
    }
    // An object under the canvas, hidden ones too.
    static engine::GameObject* Any(const std::string& path) {
        // The search runs from the canvas's own transform, so paths leave out the leading
        // "Canvas/". A path that does not exist records a failure and returns null.
        engine::Transform* found = engine::GameObject::Find("Canvas")->transform()->Find(path);
        EXPECT_NE(found, nullptr) << path;
        return found ? found->gameObject() : nullptr;
    }
    static engine::GameObject* Done(const std::string& box) { return Any("Upgrades/" + box + "/Done"); }
    // Looks at the state the animator is in now, on layer 0. Tests step a frame before asking, so
    // that a triggered animation has had time to enter Pop.
    static bool Popped(const std::string& box) {
        return Done(box)->GetComponent<engine::Animator>()->GetCurrentAnimatorStateInfo(0).IsName("Pop");
    }
    // Gives the scene name of the load in progress, or an empty string when none was requested, so
    // tests can compare directly without a null check.
    static std::string Requested() {
        return LoadingScreen::loadingAsyncOperation ? LoadingScreen::loadingAsyncOperation->sceneName() : "";
    }

    // Null until OpenArmory has run, and valid only while that scene stays loaded.
    ArmoryMenu* armory = nullptr;
};

// The sword at level 2 and the bag at level 1 show the same third, because the sword's first level
// is not counted. The spear at 3 is full and shows its Done mark from the start.
TEST_F(ArmoryMenuTest, BarsShowTheUpgradeLevelsWhenTheArmoryOpens) {
    SetCampaign(5, 0);
    SetUpgrade("zazuvevero_sword", 2);
    SetUpgrade("miner_bag", 1);
    SetUpgrade("revorazo_spear", 3);
    OpenArmory();
    EXPECT_FLOAT_EQ(Fill("zazuvevero_sword"), 1.0f / 3.0f);
    EXPECT_FLOAT_EQ(Fill("miner_bag"), 1.0f / 3.0f);
    EXPECT_FLOAT_EQ(Fill("miner_pickaxe"), 0.0f);
    EXPECT_FLOAT_EQ(Fill("revorazo_spear"), 1.0f);
    EXPECT_TRUE(Done("revorazo_spear")->activeSelf());
    EXPECT_FALSE(Done("miner_bag")->activeSelf());
    // Without this frame the next check would pass even if opening the scene had triggered the
    // animation.
    Step(1);
    EXPECT_FALSE(Popped("revorazo_spear")) << "a box full before the visit does not animate";
    EXPECT_EQ(engine::GameObject::Find("Canvas/TopBar/Points")->GetComponent<engine::Text>()->text, "0");
}

// Two points take the bag from 1 to 3, while the pickaxe is already at 3 when the scene opens.
// Both boxes end up marked Done, but only the bag was filled during this visit.
TEST_F(ArmoryMenuTest, SpendingAPointRaisesTheBarAndOnlyTheBoxJustFilledAnimates) {
    SetCampaign(5, 2);
    SetUpgrade("miner_bag", 1);
    SetUpgrade("miner_pickaxe", 3);
    OpenArmory();
    // Pressing the box goes through its button to the selection. The selected box's own button is
    // switched off and the others stay usable.
    engine::GameObject::Find("Canvas/Upgrades/miner_bag")->GetComponent<engine::Button>()->Press();
    EXPECT_EQ(armory->selectedItem, "miner_bag");
    EXPECT_TRUE(log->Contains("Select Upgrade: miner_bag"));
    EXPECT_FALSE(
        engine::GameObject::Find("Canvas/Upgrades/miner_bag")->GetComponent<engine::Button>()->interactable);
    EXPECT_TRUE(engine::GameObject::Find("Canvas/Upgrades/miner_pickaxe")
                    ->GetComponent<engine::Button>()
                    ->interactable);
    EXPECT_FALSE(engine::GameObject::Find("Canvas/Info/Title")->GetComponent<engine::Text>()->text.empty());

    auto* upgrade =
        engine::GameObject::Find("Canvas/BottomBar/UpgradeButton")->GetComponent<engine::Button>();
    upgrade->Press();
    EXPECT_EQ(CampaignData::GetUpgradeLevel("miner_bag"), 2);
    EXPECT_FLOAT_EQ(Fill("miner_bag"), 2.0f / 3.0f);
    EXPECT_FALSE(Done("miner_bag")->activeSelf());
    // The second press goes from 2 to 3, which spends the last point and fills the bar, so this is
    // the press that must start the Pop animation.
    upgrade->Press();
    EXPECT_EQ(CampaignData::GetUpgradeLevel("miner_bag"), 3);
    EXPECT_EQ(CampaignData::upgradePoints, 0);
    EXPECT_FLOAT_EQ(Fill("miner_bag"), 1.0f);
    Step(1);
    EXPECT_TRUE(Done("miner_bag")->activeSelf());
    EXPECT_TRUE(Popped("miner_bag"));
    EXPECT_TRUE(Done("miner_pickaxe")->activeSelf());
    EXPECT_FALSE(Popped("miner_pickaxe"));
    // With the bag and the pickaxe both at 3 the miner's set is complete, and the last purchase
    // unlocks the achievement.
    EXPECT_TRUE(AchievementsData::IsUnlocked("FULL_MINER"));
}

// No box is pressed, so Upgrade has no item to buy and the one point must remain. It still runs
// the achievement check, which finds the miner's upgrades full from before the visit.
TEST_F(ArmoryMenuTest, UpgradeWithNothingSelectedChangesNothingButChecksTheAchievements) {
    SetCampaign(3, 1);
    SetUpgrade("miner_bag", 3);
    SetUpgrade("miner_pickaxe", 3);
    OpenArmory();
    // Shows that opening the armory does not unlock the achievement by itself, so the unlock below
    // can only come from Upgrade.
    ASSERT_FALSE(AchievementsData::IsUnlocked("FULL_MINER"));
    armory->Upgrade();
    EXPECT_TRUE(AchievementsData::IsUnlocked("FULL_MINER"));
    EXPECT_FALSE(AchievementsData::IsUnlocked("FULL_ZAZUVEVERO"));
    // Reloads the slot so that the point is checked in what was saved.
    CampaignData::Load();
    EXPECT_EQ(CampaignData::upgradePoints, 1);
}

// The rows rise through the campaign, and each adds one unit to those already shown. Level 1
// against level 2 fixes the archer's threshold exactly; the other rows only show that a unit is
// present by that level.
TEST_F(ArmoryMenuTest, PreviewsAndUpgradeButtonsAppearWithTheCampaignLevel) {
    struct Case {
        int level;
        bool archer, revorazo, vudarero, giant;
    };
    const Case cases[] = {{1, false, false, false, false},
                          {2, true, false, false, false},
                          {5, true, true, false, false},
                          {7, true, true, true, false},
                          {10, true, true, true, true}};
    // The paths are written in full, but Any searches from the canvas, so the "Canvas/" prefix is
    // cut off first. An object that is missing counts as not shown.
    auto shown = [](const std::string& path) {
        engine::GameObject* object = Any(path.substr(std::string("Canvas/").size()));
        return object && object->activeSelf();
    };
    for (const Case& c : cases) {
        SetCampaign(c.level, 0);
        // The scene is opened anew for each row, after the level is saved, so previews left from
        // the previous row cannot affect the result.
        OpenArmory();
        SCOPED_TRACE(c.level);
        EXPECT_TRUE(shown("Canvas/Previews/Miner"));
        EXPECT_TRUE(shown("Canvas/Previews/Zazuvevero"));
        EXPECT_TRUE(shown("Canvas/Previews/CastleArcher"));
        EXPECT_EQ(shown("Canvas/Previews/Archer"), c.archer);
        EXPECT_EQ(shown("Canvas/Previews/Revorazo"), c.revorazo);
        EXPECT_EQ(shown("Canvas/Previews/Vudarero"), c.vudarero);
        EXPECT_EQ(shown("Canvas/Previews/Giant"), c.giant);
        // Each unit's upgrade buttons come with its preview.
        EXPECT_EQ(shown("Canvas/Upgrades/revodare_arrow"), c.archer);
        EXPECT_EQ(shown("Canvas/Upgrades/revorazo_shield"), c.revorazo);
        EXPECT_EQ(shown("Canvas/Upgrades/vudarero_stun"), c.vudarero);
        EXPECT_EQ(shown("Canvas/Upgrades/giant_health"), c.giant);
        EXPECT_TRUE(shown("Canvas/Upgrades/miner_bag"));
        EXPECT_FALSE(shown("Canvas/Upgrades/VudazizEridoBarricadeUpgrade")) << "campaign only";
    }
}

// With two points left, the press only brings up the notice and requests no scene. Once the points
// are gone, the same button leaves the armory.
TEST_F(ArmoryMenuTest, TheReadyButtonWaitsWhilePointsAreLeft) {
    SetCampaign(3, 2);
    OpenArmory();
    auto* ready = engine::GameObject::Find("Canvas/BottomBar/ReadyButton")->GetComponent<engine::Button>();
    EXPECT_FALSE(Any("PointsLeftNotice")->activeSelf());
    ready->Press();
    EXPECT_TRUE(engine::GameObject::Find("Canvas/PointsLeftNotice")->activeSelf());
    EXPECT_EQ(Requested(), "");
    // The points are changed behind the open menu, so the second press succeeds only if the button
    // looks at the current count and not at one remembered from opening.
    SetCampaign(3, 0);
    ready->Press();
    EXPECT_EQ(Requested(), "Shop") << "after a battle the campaign goes through the shop";
}

// One row of the routing table: the first three fields set up the situation and the last three are
// what MapButton must leave behind.
struct RouteCase {
    int slot;
    bool cameFromMap;
    int remoteFlag;  // -1 no remote tuning object, else its value
    const char* scene;
    const char* level;  // Game.levelToLoad afterwards
    bool redirect;      // the shop's back button leads to the map
};

// The tournament and Vudaziz Erido slots go straight to the battle whatever the other two inputs
// say, and Vudaziz Erido also replaces the level to load. A campaign slot goes to the map if the
// player came from there or the flag is 0, otherwise to the shop, whose back button then leads to
// the map. A missing tuning object acts like flag 1.
TEST_F(ArmoryMenuTest, TheWayOutDependsOnTheModeWhereThePlayerCameFromAndTheRemoteFlag) {
    const RouteCase cases[] = {
        {0, false, -1, "Shop", "Skirmish", true},
        {0, false, 1, "Shop", "Skirmish", true},
        {0, false, 0, "Map", "Skirmish", false},
        {0, true, 1, "Map", "Skirmish", false},
        {1, true, -1, "Map", "Skirmish", false},
        {CampaignData::TOURNAMENT_SAVE_SLOT, false, 1, "Game", "Skirmish", false},
        {CampaignData::TOURNAMENT_SAVE_SLOT, true, 0, "Game", "Skirmish", false},
        {CampaignData::VUDAZIZ_ERIDO_SAVE_SLOT, false, 1, "Game", "Vudaziz Erido/VudazizErido", false},
        {CampaignData::VUDAZIZ_ERIDO_SAVE_SLOT, true, 0, "Game", "Vudaziz Erido/VudazizErido", false},
    };
    for (const RouteCase& c : cases) {
        SCOPED_TRACE("slot " + std::to_string(c.slot) + " fromMap " + std::to_string(c.cameFromMap) +
                     " flag " + std::to_string(c.remoteFlag));
        // The pending load and the shop's redirect flag are static and would carry over: the
        // second row leaves the redirect true and the third expects false.
        LoadingScreen::ResetForTests();
        Shop::ResetForTests();
        // The slot is chosen before SetCampaign, because loading and saving work on the selected
        // slot.
        CampaignData::SetSaveSlot(c.slot);
        SetCampaign(3, 0);
        Game::levelToLoad = "Skirmish";
        OpenArmory();
        // A flag of -1 creates no object, so the instance stays null for that row. Otherwise the
        // step lets the new component register itself before the flag is written.
        if (c.remoteFlag >= 0) {
            engine::GameObject* tuning = engine::GameObject::Create("Tuning");
            tuning->AddComponent<RemoteTuningVariables>();
            Step(1);
            ASSERT_TRUE(RemoteTuningVariables::instance);
            RemoteTuningVariables::instance->isForcingsUsersThroughShopInCampaign = c.remoteFlag == 1;
        }
        // Set after the scene is open and right before the press, so nothing that happens during
        // opening can change it.
        ArmoryMenu::justCameFromMap = c.cameFromMap;
        armory->MapButton();
        EXPECT_EQ(Requested(), c.scene);
        EXPECT_EQ(Game::levelToLoad, c.level);
        EXPECT_EQ(Shop::isBackButtonRedirectingToMap, c.redirect);
        EXPECT_TRUE(log->Contains(std::string("Tournament mode: ") +
                                  (c.slot == CampaignData::TOURNAMENT_SAVE_SLOT ? "True" : "False")));
        // Removes the object at once and clears the static pointer, so a later row with -1 really
        // starts without tuning, as the fifth does after the fourth.
        if (engine::GameObject* tuning = engine::GameObject::Find("Tuning"))
            engine::Object::DestroyImmediate(tuning);
        RemoteTuningVariables::instance = nullptr;
    }
}

// The skin button shares the shop's scene. What sets it apart is the static flag, which the shop
// can read once it has loaded.
TEST_F(ArmoryMenuTest, TheShopAndSkinButtonsGoToTheShop) {
    SetCampaign(3, 0);
    OpenArmory();
    armory->SkinButton();
    EXPECT_TRUE(Shop::shouldOpenSkinShop);
    EXPECT_EQ(Requested(), "Shop");
}

TEST_F(ArmoryMenuTest, TheBackKeyLeavesAsTheMapButtonDoes) {
    SetCampaign(3, 0);
    OpenArmory();
    ArmoryMenu::justCameFromMap = true;
    // The tap is only queued here; the following step lets the menu see it. With the map flag set,
    // the expected way out is the map.
    engine::InputQueue::KeyTap(engine::KeyCode::ESCAPE);
    Step(1);
    EXPECT_EQ(Requested(), "Map");
}

// The flag is static, so it would outlive the scene and misroute the next visit if leaving did not
// clear it.
TEST_F(ArmoryMenuTest, LeavingTheArmoryForgetsThatThePlayerCameFromTheMap) {
    SetCampaign(3, 0);
    OpenArmory();
    ArmoryMenu::justCameFromMap = true;
    ASSERT_TRUE(engine::SceneManager::LoadSceneNow("Map"));
    Step(1);
    EXPECT_FALSE(ArmoryMenu::JustCameFromMap());
}

// Starting with two points, the first purchase leaves one and adds 500 gold. The second must
// change nothing even though a point is still available, so the refusal comes from already owning
// the barricade.
TEST_F(ArmoryMenuTest, TheBarricadeIsBoughtOnceForOnePointWithFiveHundredGold) {
    CampaignData::SetSaveSlot(CampaignData::VUDAZIZ_ERIDO_SAVE_SLOT);
    SetCampaign(3, 2);
    // Taken before the purchase, so the checks measure the gold added and not an absolute amount.
    const int gold = VudazizEridoData::_gold();
    OpenArmory();
    engine::GameObject* box = engine::GameObject::Find("Canvas/Upgrades/VudazizEridoBarricadeUpgrade");
    ASSERT_TRUE(box->activeSelf());
    EXPECT_TRUE(engine::GameObject::Find("Canvas/Backgrounds/Endless")->activeSelf());
    EXPECT_FALSE(Any("Backgrounds/Standard")->activeSelf());
    box->GetComponent<engine::Button>()->Press();
    // The selected item's key differs from the name of its box in the scene, so the two cannot be
    // used for each other.
    EXPECT_EQ(armory->selectedItem, "endless_barricade");
    EXPECT_FALSE(box->GetComponent<engine::Button>()->interactable);

    armory->Upgrade();
    EXPECT_TRUE(VudazizEridoData::_hasBarricade());
    EXPECT_EQ(VudazizEridoData::_gold(), gold + 500);
    EXPECT_TRUE(AchievementsData::IsUnlocked("VUDAZIZ_ERIDO_BARRICADE"));
    CampaignData::Load();
    EXPECT_EQ(CampaignData::upgradePoints, 1);
    // The barricade has no steps in between: its bar is 0 before the purchase and 1 after it.
    EXPECT_FLOAT_EQ(Fill("VudazizEridoBarricadeUpgrade"), 1.0f);

    // A second purchase is refused and spends nothing.
    armory->Upgrade();
    CampaignData::Load();
    EXPECT_EQ(CampaignData::upgradePoints, 1);
    EXPECT_EQ(VudazizEridoData::_gold(), gold + 500);
    // The log line appears once for two calls, which shows that the second stopped before the
    // purchase itself.
    EXPECT_EQ(log->Count("Just upgraded barricade"), 1);
}

TEST_F(ArmoryMenuTest, WithoutPointsTheBarricadeIsNotBought) {
    CampaignData::SetSaveSlot(CampaignData::VUDAZIZ_ERIDO_SAVE_SLOT);
    SetCampaign(3, 0);
    const int gold = VudazizEridoData::_gold();
    OpenArmory();
    // Selects by key without going through the button. Selection works with no points, so only
    // Upgrade is left to refuse.
    armory->SelectUpgrade("endless_barricade");
    armory->Upgrade();
    EXPECT_FALSE(VudazizEridoData::_hasBarricade());
    EXPECT_EQ(VudazizEridoData::_gold(), gold);
    EXPECT_FLOAT_EQ(Fill("VudazizEridoBarricadeUpgrade"), 0.0f);
    EXPECT_FALSE(AchievementsData::IsUnlocked("VUDAZIZ_ERIDO_BARRICADE"));
}

// Level 4 is one below the level where Revorazo appears, so a single N both raises the level and
// reveals the preview without the test opening the scene again.
TEST_F(ArmoryMenuTest, NAdvancesTheCampaignButROutsideDeveloperModeKeepsIt) {
    SetCampaign(4, 0);
    OpenArmory();
    EXPECT_FALSE(Any("Previews/Revorazo")->activeSelf());
    // R comes first, while the level is still 4, so a reset would show as a changed level before N
    // touches it.
    engine::InputQueue::KeyTap(engine::KeyCode::R);
    Step(2);
    CampaignData::Load();
    EXPECT_EQ(CampaignData::level, 4);
    engine::InputQueue::KeyTap(engine::KeyCode::N);
    Step(2);
    CampaignData::Load();
    EXPECT_EQ(CampaignData::level, 5);
    EXPECT_TRUE(engine::GameObject::Find("Canvas/Previews/Revorazo")->activeSelf());
}

class ArmoryMenuDeveloperTest : public ArmoryMenuTest {
protected:
    // The constructor runs before the test framework calls SetUp, so the option is already in
    // place when the engine is set up.
    ArmoryMenuDeveloperTest() { options.developer = true; }
};

// The reset must reach the saved slot, which goes from level 6 to 1, and also the screen, where
// the archer's preview is hidden again.
TEST_F(ArmoryMenuDeveloperTest, RResetsTheSlot) {
    SetCampaign(6, 3);
    OpenArmory();
    engine::InputQueue::KeyTap(engine::KeyCode::R);
    Step(2);
    CampaignData::Load();
    EXPECT_EQ(CampaignData::level, 1);
    EXPECT_FALSE(Any("Previews/Archer")->activeSelf());
}

}  // namespace
