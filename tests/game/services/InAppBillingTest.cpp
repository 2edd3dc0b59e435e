/*
 * Drives purchases against the simulated store, analytics and advert publisher, then checks the
 * result in ShopData, in the saved "items" record, in the log and in the service journal. The
 * usual path is to create an InAppBilling component, step a frame so that it starts, bring the
 * store up, buy, and let DeliverPending hand over the queued answers. ShopData and InAppBilling
 * hold static state that the components and tests share, so the order of loading, buying and
 * restarting matters. The second fixture covers the other way to a gem pack, where a card grants
 * it after an advert.
 */
#include <nlohmann/json.hpp>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/content/Instantiate.hpp"
#include "engine/content/Resources.hpp"
#include "engine/data/PlayerPrefs.hpp"
#include "engine/services/ServiceJournal.hpp"
#include "engine/services/Services.hpp"
#include "engine/services/SimAnalytics.hpp"
#include "engine/services/SimPublisher.hpp"
#include "engine/services/SimStore.hpp"
#include "engine/ui/Text.hpp"
#include "game/frontend/GemRewardEffect.hpp"
#include "game/frontend/ItemRewardEffect.hpp"
#include "game/progression/ShopData.hpp"
#include "game/services/DisableAdsCard.hpp"
#include "game/services/InAppBilling.hpp"
#include "game/services/PurchaseGemsCard.hpp"
#include "game/services/RestoreTransactionsIOS.hpp"
#include "game/services/TamseyManager.hpp"
#include "tests/support/TestSupport.hpp"

using engine::PlayerPrefs;
using engine::ServiceJournal;
using Item = ShopData::Item;

namespace {

class InAppBillingTest : public testsupport::EngineTest {
protected:
    // Looked up on each call instead of being stored, so a test that calls Restart keeps no
    // pointer from the earlier run.
    static engine::SimStore* Store() { return engine::Services::SimulatedStore(); }
    // Returns a reference, so separate Sent().begin() and Sent().end() calls walk the same list;
    // with a copy they would come from two different vectors.
    static const std::vector<engine::AnalyticsEvent>& Sent() {
        return engine::Services::SimulatedAnalytics()->events();
    }

    // Just adds the component. Callers step a frame before they use the store, because the
    // component has to start before it can hear the store's answers.
    static InAppBilling* MakeBilling() {
        return engine::GameObject::Create("InAppBilling")->AddComponent<InAppBilling>();
    }

    // The store comes up with its configured catalogue.
    void StartStore() {
        // Initialize queues the answer and DeliverPending hands it over. A billing component must
        // be alive and stepped by then: with its handlers gone, InAppBilling stays uninitialized
        // even though the store has started.
        Store()->Initialize();
        Store()->DeliverPending();
    }

    // Buys straight from the store, bypassing the cards. The delivery is part of the helper, so
    // the purchase has been processed when it returns.
    void Buy(const std::string& productId) {
        Store()->Buy(productId);
        Store()->DeliverPending();
    }

    // The next run of the program over the same preferences.
    void Restart() {
        // Saving comes first, so that the next Init finds what this run wrote. Static shop state
        // starts unloaded afterwards, and tests make a new billing component instead of using the
        // old one.
        engine::PlayerPrefs::Save();
        engine::Engine::Shutdown();
        engine::Engine::Init(options);
    }

    // Gives a live reference into the shop template, so writing to the result changes the row that
    // later purchases read. An unknown sku fails the test but still returns a usable default row,
    // which is one static object shared by later calls.
    static ShopData::InAppPurchaseData& Row(const std::string& sku) {
        ShopData* data = ShopData::GetData();
        // EXPECT is used because the fatal ASSERT macros need a function returning void; the check
        // below then handles the null case.
        EXPECT_NE(data, nullptr) << "the ShopData template";
        static ShopData::InAppPurchaseData none;
        if (!data) return none;
        auto row = std::find_if(data->inAppPurchaseData.begin(), data->inAppPurchaseData.end(),
                                [&](const auto& r) { return r.sku == sku; });
        EXPECT_NE(row, data->inAppPurchaseData.end()) << sku;
        return row != data->inAppPurchaseData.end() ? *row : none;
    }

    // Reads the saved text and not ShopData's memory, so it shows what a later run would load.
    // parse throws on text that isn't JSON, so something must have saved the record first.
    static nlohmann::ordered_json ItemsRecord() {
        return nlohmann::ordered_json::parse(PlayerPrefs::GetString("items"));
    }

    // Finds the first line equal to the whole text. A missing line gives lines.size(), one past
    // the last index, so a chain of "less than" checks ending at that size proves both the order
    // and the presence of the lines.
    static std::size_t LineIndex(const engine::LogCapture& capture, const std::string& text) {
        const auto lines = capture.Lines();
        for (std::size_t i = 0; i < lines.size(); ++i)
            if (lines[i].text == text) return i;
        return lines.size();
    }

    // Gives the effects up to 2000 steps of 0.02, 40 in total, and counts inactive ones as still
    // flying. FAIL leaves this helper alone; the calling test carries on and is reported as
    // failed.
    void StepUntilFlyInsLanded() {
        for (int i = 0; i < 2000; ++i) {
            if (engine::GameObject::FindObjectsOfType<GemRewardEffect>(true).empty() &&
                engine::GameObject::FindObjectsOfType<ItemRewardEffect>(true).empty())
                return;
            Step(1, 0.02f);
        }
        FAIL() << "the fly-ins did not land";
    }
};

// Calls the grant code directly, with no billing component or store, so the row below fully
// decides what is given.
TEST_F(InAppBillingTest, APackGrantsItemsThenChestsThenAdRemovalThenGemsEachWithItsFlyIn) {
    ShopData::Load();
    ShopData::InAppPurchaseData row;
    row.sku = "sku_test";
    // Leaves one default entry in the list, which the next two lines fill in through index 0.
    row.itemPackData = {{}};
    row.itemPackData[0].item = Item::REVODARE_RAIN;
    row.itemPackData[0].count = 2;
    row.chests = 3;
    row.disableAds = true;
    row.gems = 50;
    const int gemsBefore = ShopData::gems;

    InAppBilling::GiveItemsForPurchase(row);

    EXPECT_EQ(ShopData::GetNumberOfItemInInventory(Item::REVODARE_RAIN), 2);
    EXPECT_EQ(ShopData::GetNumberOfItemInInventory(Item::BASIC_LOOT_BOX), 3);
    EXPECT_TRUE(ShopData::hasDisabledAds);
    EXPECT_EQ(ShopData::gems, gemsBefore + 50);
    // The same four results are checked in the saved record, because a grant that changed memory
    // alone would be lost at the next start.
    const auto record = ItemsRecord();
    EXPECT_EQ(record["gems"].get<int>(), gemsBefore + 50);
    EXPECT_TRUE(record["hasDisabledAds"].get<bool>());
    EXPECT_EQ(record["inventory"]["REVODARE_RAIN"].get<int>(), 2);
    EXPECT_EQ(record["inventory"]["BASIC_LOOT_BOX"].get<int>(), 3);

    // If the item line were missing, its index would be the number of lines and the first
    // comparison would fail; the last comparison does the same job for the gem line.
    const std::size_t items = LineIndex(*log, "Give user 2 x REVODARE_RAIN");
    const std::size_t ads = LineIndex(*log, "Disable Ads");
    const std::size_t gems = LineIndex(*log, "Give gems: 50");
    EXPECT_LT(items, ads);
    EXPECT_LT(ads, gems);
    EXPECT_LT(gems, log->Lines().size());

    // Exactly two events: the items and the ad removal send none. Chests come before gems, which
    // also fixes the place of the chest step, as the log checks above don't cover it.
    ASSERT_EQ(Sent().size(), 2u);
    EXPECT_EQ(Sent()[0].name, "Chest Received");
    EXPECT_EQ(Sent()[0].parameters, (engine::AnalyticsParameters{{"chests", 3}}));
    EXPECT_EQ(Sent()[1].name, "Gems");
    EXPECT_EQ(Sent()[1].parameters, (engine::AnalyticsParameters{{"increment", 50}}));

    // Each unit given has its own item effect: 2 of REVODARE_RAIN plus 3 chests make 5. The 50
    // gems share a single effect.
    EXPECT_EQ(engine::GameObject::FindObjectsOfType<ItemRewardEffect>(true).size(), 5u);
    EXPECT_EQ(engine::GameObject::FindObjectsOfType<GemRewardEffect>(true).size(), 1u);
    StepUntilFlyInsLanded();
}

TEST_F(InAppBillingTest, PurchaseGrantsTheTablesRowAndNothingForAnUnknownId) {
    ShopData::Load();
    // A copy, so the expected values stay fixed whatever happens to the table during the purchase.
    const ShopData::InAppPurchaseData starter = Row(InAppBilling::SKU_STARTER_PACK);
    InAppBilling::Purchase(InAppBilling::SKU_STARTER_PACK);
    EXPECT_EQ(ShopData::gems, starter.gems);
    // Each count is compared with one pack alone, so this relies on the starter row listing an
    // item once and leaving BASIC_LOOT_BOX to its chests field.
    for (const auto& pack : starter.itemPackData)
        EXPECT_EQ(ShopData::GetNumberOfItemInInventory(pack.item), pack.count)
            << engine::EnumToString(pack.item);
    EXPECT_EQ(ShopData::GetNumberOfItemInInventory(Item::BASIC_LOOT_BOX), starter.chests);
    EXPECT_EQ(ShopData::hasDisabledAds, starter.disableAds);
    // The effects of the first purchase must be gone before the unknown id is tried, or the final
    // check for no gem effect would find them.
    StepUntilFlyInsLanded();

    // Snapshots of the record and the event count, so that "nothing granted" means no change at
    // all, not merely the same number of gems.
    const std::string before = PlayerPrefs::GetString("items");
    const std::size_t sentBefore = Sent().size();
    InAppBilling::Purchase("nope");
    EXPECT_EQ(PlayerPrefs::GetString("items"), before);
    EXPECT_EQ(Sent().size(), sentBefore);
    EXPECT_TRUE(engine::GameObject::FindObjectsOfType<GemRewardEffect>(true).empty());
}

TEST_F(InAppBillingTest, TableQueries) {
    const ShopData::InAppPurchaseData gems = Row(InAppBilling::SKU_GEMS_1);
    EXPECT_EQ(InAppBilling::GetPurchaseName(InAppBilling::SKU_GEMS_1), gems.name);
    EXPECT_EQ(InAppBilling::GetPurchaseGems(InAppBilling::SKU_GEMS_1), gems.gems);
    // An id without a row answers with an empty name and 0 gems, so callers can't tell it from a
    // row that holds those values.
    EXPECT_EQ(InAppBilling::GetPurchaseName("nope"), "");
    EXPECT_EQ(InAppBilling::GetPurchaseGems("nope"), 0);
    EXPECT_FALSE(InAppBilling::HasMadeAPurchase());
    InAppBilling::SetAsHasMadeAPurchase();
    EXPECT_TRUE(InAppBilling::HasMadeAPurchase());
    EXPECT_EQ(PlayerPrefs::GetInt(InAppBilling::PURCHASE_KEY, 0), 1);
}

// The billing component runs but the store is never initialized, so no product details exist and
// each of the three objects turns itself off in its first step.
TEST_F(InAppBillingTest, WithoutAStoreTheCardsAndTheRestoreButtonHide) {
    MakeBilling();
    engine::GameObject* gemCard = engine::GameObject::Create("GemCard");
    gemCard->AddComponent<PurchaseGemsCard>()->sku = InAppBilling::SKU_GEMS_1;
    engine::GameObject* adsCard = engine::GameObject::Create("AdsCard");
    adsCard->AddComponent<DisableAdsCard>()->sku = InAppBilling::SKU_DISABLE_ADS;
    engine::GameObject* restore = engine::GameObject::Create("Restore");
    restore->AddComponent<RestoreTransactionsIOS>();
    Step();
    EXPECT_FALSE(InAppBilling::IsInitialized());
    EXPECT_EQ(InAppBilling::GetProduct(InAppBilling::SKU_GEMS_1), nullptr);
    EXPECT_FALSE(gemCard->activeSelf());
    EXPECT_FALSE(adsCard->activeSelf());
    EXPECT_FALSE(restore->activeSelf());
    // One line from each of the two cards; the restore button hides without logging it.
    EXPECT_EQ(log->Count("Disable because can't find details for product"), 2);
}

// The card is created after the store is up. One that starts earlier finds no product and hides,
// as the previous test shows.
TEST_F(InAppBillingTest, WithARunningStoreTheCardsShowTheStoresPrice) {
    MakeBilling();
    Step();
    StartStore();
    ASSERT_TRUE(InAppBilling::IsInitialized());
    EXPECT_TRUE(log->Contains("OnInitialized: PASS"));
    const engine::StoreProduct* product = InAppBilling::GetProduct(InAppBilling::SKU_GEMS_1);
    ASSERT_NE(product, nullptr);

    engine::GameObject* gemCard = engine::GameObject::Create("GemCard");
    PurchaseGemsCard* card = gemCard->AddComponent<PurchaseGemsCard>();
    card->sku = InAppBilling::SKU_GEMS_1;
    card->price = engine::GameObject::Create("Price")->AddComponent<engine::Text>();
    card->gemsRewardText = engine::GameObject::Create("Gems")->AddComponent<engine::Text>();
    Step();
    EXPECT_TRUE(gemCard->activeSelf());
    // The two labels have different sources: the price is the store's localized text, while the
    // gem amount comes from the shop table.
    EXPECT_EQ(card->price->text, product->localizedPriceString);
    EXPECT_EQ(card->gemsRewardText->text, std::to_string(Row(InAppBilling::SKU_GEMS_1).gems));
    EXPECT_TRUE(log->Contains("Product: " + product->localizedTitle));
}

// Exactly one of the two views shows at a time, following ShopData::hasDisabledAds. The flag is
// false after the load, so the unbought view comes first.
TEST_F(InAppBillingTest, TheAdRemovalCardShowsItsBoughtViewEachFrame) {
    MakeBilling();
    Step();
    StartStore();
    engine::GameObject* adsCard = engine::GameObject::Create("AdsCard");
    DisableAdsCard* card = adsCard->AddComponent<DisableAdsCard>();
    card->sku = InAppBilling::SKU_DISABLE_ADS;
    engine::GameObject* bought = engine::GameObject::Create("Bought");
    engine::GameObject* notBought = engine::GameObject::Create("NotBought");
    card->puchased = bought;
    card->unpurchased = notBought;
    ShopData::Load();
    Step();
    EXPECT_TRUE(adsCard->activeSelf());
    EXPECT_FALSE(bought->activeSelf());
    EXPECT_TRUE(notBought->activeSelf());
    card->Purchase();
    EXPECT_TRUE(log->Contains("Purchase: sku_disable_ads"));
    // The views are compared after another step, because the card brings them in line with the
    // flag frame by frame.
    Step();
    EXPECT_TRUE(ShopData::hasDisabledAds);
    EXPECT_TRUE(bought->activeSelf());
    EXPECT_FALSE(notBought->activeSelf());
}

TEST_F(InAppBillingTest, AStorePurchaseOfAdRemovalSetsTheFlagEvenWithoutItInTheRowAndGivesNoGems) {
    // Strips the live row of everything it could grant. A flag that is set afterwards must come
    // from the product id itself, and any gems would be a wrong grant.
    Row(InAppBilling::SKU_DISABLE_ADS).disableAds = false;
    Row(InAppBilling::SKU_DISABLE_ADS).gems = 0;
    MakeBilling();
    Step();
    StartStore();
    Buy(InAppBilling::SKU_DISABLE_ADS);
    EXPECT_TRUE(ShopData::hasDisabledAds);
    EXPECT_TRUE(ItemsRecord()["hasDisabledAds"].get<bool>());
    EXPECT_EQ(ShopData::gems, 0);
    // Ad removal is kept and not used up, so it takes the non-consumable path and the consume
    // message must not appear.
    EXPECT_TRUE(log->Contains("Non Consumable bought: "));
    EXPECT_FALSE(log->Contains("Consume success: "));
    EXPECT_TRUE(InAppBilling::HasMadeAPurchase());
    auto processed = ServiceJournal::Last("Store", "ProcessPurchase");
    ASSERT_TRUE(processed);
    // The last argument of the journaled call is the answer given to the store. "Complete" ends
    // the transaction, which is why none is left pending below.
    EXPECT_EQ(processed->arguments.back(), "Complete");
    EXPECT_TRUE(Store()->pendingTransactions().empty());
}

TEST_F(InAppBillingTest, AGemPackBoughtInTheStoreIsGrantedOnceAndSurvivesARestart) {
    bool overlayHidden = false;
    // A static hook that billing calls when a purchase has been answered; here it records that the
    // call came.
    InAppBilling::hideWaitingForPurchase = [&] { overlayHidden = true; };
    const int packGems = Row(InAppBilling::SKU_GEMS_1).gems;
    // With a pack of 0 gems the equalities below would hold without any grant, so the test stops
    // here in that case.
    ASSERT_GT(packGems, 0);
    MakeBilling();
    Step();
    StartStore();
    Buy(InAppBilling::SKU_GEMS_1);
    EXPECT_TRUE(overlayHidden);
    EXPECT_EQ(ShopData::gems, packGems);
    EXPECT_TRUE(log->Contains("Give Gems: " + std::to_string(packGems)));
    EXPECT_TRUE(log->Contains("Consume success: "));
    const auto purchases =
        std::count_if(Sent().begin(), Sent().end(), [](const auto& e) { return e.name == "Purchase Gems"; });
    EXPECT_EQ(purchases, 1);
    EXPECT_EQ(Sent().back().parameters, (engine::AnalyticsParameters{{"increment", packGems}}));
    EXPECT_TRUE(Store()->pendingTransactions().empty());
    // Nothing of the receipt reaches the log; the ids do.
    EXPECT_FALSE(log->Contains("sim-receipt-"));
    EXPECT_TRUE(log->Contains("Purchase processed: sku_gems_1, transaction sim-1"));
    StepUntilFlyInsLanded();
    // Thirty more frames give a late second grant the chance to show up before the total is
    // compared again.
    Step(30);
    EXPECT_EQ(ShopData::gems, packGems);

    Restart();
    // Proves that the restart dropped the shop state in memory, so the gems read after Load come
    // from the saved record.
    EXPECT_FALSE(ShopData::isLoaded);
    ShopData::Load();
    EXPECT_EQ(ShopData::gems, packGems);
    EXPECT_TRUE(InAppBilling::HasMadeAPurchase());
    MakeBilling();
    Step();
    StartStore();
    Step(30);
    EXPECT_EQ(ShopData::gems, packGems) << "a restarted store has nothing to hand over again";
    // The first run did process a purchase, so a count of 0 also shows that the journal began
    // empty after the restart.
    EXPECT_EQ(ServiceJournal::Count("Store", "ProcessPurchase"), 0);
}

// The store knows this product but the shop table has no row for it. Billing still consumes it and
// records that a purchase was made; what is missing is the grant and its event.
TEST_F(InAppBillingTest, AStorePurchaseWithoutARowIsLoggedAndGrantsNothing) {
    MakeBilling();
    Step();
    engine::StoreProduct mystery;
    mystery.id = "sku_mystery";
    mystery.storeId = "sku_mystery";
    mystery.localizedTitle = "Mystery";
    // This overload replaces the configured catalogue with the given list, so the store sells an
    // id that the table lacks.
    Store()->Initialize({mystery});
    Store()->DeliverPending();
    Buy("sku_mystery");
    EXPECT_TRUE(log->Contains("Purchase of type: sku_mystery was not found"));
    EXPECT_TRUE(log->Contains("Consume success: Mystery"));
    EXPECT_EQ(ShopData::gems, 0);
    EXPECT_TRUE(
        std::none_of(Sent().begin(), Sent().end(), [](const auto& e) { return e.name == "Purchase Gems"; }));
    EXPECT_TRUE(InAppBilling::HasMadeAPurchase());
}

TEST_F(InAppBillingTest, AStorePurchaseMadeBeforeTheShopLoadedKeepsTheSavedGems) {
    // The shop record holds gems from an earlier run; the store answers before anything loaded it.
    ShopData::Load();
    ShopData::GiveGems(40, "", false, std::nullopt);
    Restart();
    // Without this the test could pass for the wrong reason, with the 40 gems still in memory from
    // before the restart.
    ASSERT_FALSE(ShopData::isLoaded);
    MakeBilling();
    Step();
    StartStore();
    Buy(InAppBilling::SKU_DISABLE_ADS);
    EXPECT_TRUE(ShopData::hasDisabledAds);
    // Billing has to load the record before it sets the flag. Saving from the unloaded state would
    // write the new flag together with 0 gems and lose the 40.
    EXPECT_EQ(ShopData::gems, 40);
    EXPECT_EQ(ItemsRecord()["gems"].get<int>(), 40);
}

TEST_F(InAppBillingTest, RestoreNeedsARunningStore) {
    MakeBilling();
    Step();
    InAppBilling::RestoreTransactions();
    EXPECT_TRUE(log->Contains("Restore fail"));
    // The request is turned down before it reaches the store, so the journal shows no call.
    EXPECT_EQ(ServiceJournal::Count("Store", "RestoreTransactions"), 0);

    StartStore();
    for (bool succeeds : {true, false}) {
        SCOPED_TRACE(succeeds);
        // Clears the lines of the earlier attempts, so each round is judged on its own message.
        log->Clear();
        Store()->settings().restoreSucceeds = succeeds;
        InAppBilling::RestoreTransactions();
        Store()->DeliverPending();
        EXPECT_TRUE(log->Contains(succeeds ? "Restore Success: True" : "Restore fail: False"));
    }
}

TEST_F(InAppBillingTest, RestoreAfterARestartGrantsNothingTwice) {
    MakeBilling();
    Step();
    StartStore();
    Buy(InAppBilling::SKU_DISABLE_ADS);
    // The whole saved text is kept, so the comparison at the end catches any change a restore
    // makes, not just a second grant of ad removal.
    const std::string record = PlayerPrefs::GetString("items");
    Restart();
    MakeBilling();
    Step();
    StartStore();
    Store()->settings().restoreSucceeds = true;
    InAppBilling::RestoreTransactions();
    Store()->DeliverPending();
    EXPECT_TRUE(log->Contains("Restore Success: True"));
    // Needed before the flag is read: the restart unloaded the shop, and a restore that grants
    // nothing need not have loaded it.
    ShopData::Load();
    EXPECT_TRUE(ShopData::hasDisabledAds);
    EXPECT_EQ(PlayerPrefs::GetString("items"), record);
}

// Goes through a failed start, then a good start on the same component, then a failed purchase, so
// it also shows that a failed start can be followed by a working one.
TEST_F(InAppBillingTest, FailuresAreLoggedAndCloseTheWaitingOverlay) {
    int overlayHidden = 0;
    InAppBilling::hideWaitingForPurchase = [&] { ++overlayHidden; };
    MakeBilling();
    Step();
    Store()->FailInitialize(engine::InitializationFailureReason::APP_NOT_KNOWN);
    Store()->DeliverPending();
    EXPECT_TRUE(log->Contains("OnInitializeFailed InitializationFailureReason:AppNotKnown"));
    EXPECT_FALSE(InAppBilling::IsInitialized());
    StartStore();
    Store()->FailBuy(InAppBilling::SKU_GEMS_2, engine::PurchaseFailureReason::USER_CANCELLED);
    Store()->DeliverPending();
    EXPECT_TRUE(
        log->Contains("OnPurchaseFailed: FAIL. Product: 'sku_gems_2', PurchaseFailureReason: UserCancelled"));
    // One call over the whole sequence: the cancelled purchase closes the overlay, and the failed
    // and successful starts add none.
    EXPECT_EQ(overlayHidden, 1);
    EXPECT_EQ(ShopData::gems, 0);
    // Called directly, since it takes a plain message; the text must reach the log unchanged.
    InAppBilling::OnConsumeFailedEvent("consume failed: sku_gems_2");
    EXPECT_TRUE(log->Contains("consume failed: sku_gems_2"));
}

TEST_F(InAppBillingTest, OneBillingForTheRunAndItsHandlersGoWithIt) {
    InAppBilling* first = MakeBilling();
    Step();
    // A Handle and not a raw pointer, because the duplicate is destroyed during the next step and
    // the handle then tests false.
    engine::Handle<InAppBilling> second = MakeBilling();
    Step();
    EXPECT_FALSE(second);
    EXPECT_EQ(InAppBilling::instance.Get(), first);
    // The duplicate goes away without registering, so the first component's handlers stay in
    // place.
    EXPECT_EQ(ServiceJournal::Count("Store", "SetHandlers"), 1);

    engine::Object::Destroy(first->gameObject());
    Step();
    // Destroying the component sets the handlers a second time, which detaches it. The store
    // started below therefore has nobody to tell, and IsInitialized stays false.
    EXPECT_EQ(ServiceJournal::Count("Store", "SetHandlers"), 2);
    StartStore();
    EXPECT_FALSE(InAppBilling::IsInitialized()) << "nobody hears the store any more";
}

// Tests the card's advert route. There is no billing component or running store here; the reward
// depends on the simulated publisher and the shop table.
class PurchaseGemsCardTest : public InAppBillingTest {
protected:
    void SetUp() override {
        InAppBillingTest::SetUp();
        // Written before the manager is instantiated, so the value is already there when it
        // starts.
        PlayerPrefs::SetInt(TamseyManager::NEW_USER_KEY, 0);
        auto bridgeTemplate = engine::Resources::Load("TamseyManager");
        // A fatal failure in SetUp keeps the test body from running, so Tip never reads through a
        // manager that was not created.
        ASSERT_TRUE(bridgeTemplate);
        engine::Instantiate(bridgeTemplate);
        store = engine::GameObject::Create("GemStore");
        card = engine::GameObject::Create("GemCard")->AddComponent<PurchaseGemsCard>();
        card->sku = InAppBilling::SKU_GEMS_2;
        card->gemStore = store;
        Step();
    }

    static engine::SimPublisher* Publisher() { return engine::Services::SimulatedPublisher(); }
    static std::string Tip() { return TamseyManager::instance->m_tip->text; }

    engine::GameObject* store = nullptr;
    PurchaseGemsCard* card = nullptr;
};

TEST_F(PurchaseGemsCardTest, AWatchedAdvertGrantsThePackAndClosesTheGemStore) {
    // Readiness belongs to a position, so the advert is made ready for the one the card asks for.
    // Purchase then starts it, and the reward follows when DeliverPending reports its end.
    Publisher()->SetReady(PurchaseGemsCard::AD_POSITION, true);
    card->Purchase();
    EXPECT_EQ(ShopData::gems, 0) << "nothing before the advert ends";
    Publisher()->DeliverPending();
    EXPECT_EQ(ShopData::gems, Row(InAppBilling::SKU_GEMS_2).gems);
    EXPECT_FALSE(store->activeSelf());
}

// With no advert the card must not fall back to a grant: the player sees the tip, the gems stay at
// 0 and the gem store stays open to try again.
TEST_F(PurchaseGemsCardTest, NoAdvertReadyShowsTheTipAndGrantsNothing) {
    Publisher()->SetReady(PurchaseGemsCard::AD_POSITION, false);
    card->Purchase();
    Publisher()->DeliverPending();
    EXPECT_EQ(Tip(), "广告未准备好");
    EXPECT_EQ(ShopData::gems, 0);
    EXPECT_TRUE(store->activeSelf());
}

}  // namespace
