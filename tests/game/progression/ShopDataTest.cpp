/*
 * Checks the shop's balance, inventory, offers, price tables and saved records. ShopData holds its
 * state in static members: a grant or purchase changes it and writes the "items" record at once,
 * while gemsToDisplay, the count the player sees, may lag behind until a reward fly-in lands. The
 * tests therefore step frames when they need the shown count, and read the saved text when they
 * need the stored one. Random draws are scripted and analytics go to a simulated service, so
 * amounts and events can be compared exactly.
 */
#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <vector>

#include "engine/content/SceneManager.hpp"
#include "engine/core/Core.hpp"
#include "engine/data/Json.hpp"
#include "engine/data/PlayerPrefs.hpp"
#include "engine/services/Services.hpp"
#include "engine/services/SimAnalytics.hpp"
#include "game/frontend/GemRewardEffect.hpp"
#include "game/frontend/ItemRewardEffect.hpp"
#include "game/progression/CampaignData.hpp"
#include "game/progression/ProtectedPreferences.hpp"
#include "game/progression/ShopData.hpp"
#include "tests/support/TestSupport.hpp"

using engine::PlayerPrefs;
using Item = ShopData::Item;

namespace {

class ShopDataTest : public testsupport::EngineTest {
protected:
    // Returns a reference to the live list, so it shows new events without another call; tests
    // that count them note the size beforehand.
    static const std::vector<engine::AnalyticsEvent>& Sent() {
        return engine::Services::SimulatedAnalytics()->events();
    }
    static std::vector<std::string> SentNames() {
        std::vector<std::string> names;
        for (const auto& e : Sent()) names.push_back(e.name);
        return names;
    }
    // Parses the plain copy under "items". A missing or damaged record makes parse() throw, which
    // fails the test.
    static engine::Json ItemsRecord() { return engine::Json::parse(PlayerPrefs::GetString("items")); }

    // Frames of 0.02 s (the fly-ins create an icon when more than 1/30 s has passed) until no
    // fly-in is left, or `limit` frames.
    void StepUntilFlyInsLanded(int limit = 2000) {
        for (int i = 0; i < limit; ++i) {
            if (engine::GameObject::FindObjectsOfType<GemRewardEffect>(true).empty() &&
                engine::GameObject::FindObjectsOfType<ItemRewardEffect>(true).empty())
                return;
            // At 0.02 s a frame, 1/30 s has passed after every second frame, so icons appear on
            // alternate frames. The default limit comes to 40 seconds of game time.
            Step(1, 0.02f);
        }
        // FAIL() returns from this helper only; the calling test goes on and is reported as
        // failed.
        FAIL() << "the fly-ins did not land";
    }

    void TearDown() override {
        // The slot is static, and leaving the Vudaziz Erido one selected would change how many
        // gems later tests draw.
        CampaignData::saveSlotIndex = 0;
        testsupport::EngineTest::TearDown();
    }
};

// One scripted draw, the save slot it is made in and the number of gems it must give.
struct GemsCase {
    float u;
    bool vudazizErido;
    int expected;
};

TEST_F(ShopDataTest, GenerateGemsMapsTheDrawAndGrantsWithTheGemsEvent) {
    // The values fit a range scaled by the draw and rounded down: 2 + 8u normally, 1 + 4u in the
    // Vudaziz Erido slot. A draw of 0.999 gives 9.992 and so 9, or 4.996 and so 4; only a draw of
    // exactly 1 reaches the top values of 10 and 5.
    const GemsCase cases[] = {
        {0.0f, false, 2}, {0.5f, false, 6},  {0.999f, false, 9}, {1.0f, false, 10},
        {0.0f, true, 1},  {0.999f, true, 4}, {1.0f, true, 5},
    };
    // The balance grows from case to case, so each grant is measured as the difference from the
    // one before.
    int before = 0;
    for (const GemsCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "u=" << c.u << (c.vudazizErido ? " in Vudaziz Erido" : ""));
        CampaignData::saveSlotIndex = c.vudazizErido ? CampaignData::VUDAZIZ_ERIDO_SAVE_SLOT : 0;
        engine::Random::Script({c.u});
        const std::size_t sentBefore = Sent().size();
        EXPECT_EQ(ShopData::GenerateGems(90, 1), c.expected);
        EXPECT_EQ(ShopData::gems - before, c.expected);
        EXPECT_EQ(ItemsRecord()["gems"].get<int>(), ShopData::gems);
        ASSERT_EQ(Sent().size(), sentBefore + 1);
        EXPECT_EQ(Sent().back().name, "Gems");
        EXPECT_EQ(Sent().back().parameters, (engine::AnalyticsParameters{{"increment", c.expected}}));
        EXPECT_TRUE(log->Contains("Give gems: " + std::to_string(c.expected)));
        before = ShopData::gems;
        // Lets this case's icons land before the next draw, so that the fly-ins of two cases never
        // overlap.
        StepUntilFlyInsLanded();
    }
}

TEST_F(ShopDataTest, WonGemsRaiseTheShownCountOnlyThroughTheirFlyIn) {
    ShopData::Load();
    // A draw of 1 gives the largest amount, 10, so the gap between the balance and the shown count
    // is easy to see.
    engine::Random::Script({1.0f});
    const int amount = ShopData::GenerateGems(0, 0);
    ASSERT_EQ(amount, 10);
    EXPECT_FLOAT_EQ(ShopData::gemsToDisplay, 0.0f);  // nothing has landed yet
    StepUntilFlyInsLanded();
    EXPECT_FLOAT_EQ(ShopData::gemsToDisplay, static_cast<float>(ShopData::gems));
}

TEST_F(ShopDataTest, GiveGemsWithAnimationWaitsForTheFlyInAndWithoutJumpsAtOnce) {
    // The third argument turns the animation off, so the shown count moves with the balance and no
    // fly-in is created.
    ShopData::GiveGems(30, "", false, "Gems", nullptr);
    EXPECT_FLOAT_EQ(ShopData::gemsToDisplay, 30.0f);
    EXPECT_EQ(engine::GameObject::FindObjectsOfType<GemRewardEffect>(true).size(), 0u);

    // With the animation on, the balance goes to 30 + 45 = 75 and is saved at once, while the
    // shown count stays at 30. A run that ends during the fly-in therefore loses no gems.
    ShopData::GiveGems(45, "", true, std::nullopt, nullptr);
    EXPECT_EQ(ShopData::gems, 75);
    EXPECT_FLOAT_EQ(ShopData::gemsToDisplay, 30.0f);
    EXPECT_EQ(ItemsRecord()["gems"].get<int>(), 75);
    StepUntilFlyInsLanded();
    EXPECT_FLOAT_EQ(ShopData::gemsToDisplay, 75.0f);

    // Nothing at all for 0, beyond the log line.
    const std::size_t sent = Sent().size();
    ShopData::GiveGems(0, "", true, "Gems", nullptr);
    EXPECT_EQ(Sent().size(), sent);
    EXPECT_EQ(engine::GameObject::FindObjectsOfType<GemRewardEffect>(true).size(), 0u);
    EXPECT_TRUE(log->Contains("Give gems: 0"));
}

TEST_F(ShopDataTest, AGrantBeforeTheFirstLoadIsKept) {
    // A balance saved by an earlier run.
    PlayerPrefs::SetString("items", R"({"gems":40,"hasDisabledAds":false,"inventory":{"THE_ELITE":1}})");
    // Load() has not been called here on purpose. The grant has to read the saved record first, or
    // its own save would replace the 40 gems and the one item; instead the totals come to 40 + 5 =
    // 45 and 1 + 2 = 3.
    ShopData::GiveItem(Item::THE_ELITE, 2, false);
    ShopData::GiveGems(5, "", false, std::nullopt, nullptr);
    EXPECT_EQ(ShopData::gems, 45);
    EXPECT_EQ(ShopData::GetNumberOfItemInInventory(Item::THE_ELITE), 3);
    EXPECT_EQ(ItemsRecord()["inventory"]["THE_ELITE"].get<int>(), 3);
}

TEST_F(ShopDataTest, BuyItemChargesItsPriceOrOpensTheGemShop) {
    int gemShopOpened = 0;
    ShopData::openGemShop = [&] { ++gemShopOpened; };
    // Taken from the table, so the test holds when the price changes, as long as it stays above
    // zero.
    const int cost = ShopData::GetItemData(Item::REVODARE_RAIN)->cost;
    ASSERT_GT(cost, 0);

    // One gem short: the gem shop opens, and neither the balance nor the inventory may change.
    ShopData::GiveGems(cost - 1, "", false, std::nullopt, nullptr);
    ShopData::BuyItem(Item::REVODARE_RAIN, false);
    EXPECT_EQ(gemShopOpened, 1);
    EXPECT_EQ(ShopData::gems, cost - 1);
    EXPECT_EQ(ShopData::GetNumberOfItemInInventory(Item::REVODARE_RAIN), 0);

    // Brings the balance to exactly the price, which has to be enough. The shop must not open a
    // second time.
    ShopData::GiveGems(1, "", false, std::nullopt, nullptr);
    ShopData::BuyItem(Item::REVODARE_RAIN, false);  // exactly the balance
    EXPECT_EQ(gemShopOpened, 1);
    EXPECT_EQ(ShopData::gems, 0);
    EXPECT_FLOAT_EQ(ShopData::gemsToDisplay, 0.0f);
    EXPECT_EQ(ShopData::GetNumberOfItemInInventory(Item::REVODARE_RAIN), 1);
    auto bought = engine::GameObject::FindObjectsOfType<ItemRewardEffect>(true);
    ASSERT_EQ(bought.size(), 1u);
    EXPECT_TRUE(bought[0]->isForItemBuy);
    EXPECT_TRUE(log->Contains("Count before: 0"));
    EXPECT_TRUE(log->Contains("Count after: 1"));

    ShopData::BuyItem(Item::REVODARE_RAIN, true);  // free: no gems, no fly-in
    EXPECT_EQ(ShopData::gems, 0);
    EXPECT_EQ(ShopData::GetNumberOfItemInInventory(Item::REVODARE_RAIN), 2);
    // No frame has been stepped, so the paid purchase's fly-in is still there; a count of one
    // shows that the free item added none.
    EXPECT_EQ(engine::GameObject::FindObjectsOfType<ItemRewardEffect>(true).size(), 1u);
    EXPECT_EQ(ItemsRecord()["inventory"]["REVODARE_RAIN"].get<int>(), 2);
}

TEST_F(ShopDataTest, BuyItemButtonBuysByMemberNameAndIgnoresOthers) {
    ShopData::GiveGems(500, "", false, std::nullopt, nullptr);
    ShopData::Load();
    ShopData* shop = ShopData::GetData();
    ASSERT_NE(shop, nullptr);
    shop->BuyItemButton("THE_ELITE");
    // A name that is no member of Item has to be passed over without a charge, so the balance
    // below is short by a single price.
    shop->BuyItemButton("NOT_AN_ITEM");
    EXPECT_EQ(ShopData::GetNumberOfItemInInventory(Item::THE_ELITE), 1);
    EXPECT_EQ(ShopData::gems, 500 - ShopData::GetItemData(Item::THE_ELITE)->cost);
}

TEST_F(ShopDataTest, ConsumeItemReportsItsSpendingAndCountsDown) {
    struct Case {
        Item item;
        // No entry and an entry of 0 are different: both refuse the item, but only the entry of 0
        // still reports events.
        std::optional<int> held;  // none: no entry at all
        bool consumed;
        std::vector<std::string> events;
    };
    // Every case with an entry reports "Gems Spent", and some items add an event of their own. Its
    // name is fixed text that need not resemble the member's name, as THE_ANCIENT_GIANT shows.
    const Case cases[] = {
        {Item::MINER_GOLD_RUSH, std::nullopt, false, {}},
        {Item::MINER_GOLD_RUSH, 0, false, {"Gems Spent", "Miner Gold Rush"}},
        {Item::THE_ANCIENT_GIANT, 2, true, {"Gems Spent", "Zodiver The Great"}},
        {Item::SPAWN_ZUVUV, 1, true, {"Gems Spent"}},
        {Item::BASIC_LOOT_BOX, 1, true, {"Gems Spent"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(engine::EnumToString(c.item) +
                     (c.held ? " held " + std::to_string(*c.held) : " never held"));
        ShopData::Load();
        ShopData::inventory.clear();
        if (c.held) ShopData::inventory.set(engine::EnumToString(c.item), *c.held);
        // Empties the event list, so the names compared below belong to this one call.
        engine::Services::SimulatedAnalytics()->Reset();
        EXPECT_EQ(ShopData::ConsumeItem(c.item), c.consumed);
        EXPECT_EQ(SentNames(), c.events);
        const int cost = ShopData::GetItemData(c.item)->cost;
        // Each event carries the item's price, including the events sent when nothing was
        // consumed.
        for (const auto& e : Sent())
            EXPECT_EQ(e.parameters, (engine::AnalyticsParameters{{"increment", cost}}));
        // The count is read only here, where it is known to be set: each case that expects an item
        // to be consumed also gives a number held.
        if (c.consumed) {
            EXPECT_EQ(ShopData::GetNumberOfItemInInventory(c.item), *c.held - 1);
            EXPECT_EQ(ItemsRecord()["inventory"][engine::EnumToString(c.item)].get<int>(), *c.held - 1);
        }
    }
}

TEST_F(ShopDataTest, SpendGemsNeverLeavesABalanceBelowZero) {
    ShopData::GiveGems(20, "", false, std::nullopt, nullptr);
    ShopData::SpendGems(7);
    EXPECT_EQ(ShopData::gems, 13);
    // Asks for 50 with 13 left. The balance, the shown count and the saved record all have to stop
    // at 0.
    ShopData::SpendGems(50);
    EXPECT_EQ(ShopData::gems, 0);
    EXPECT_FLOAT_EQ(ShopData::gemsToDisplay, 0.0f);
    EXPECT_EQ(ItemsRecord()["gems"].get<int>(), 0);
}

TEST_F(ShopDataTest, GetOfferDrawsByWeightAndNeverAnOfferOfWeightZero) {
    ShopData::Load();
    ShopData* shop = ShopData::GetData();
    ASSERT_NE(shop, nullptr);
    shop->gemOffers.clear();
    // The weights add up to 4, and the middle offer has none, so no draw may ever land on it.
    for (int weight : {1, 0, 3}) {
        ShopData::Offer offer;
        offer.num = 10 * (static_cast<int>(shop->gemOffers.size()) + 1);
        offer.chanceMultiplier = weight;
        shop->gemOffers.push_back(offer);
    }
    // r = the draw scaled to [0, 4): 0 picks the first, 1 to 3 the third.
    const std::pair<float, int> draws[] = {{0.0f, 0}, {0.3f, 2}, {0.6f, 2}, {0.99f, 2}};
    for (const auto& [u, index] : draws) {
        SCOPED_TRACE(u);
        engine::Random::Script({u});
        // Compared by address: GetOffer() returns a pointer into the shop's own list, so the list
        // must not be resized while the pointer is in use.
        EXPECT_EQ(ShopData::GetOffer(ShopData::OfferType::GEMS), &shop->gemOffers[index]);
    }
    // With a total weight of zero nothing can be drawn, and the result is null, just as for an
    // empty list. Callers have to check for it.
    for (auto& offer : shop->gemOffers) offer.chanceMultiplier = 0;
    EXPECT_EQ(ShopData::GetOffer(ShopData::OfferType::GEMS), nullptr);
    shop->itemOffers.clear();
    EXPECT_EQ(ShopData::GetOffer(ShopData::OfferType::ITEMS), nullptr);
}

TEST_F(ShopDataTest, TheTablesCoverEveryItemAndPack) {
    ShopData::Load();
    // Goes through the members of the enum itself, so an item added without a row in the table
    // fails here.
    for (const auto& [name, value] : engine::EnumInfoOf<Item>().members) {
        SCOPED_TRACE(name);
        const ShopData::ItemData* row = ShopData::GetItemData(static_cast<Item>(value));
        ASSERT_NE(row, nullptr);
        EXPECT_GT(row->cost, 0);
        EXPECT_TRUE(row->image);
    }
    for (const char* sku :
         {"sku_gems_1", "sku_gems_2", "sku_gems_3", "sku_gems_4", "sku_gems_5", "sku_starter_pack",
          "sku_super_pack", "sku_disable_ads", "sku_gems_2_sale", "sku_10_chests"}) {
        SCOPED_TRACE(sku);
        const ShopData::InAppPurchaseData* pack = ShopData::GetPurchaseData(sku);
        ASSERT_NE(pack, nullptr);
        // A pack has to grant something: gems, chests or the removal of ads.
        EXPECT_TRUE(pack->gems > 0 || pack->chests > 0 || pack->disableAds);
    }
    EXPECT_EQ(ShopData::GetPurchaseData("sku_unknown"), nullptr);
    EXPECT_TRUE(log->Contains("Look for purchase data for: sku_unknown"));
    EXPECT_EQ(ShopData::GetPurchaseData("sku_10_chests")->chests, 10);
    EXPECT_EQ(ShopData::GetLootBoxCost(), 150);
    // The shop shows its items in the order of this array, so two neighbouring places are checked
    // by position.
    EXPECT_EQ(ShopData::shopOrder[4], Item::STATUE_TURRET);
    EXPECT_EQ(ShopData::shopOrder[5], Item::SPAWN_ZUVUV);
}

TEST_F(ShopDataTest, TheRecordRoundTripsInItsFieldOrder) {
    ShopData::GiveItem(Item::THE_ELITE, 2, false);
    ShopData::GiveItem(Item::BASIC_LOOT_BOX, 1, false);
    ShopData::GiveGems(123, "", false, std::nullopt, nullptr);
    // Set directly and not through a grant, so nothing saves it until the explicit Save() below.
    ShopData::hasDisabledAds = true;
    ShopData::Save();
    // The inventory keeps the order in which items were first given, not the alphabetical one,
    // which would put BASIC_LOOT_BOX first.
    EXPECT_EQ(PlayerPrefs::GetString("items"),
              R"({"gems":123,"hasDisabledAds":true,"inventory":{"THE_ELITE":2,"BASIC_LOOT_BOX":1}})");
    // Comes from giving the loot box. The gems granted after it were passed no event name, so they
    // added no event.
    EXPECT_EQ(Sent().back().name, "Chest Received");

    // Clears the static state but not the saved record, which makes the next Load() behave like
    // that of a new run.
    ShopData::ResetForTests();
    ShopData::Load();
    EXPECT_EQ(ShopData::gems, 123);
    EXPECT_FLOAT_EQ(ShopData::gemsToDisplay, 123.0f);
    EXPECT_TRUE(ShopData::hasDisabledAds);
    ASSERT_EQ(ShopData::inventory.size(), 2u);
    EXPECT_EQ(ShopData::inventory.begin()->first, "THE_ELITE");
    EXPECT_EQ(ShopData::GetNumberOfItemInInventory(Item::BASIC_LOOT_BOX), 1);
    EXPECT_TRUE(log->Contains("Attempt to pull items"));
    EXPECT_TRUE(log->Contains("Pull items from encrypted store"));
}

TEST_F(ShopDataTest, ASceneLoadShowsTheSavedBalanceWhateverFlyInRan) {
    ShopData::GiveGems(300, "", true, std::nullopt, nullptr);
    // No frame has run, so not one of the 300 gems has landed yet.
    EXPECT_FLOAT_EQ(ShopData::gemsToDisplay, 0.0f);
    // The icons still in flight belong to the old scene, so the load has to bring the shown count
    // up to the balance itself.
    ASSERT_TRUE(engine::SceneManager::LoadSceneNow("MainMenu"));
    EXPECT_FLOAT_EQ(ShopData::gemsToDisplay, 300.0f);
}

TEST_F(ShopDataTest, TheRedemptionRecordIsSavedBesideItemsWithTheAddressMasked) {
    ShopData::OvalithRedeemItem("sku_gems_3", "tx-42");
    ShopData::OvalithSetEmail("jane.doe@example.com");
    const std::string saved = PlayerPrefs::GetString("ovalithItemToRedeem");
    EXPECT_EQ(
        saved,
        R"({"email":"jane.doe@example.com","transactionId":"tx-42","itemId":"sku_gems_3","hasBeenRedeemed":false})");
    // The address is stored in full because the request needs it; only the log gets the masked
    // form.
    EXPECT_FALSE(log->Contains("jane.doe@example.com"));
    EXPECT_TRUE(log->Contains("j***@example.com"));

    ShopData::ResetForTests();
    // Cleared so that the check after loading covers the lines of the load alone, which reads the
    // full address again.
    log->Clear();
    ShopData::Load();
    ASSERT_TRUE(ShopData::ovalithItemToRedeem);
    EXPECT_EQ(ShopData::ovalithItemToRedeem->email, "jane.doe@example.com");
    EXPECT_EQ(ShopData::ovalithItemToRedeem->transactionId, "tx-42");
    EXPECT_FALSE(log->Contains("jane.doe@example.com"));
    // Sets the flag and saves it, so the stored text is parsed again rather than trusting the
    // object in memory.
    ShopData::OvalithFinalizeRequest();
    EXPECT_TRUE(engine::json::Parse(PlayerPrefs::GetString("ovalithItemToRedeem"))
                    ->at("hasBeenRedeemed")
                    .get<bool>());
}

// A record that cannot be read keeps its text, is logged, and the game goes on with nothing owned;
// later saves never write over the copy.
TEST_F(ShopDataTest, AnUnreadableItemsRecordIsKeptAndTheGameGoesOn) {
    const char* const texts[] = {
        R"({"gems": 40, "inventory": )",                 // cut off mid-write
        R"({"hasDisabledAds": true, "inventory": {}})",  // no gems
        R"({"gems": "forty"})",                          // gems that are no number
        "[40]",                                          // no object
    };
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        ShopData::ResetForTests();
        // Also removes the copy kept by the case before, so each text lands under the first
        // ".unreadable" name.
        PlayerPrefs::DeleteAll();
        PlayerPrefs::SetString("items", text);  // the plain copy only, as an older build wrote it
        log->Clear();

        ShopData::Load();
        // Loading counts as done even when the record was unreadable, so the grant below builds on
        // the defaults and does not read the bad text again.
        EXPECT_TRUE(ShopData::isLoaded);
        EXPECT_EQ(ShopData::gems, 0);
        EXPECT_TRUE(ShopData::inventory.empty());
        EXPECT_EQ(PlayerPrefs::GetString("items.unreadable"), text);
        EXPECT_TRUE(log->Contains(engine::LogLevel::Error, "Unreadable saved record: items"));

        ShopData::GiveGems(5, "", false, std::nullopt, nullptr);
        // The new record takes the place of the damaged one, and from here on only the kept copy
        // holds the old text.
        EXPECT_EQ(ItemsRecord()["gems"].get<int>(), 5);
        EXPECT_EQ(PlayerPrefs::GetString("items.unreadable"), text);
    }
}

TEST_F(ShopDataTest, AnUnreadableRedemptionRecordIsKept) {
    // Cut off after the value, so it does not parse. The shop has to go on with no redemption
    // pending and not with a half-filled one.
    PlayerPrefs::SetString("ovalithItemToRedeem", "{\"email\": 7");
    ShopData::Load();
    EXPECT_FALSE(ShopData::ovalithItemToRedeem);
    EXPECT_EQ(PlayerPrefs::GetString("ovalithItemToRedeem.unreadable"), "{\"email\": 7");
    EXPECT_TRUE(log->Contains(engine::LogLevel::Error, "Unreadable saved record: ovalithItemToRedeem"));
}

}  // namespace
