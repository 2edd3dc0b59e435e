/*
 * Checks how stars turn into chests, how the weighted loot table is built and drawn from, and what
 * opening a box or granting a row does to gems, inventory, skins, saved record, popups and
 * analytics. The loot table is static and built on first use from the shop's items and the skins,
 * so a test must put its rows in place before the first draw. Exact draws are scripted through
 * engine::Random; the other tests assert what holds for any draw.
 */
#include <nlohmann/json.hpp>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/content/SceneManager.hpp"
#include "engine/core/Core.hpp"
#include "engine/data/Json.hpp"
#include "engine/data/PlayerPrefs.hpp"
#include "engine/services/Services.hpp"
#include "engine/services/SimAnalytics.hpp"
#include "game/frontend/AwardStarsPopup.hpp"
#include "game/frontend/GemRewardEffect.hpp"
#include "game/frontend/ItemRewardEffect.hpp"
#include "game/frontend/OpenLootBoxScreen.hpp"
#include "game/progression/LootBoxData.hpp"
#include "game/progression/SkinData.hpp"
#include "tests/support/TestSupport.hpp"

using engine::PlayerPrefs;
using Item = ShopData::Item;
using LootBoxItem = LootBoxData::LootBoxItem;
using LootType = LootBoxItem::LootType;

namespace {

class LootBoxDataTest : public testsupport::EngineTest {
protected:
    // Returns a reference to the live list, so a test that wants to show nothing was sent keeps
    // the size from before and compares it afterwards.
    static const std::vector<engine::AnalyticsEvent>& Sent() {
        return engine::Services::SimulatedAnalytics()->events();
    }
    // Searches from the newest event back, so repeated awards in one test find their own event.
    // The pointer leads into the live list; use it before more events are sent. Null means that no
    // event has this name.
    static const engine::AnalyticsEvent* LastSent(const std::string& name) {
        for (auto it = Sent().rbegin(); it != Sent().rend(); ++it)
            if (it->name == name) return &*it;
        return nullptr;
    }
    // Parses the saved text, so a counter changed in memory but not saved is noticed.
    static engine::Json StarRecord() {
        return engine::Json::parse(PlayerPrefs::GetString("lootBoxSaveData"));
    }

    // The shop's item table replaced by these rows (before the loot table is built).
    static void SetItemRows(const std::vector<std::pair<Item, int>>& rows) {
        // The shop is loaded before its rows are replaced, because a draw loads a shop that is not
        // loaded yet. The order of `rows` is kept, and the loot table follows it.
        ShopData::Load();
        ShopData* shop = ShopData::GetData();
        ASSERT_NE(shop, nullptr);
        shop->items.clear();
        for (const auto& [item, cost] : rows) {
            ShopData::ItemData row;
            row.item = item;
            row.cost = cost;
            shop->items.push_back(row);
        }
    }

    // A skin of the skin store, priced in gems.
    static std::shared_ptr<Vornhal::Skin> AddSkin(const std::string& name, Vornhal::Skin::SkinableUnit unit,
                                                  int cost) {
        // The skin store is loaded before the skin is added to its list. The returned pointer is
        // the same skin the store holds, so a test can build a loot row from it.
        SkinData::Load();
        auto skin = std::make_shared<Vornhal::Skin>();
        skin->SetIdentity(name);
        skin->unit = unit;
        skin->cost = cost;
        SkinData::skinsForUnit[unit].push_back(skin);
        return skin;
    }

    // A draw of row r out of `total`, as the scripted random source gives it.
    static float Draw(int r, int total) { return (static_cast<float>(r) + 0.5f) / static_cast<float>(total); }
};

// Twenty stars become a chest and the rest stay: 19 + 3 is 22, which leaves 2 stars and a chest,
// 17 + 3 is exactly 20 and leaves none, and 16 + 3 stops at 19 without a chest.
TEST_F(LootBoxDataTest, AwardStarsFillsAChestEveryTwenty) {
    struct Case {
        int before;
        int amount;
        int starsAfter;
        int chestsAdded;
    };
    const Case cases[] = {{0, 3, 3, 0},  {16, 3, 19, 0}, {17, 3, 0, 1},
                          {19, 3, 2, 1}, {19, 1, 0, 1},  {10, 5, 15, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.before << " + " << c.amount);
        LootBoxData::Load();
        // Set after Load so that loading cannot overwrite it. The values are stars, then chests;
        // starting from 4 chests shows that an award adds to the count and does not replace it.
        LootBoxData::lootBoxSaveData = {c.before, 4};
        // The popup of the previous case is removed at once, so the instance checked below belongs
        // to this award.
        if (AwardStarsPopup::instance)
            engine::Object::DestroyImmediate(AwardStarsPopup::instance->gameObject());

        LootBoxData::AwardStars(c.amount);
        EXPECT_EQ(LootBoxData::GetCurrentStars(), c.starsAfter);
        EXPECT_EQ(LootBoxData::GetNumberOfStarChestsToCollect(), 4 + c.chestsAdded);
        EXPECT_EQ(StarRecord()["lootBoxUnlockWithStars"].get<int>(), c.starsAfter);
        EXPECT_EQ(StarRecord()["lootBoxesToCollect"].get<int>(), 4 + c.chestsAdded);
        const engine::AnalyticsEvent* event = LastSent("Award Stars");
        ASSERT_NE(event, nullptr);
        EXPECT_EQ(event->parameters, (engine::AnalyticsParameters{{"stars", c.amount}}));
        // The popup starts from the stars before the award.
        ASSERT_TRUE(AwardStarsPopup::instance);
        EXPECT_EQ(AwardStarsPopup::instance->currentStars, c.before);
        // The popup gets the sum before any chest is taken out: for 19 + 3 it runs from 19 to 22,
        // while the counter already says 2.
        EXPECT_EQ(AwardStarsPopup::instance->totalAmount, c.before + c.amount);
    }
}

TEST_F(LootBoxDataTest, StarsAcrossManyWinsGiveOneChestPerTwenty) {
    // Seven wins of three stars: 21 stars make one chest with 1 left over.
    for (int win = 0; win < 7; ++win) LootBoxData::AwardStars(LootBoxData::STARS_FOR_CAMPAIGN);
    EXPECT_EQ(LootBoxData::GetCurrentStars(), 1);
    EXPECT_EQ(LootBoxData::GetNumberOfStarChestsToCollect(), 1);
    EXPECT_EQ(PlayerPrefs::GetString("lootBoxSaveData"),
              R"({"lootBoxUnlockWithStars":1,"lootBoxesToCollect":1})");

    // Forgets the counters in memory, so the 1 star below has to be read back from the saved
    // record; the log line confirms the load.
    LootBoxData::ResetForTests();
    EXPECT_EQ(LootBoxData::GetCurrentStars(), 1);
    EXPECT_TRUE(log->Contains("Load: {\"lootBoxUnlockWithStars\":1"));
}

// Two waiting chests become two boxes in the inventory, with one fly-in per chest but a single
// analytics event carrying the count. The 5 stars already gathered towards the next chest are not
// touched.
TEST_F(LootBoxDataTest, CollectStarChestsMovesThemIntoTheInventoryWithTheirFlyIns) {
    LootBoxData::Load();
    LootBoxData::lootBoxSaveData = {5, 2};
    LootBoxData::CollectStarChests();
    EXPECT_EQ(LootBoxData::GetNumberOfStarChestsToCollect(), 0);
    EXPECT_EQ(LootBoxData::GetCurrentStars(), 5);
    EXPECT_EQ(ShopData::GetNumberOfItemInInventory(Item::BASIC_LOOT_BOX), 2);
    EXPECT_EQ(engine::GameObject::FindObjectsOfType<ItemRewardEffect>(true).size(), 2u);
    const engine::AnalyticsEvent* event = LastSent("Chest Received");
    ASSERT_NE(event, nullptr);
    EXPECT_EQ(event->parameters, (engine::AnalyticsParameters{{"chests", 2}}));
    EXPECT_EQ(StarRecord()["lootBoxesToCollect"].get<int>(), 0);
}

// The weight is 3000 divided by the cost, rounded. Halves go to the even neighbour: 3000 / 80 =
// 37.5 gives 38, but 3000 / 240 = 12.5 gives 12. A cost of 7000 rounds down to 0, and costs of
// zero or less give 0, so such a row can never be drawn.
TEST_F(LootBoxDataTest, GemCostToRarityRoundsHalvesToEven) {
    const std::pair<int, int> cases[] = {{10, 300}, {20, 150}, {100, 30}, {150, 20}, {240, 12}, {80, 38},
                                         {7, 429},  {3000, 1}, {7000, 0}, {0, 0},    {-5, 0}};
    for (const auto& [cost, rarity] : cases) {
        SCOPED_TRACE(cost);
        EXPECT_EQ(LootBoxItem::GemCostToRarity(cost), rarity);
    }
}

TEST_F(LootBoxDataTest, TheTableIsTheGemRowsTheItemsAndThePricedSkins) {
    SetItemRows({{Item::THE_ELITE, 80},
                 {Item::BASIC_LOOT_BOX, 150},
                 {Item::SPAWN_ZUVUV, 0},
                 {Item::REVODARE_RAIN, 30}});
    AddSkin("CheapRevorazo", Vornhal::Skin::SkinableUnit::REVORAZO, 240);
    AddSkin("FreeRevorazo", Vornhal::Skin::SkinableUnit::REVORAZO, 0);
    AddSkin("GoldenMiner", Vornhal::Skin::SkinableUnit::MINER, 3000);
    // Built after the shop rows and skins are in place, since the table takes what is there at
    // this moment.
    LootBoxItem::Init();

    std::vector<std::string> rows;
    for (const LootBoxItem& row : LootBoxItem::items) rows.push_back(row.ToString());
    // Gem rows, items in table order without the loot box (nor the unpriced one), then skins by
    // unit kind in value order.
    const std::vector<std::string> expected = {
        "300 - Gems: 10",
        "150 - Gems: 20",
        "30 - Gems: 100",
        "38 - Item: THE_ELITE",
        "100 - Item: REVODARE_RAIN",
        "1 - Skin: GoldenMiner",
        "12 - Skin: CheapRevorazo",
    };
    // The miner's skin comes before the archer-style order in which skins were added: the unit
    // kind decides, not the order of the AddSkin calls. The free skin has no row.
    EXPECT_EQ(rows, expected);
    EXPECT_EQ(LootBoxItem::totalRarity, 300 + 150 + 30 + 38 + 100 + 1 + 12);
    EXPECT_TRUE(log->Contains("Total Rarity: 631"));
    // An item without a price is left out and reported as an error by name. The loot box is left
    // out for what it is: its cost of 150 would otherwise give it a weight of 20.
    EXPECT_TRUE(log->Contains(engine::LogLevel::Error, "SPAWN_ZUVUV"));
}

// The weights add up to 300 + 150 + 30 + 20 = 500, and the cases are the first and last number of
// each row's share. Draw aims at the middle of a step, so float rounding cannot tip it over: 299
// becomes 299.5 / 500 = 0.599, which scales back to 299.5 and is cut to 299.
TEST_F(LootBoxDataTest, ADrawWalksTheWeights) {
    SetItemRows({{Item::MINER_GOLD_RUSH, 150}});
    const struct {
        int r;
        std::string row;
    } cases[] = {
        {0, "300 - Gems: 10"},
        {299, "300 - Gems: 10"},
        {300, "150 - Gems: 20"},
        {449, "150 - Gems: 20"},
        {450, "30 - Gems: 100"},
        {479, "30 - Gems: 100"},
        {480, "20 - Item: MINER_GOLD_RUSH"},
        {499, "20 - Item: MINER_GOLD_RUSH"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.r);
        engine::Random::Script({Draw(c.r, 500)});
        const LootBoxItem* row = LootBoxItem::GenerateItem();
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->ToString(), c.row);
        EXPECT_TRUE(log->Contains(std::to_string(c.r) + " out of 500"));
    }
    // Still 500 after eight draws, so drawing again does not add the rows a second time.
    EXPECT_EQ(LootBoxItem::totalRarity, 500);
}

// A row already in the box is skipped and drawn again until there are four. Here 300, 310 and 449
// all hit the 20 gems, so six draws are needed; none may be left over at the end.
TEST_F(LootBoxDataTest, ABoxHoldsDifferentRowsInTheOrderFirstDrawn) {
    SetItemRows({{Item::MINER_GOLD_RUSH, 150}});
    // 20 gems, 20 gems again, 10 gems, 20 gems, the item, 100 gems.
    engine::Random::Script(
        {Draw(300, 500), Draw(310, 500), Draw(5, 500), Draw(449, 500), Draw(490, 500), Draw(460, 500)});
    // The constructor does the drawing, so the random source must be scripted before this line.
    LootBoxData::LootBox box;
    std::vector<std::string> rows;
    for (const LootBoxItem& row : box.items) rows.push_back(row.ToString());
    EXPECT_EQ(rows, (std::vector<std::string>{"150 - Gems: 20", "300 - Gems: 10",
                                              "20 - Item: MINER_GOLD_RUSH", "30 - Gems: 100"}));
    EXPECT_EQ(engine::Random::scriptedRemaining(), 0u);
    EXPECT_TRUE(log->Contains("Loot Box"));
}

// A box wants four different rows, but the three gem rows may be all there is; drawing on for a
// fourth would never end. An item costing 9000 counts as missing too, since 3000 / 9000 rounds to
// a weight of 0.
TEST_F(LootBoxDataTest, ATableWithFewerThanFourDrawableRowsStillEndsTheBox) {
    struct Case {
        const char* name;
        std::vector<std::pair<Item, int>> rows;
        std::size_t size;
    };
    const Case cases[] = {
        {"no items", {}, 3},
        {"only unpriced and unaffordable items",
         {{Item::THE_ELITE, 0}, {Item::SPAWN_ZUVUV, -20}, {Item::THE_ANCIENT_GIANT, 9000}},
         3},
        {"one item", {{Item::THE_ELITE, 80}}, 4},
        {"many items", {{Item::THE_ELITE, 80}, {Item::REVODARE_RAIN, 30}, {Item::STATUE_TURRET, 45}}, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Drops the table of the previous case, so the next draw builds it from this case's rows.
        LootBoxItem::ResetForTests();
        SetItemRows(c.rows);
        // These draws are not scripted, so many boxes are tried to meet repeated rows in different
        // orders.
        for (int box = 0; box < 20; ++box) {
            LootBoxData::LootBox drawn;
            ASSERT_EQ(drawn.items.size(), c.size);
            std::set<std::string> distinct;
            for (const LootBoxItem& row : drawn.items) distinct.insert(row.ToString());
            EXPECT_EQ(distinct.size(), c.size);
            for (const LootBoxItem& row : drawn.items) EXPECT_GT(row.rarity, 0);
        }
    }
}

TEST_F(LootBoxDataTest, TheFirstDrawLoadsTheShopSoItsItemsAreInTheTable) {
    // Nothing has loaded the shop yet: the draw itself does.
    ASSERT_FALSE(ShopData::isLoaded);
    EXPECT_NE(LootBoxItem::GenerateItem(), nullptr);
    EXPECT_TRUE(ShopData::isLoaded);
    // Beyond the three gem rows at least nine more must be drawable, which the gem rows alone
    // could not satisfy.
    EXPECT_GE(LootBoxItem::DrawableRows(), 3 + 9);
}

// The return value tells whether the row itself was received: true for gems, an item and a new
// skin, false for a skin already owned, which is paid out in gems instead.
TEST_F(LootBoxDataTest, GiveToUserGrantsEachKind) {
    ShopData::Load();
    auto owned = AddSkin("GoldenMiner", Vornhal::Skin::SkinableUnit::MINER, 300);
    auto fresh = AddSkin("NightArcher", Vornhal::Skin::SkinableUnit::ARCHER, 500);
    SkinData::purchasedSkins[Unit::Type::MINER].push_back("GoldenMiner");
    engine::GameObject* origin = engine::GameObject::Create("Card");

    const std::size_t sentBefore = Sent().size();
    // The arguments are kind, amount and weight; the weight of 150 plays no part in what is
    // granted.
    EXPECT_TRUE(LootBoxItem(LootType::GEM, 20, 150).GiveToUser(origin));
    EXPECT_EQ(ShopData::gems, 20);
    EXPECT_TRUE(LootBoxItem(LootType::ITEM, 1, 38, Item::THE_ELITE).GiveToUser(origin));
    EXPECT_EQ(ShopData::GetNumberOfItemInInventory(Item::THE_ELITE), 1);
    // Neither of them flies, nor reports.
    EXPECT_TRUE(engine::GameObject::FindObjectsOfType<GemRewardEffect>(true).empty());
    EXPECT_TRUE(engine::GameObject::FindObjectsOfType<ItemRewardEffect>(true).empty());
    EXPECT_EQ(Sent().size(), sentBefore);

    // An owned skin pays its price in gems, flying from the card, and reports nothing.
    EXPECT_FALSE(LootBoxItem(LootType::SKIN, 1, 10, owned).GiveToUser(origin));
    // 20 gems from the first grant plus the owned skin's price of 300.
    EXPECT_EQ(ShopData::gems, 320);
    auto flyIns = engine::GameObject::FindObjectsOfType<GemRewardEffect>(true);
    ASSERT_EQ(flyIns.size(), 1u);
    EXPECT_EQ(flyIns[0]->origin.Get(), origin);
    EXPECT_EQ(Sent().size(), sentBefore);

    // A new skin is owned, not worn.
    EXPECT_TRUE(LootBoxItem(LootType::SKIN, 1, 6, fresh).GiveToUser(origin));
    EXPECT_TRUE(SkinData::IsPurchased(Unit::Type::ARCHER, "NightArcher"));
    EXPECT_NE(SkinData::GetCurrentSkin(Unit::Type::ARCHER)->name(), "NightArcher");
    // The new skin costs nothing, so the gems stay at 320.
    EXPECT_EQ(ShopData::gems, 320);
    ASSERT_NE(LastSent("Purchase Skin"), nullptr);
}

// Without a box in the inventory the call returns false, opens no screen and sends no event. With
// two boxes it uses up one, sends both events and hands the drawn box to the screen.
TEST_F(LootBoxDataTest, OpenLootBoxSpendsOneAndShowsItsRewards) {
    EXPECT_FALSE(LootBoxData::OpenLootBox());
    EXPECT_FALSE(OpenLootBoxScreen::IsShowing());
    EXPECT_EQ(LastSent("Open Chest"), nullptr);

    ShopData::GiveItem(Item::BASIC_LOOT_BOX, 2, false);
    ASSERT_TRUE(LootBoxData::OpenLootBox());
    EXPECT_EQ(ShopData::GetNumberOfItemInInventory(Item::BASIC_LOOT_BOX), 1);
    EXPECT_NE(LastSent("Open Chest"), nullptr);
    EXPECT_NE(LastSent("Open Loot Box"), nullptr);
    EXPECT_TRUE(log->Contains("Open the lootbox"));
    OpenLootBoxScreen* screen = OpenLootBoxScreen::Find();
    ASSERT_NE(screen, nullptr);
    ASSERT_TRUE(screen->lootBox);
    EXPECT_EQ(screen->lootBox->items.size(), 4u);
}

// The star record that cannot be read keeps its text; the player starts from no stars and the game
// goes on.
TEST_F(LootBoxDataTest, AnUnreadableStarRecordIsKeptAndTheGameGoesOn) {
    // Three ways to be unreadable: JSON that breaks off, a field of the wrong type, and valid JSON
    // that is not an object.
    const char* const texts[] = {R"({"lootBoxUnlockWithStars": 12, )",
                                 R"({"lootBoxUnlockWithStars": "twelve"})", "12"};
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        LootBoxData::ResetForTests();
        // Clears the copy kept by the previous text, so the check below cannot pass on an old one;
        // the log is cleared for the same reason.
        PlayerPrefs::DeleteAll();
        PlayerPrefs::SetString("lootBoxSaveData", text);
        log->Clear();
        EXPECT_EQ(LootBoxData::GetCurrentStars(), 0);
        EXPECT_EQ(LootBoxData::GetNumberOfStarChestsToCollect(), 0);
        EXPECT_EQ(PlayerPrefs::GetString("lootBoxSaveData.unreadable"), text);
        EXPECT_TRUE(log->Contains(engine::LogLevel::Error, "Unreadable saved record: lootBoxSaveData"));

        if (AwardStarsPopup::instance)
            engine::Object::DestroyImmediate(AwardStarsPopup::instance->gameObject());
        LootBoxData::AwardStars(3);
        // The award writes a readable record under the usual key, counting from zero, while the
        // copy under the ".unreadable" key keeps the old text.
        EXPECT_EQ(StarRecord()["lootBoxUnlockWithStars"].get<int>(), 3);
        EXPECT_EQ(PlayerPrefs::GetString("lootBoxSaveData.unreadable"), text);
    }
}

}  // namespace
