// Simulated in-app purchasing: the hooks reach the game's handlers on a later frame, purchases carry
// what the game needs, and a receipt never reaches the log.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Core.hpp"
#include "engine/services/ServiceJournal.hpp"
#include "engine/services/Services.hpp"
#include "engine/services/SimStore.hpp"
#include "tests/support/TestSupport.hpp"

using namespace engine;

namespace {

// Drives the simulated store the way a game does and checks what comes back. SetUp installs
// handlers that append a line to calls for each hook and keep the delivered products in catalogue
// and purchases. Requests such as Initialize and Buy are answered on a later frame, so a test must
// Step before it looks at those vectors. The member answer is what the purchase handler returns,
// and it decides whether a transaction stays pending.
class StoreTest : public testsupport::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        sim = Services::SimulatedStore();
        ASSERT_NE(sim, nullptr);
        sim->settings().answerDelay = 0.0f;  // next frame
        StoreHandlers h;
        h.onInitialized = [this](const std::vector<StoreProduct>& c) {
            calls.push_back("initialized");
            catalogue = c;
        };
        h.onInitializeFailed = [this](InitializationFailureReason r) {
            calls.push_back(std::string("initialize failed ") + InitializationFailureReasonName(r));
        };
        h.processPurchase = [this](const StoreProduct& p) {
            calls.push_back("process " + p.id);
            purchases.push_back(p);
            // Read when the handler runs, so a test can change answer between purchases.
            return answer;
        };
        h.onPurchaseFailed = [this](const StoreProduct& p, PurchaseFailureReason r) {
            // The storeId shows whether the store knew the product: after initialisation a failed
            // sku_gems_1 reads store.sku_gems_1, while before it, or for an unknown id, the text
            // is the id that was asked for.
            calls.push_back("failed " + p.storeId + " " + PurchaseFailureReasonName(r));
        };
        sim->SetHandlers(std::move(h));
    }

    // The id and storeId differ, so a test notices when one is passed in place of the other.
    static StoreProduct Product(const std::string& id) {
        StoreProduct p;
        p.id = id;
        p.storeId = "store." + id;
        p.localizedTitle = "Title of " + id;
        p.localizedPriceString = "$0.99";
        p.localizedPrice = 0.99;
        p.isoCurrencyCode = "USD";
        return p;
    }

    SimStore* sim = nullptr;
    std::vector<std::string> calls;
    std::vector<StoreProduct> catalogue;
    std::vector<StoreProduct> purchases;
    PurchaseProcessingResult answer = PurchaseProcessingResult::COMPLETE;
};

}  // namespace

TEST_F(StoreTest, InitializeReachesTheHandlerOnALaterFrameWithTheCatalogue) {
    sim->Initialize({Product("sku_gems_1"), Product("sku_disable_ads")});
    EXPECT_TRUE(calls.empty());
    // The initialised state changes with the answer, not with the request.
    EXPECT_FALSE(sim->isInitialized());
    Step(1);
    EXPECT_EQ(calls, std::vector<std::string>{"initialized"});
    ASSERT_EQ(catalogue.size(), 2u);
    EXPECT_EQ(catalogue[1].storeId, "store.sku_disable_ads");
    EXPECT_TRUE(sim->isInitialized());
}

TEST_F(StoreTest, InitializeWithoutProductsOffersTheConfiguredCatalogue) {
    sim->Initialize();
    Step(1);
    ASSERT_FALSE(catalogue.empty());
    bool hasDisableAds = false;
    for (const StoreProduct& p : catalogue) hasDisableAds = hasDisableAds || p.id == "sku_disable_ads";
    EXPECT_TRUE(hasDisableAds);
}

TEST_F(StoreTest, FailInitializeGivesTheReason) {
    sim->FailInitialize(InitializationFailureReason::APP_NOT_KNOWN);
    Step(1);
    EXPECT_EQ(calls, std::vector<std::string>{"initialize failed AppNotKnown"});
    EXPECT_FALSE(sim->isInitialized());
}

TEST_F(StoreTest, BuyProcessesThePurchaseWithItsTransactionAndKeepsPendingOnes) {
    sim->Initialize({Product("sku_gems_1")});
    Step(1);
    sim->Buy("sku_gems_1");
    EXPECT_EQ(purchases.size(), 0u);
    Step(1);
    ASSERT_EQ(purchases.size(), 1u);
    // p refers into purchases, whose growth at the second purchase may move the elements, so it
    // must not be read after that.
    const StoreProduct& p = purchases[0];
    EXPECT_EQ(p.id, "sku_gems_1");
    EXPECT_EQ(p.storeId, "store.sku_gems_1");
    EXPECT_EQ(p.localizedTitle, "Title of sku_gems_1");
    EXPECT_EQ(p.localizedPriceString, "$0.99");
    EXPECT_EQ(p.isoCurrencyCode, "USD");
    EXPECT_EQ(p.transactionId, "sim-1");
    EXPECT_FALSE(p.receipt.empty());
    EXPECT_TRUE(sim->pendingTransactions().empty());

    // PENDING keeps the transaction id in pendingTransactions, whereas COMPLETE left nothing there
    // after sim-1. The journal entry carries the product id, the transaction id and this result.
    answer = PurchaseProcessingResult::PENDING;
    sim->Buy("sku_gems_1");
    Step(1);
    ASSERT_EQ(purchases.size(), 2u);
    EXPECT_EQ(purchases[1].transactionId, "sim-2");
    EXPECT_EQ(sim->pendingTransactions(), std::vector<std::string>{"sim-2"});
    EXPECT_EQ(ServiceJournal::Last("Store", "ProcessPurchase")->arguments,
              (std::vector<std::string>{"sku_gems_1", "sim-2", "Pending"}));
}

TEST_F(StoreTest, ReceiptNeverReachesTheLogOrTheJournal) {
    sim->Initialize({Product("sku_gems_1")});
    Step(1);
    sim->Buy("sku_gems_1");
    Step(1);
    ASSERT_EQ(purchases.size(), 1u);
    const std::string& receipt = purchases[0].receipt;
    // An empty receipt would be found at position 0 of each line, so the search below would fail
    // for the wrong reason.
    ASSERT_FALSE(receipt.empty());
    for (const LogLine& line : log->Lines()) {
        EXPECT_EQ(line.text.find(receipt), std::string::npos) << line.text;
        // The marker text is searched for too, so a shortened receipt that still holds it is
        // caught.
        EXPECT_EQ(line.text.find("sim-receipt"), std::string::npos) << line.text;
    }
    for (const ServiceCall& call : ServiceJournal::Entries())
        for (const std::string& arg : call.arguments)
            EXPECT_EQ(arg.find("sim-receipt"), std::string::npos) << arg;
}

TEST_F(StoreTest, BuyFailsBeforeInitialisationAndForProductsTheStoreDoesNotOffer) {
    // This id fails for want of initialisation, although the store offers it later; once
    // initialised, an unknown id gives the other reason.
    sim->Buy("sku_gems_1");
    Step(1);
    sim->Initialize({Product("sku_gems_1")});
    Step(1);
    sim->Buy("nope");
    Step(1);
    EXPECT_EQ(calls, (std::vector<std::string>{"failed sku_gems_1 PurchasingUnavailable", "initialized",
                                               "failed nope ProductUnavailable"}));
    EXPECT_TRUE(purchases.empty());
}

TEST_F(StoreTest, FailBuyPassesEveryReasonToTheHandler) {
    using R = PurchaseFailureReason;
    const std::pair<R, const char*> reasons[] = {
        {R::PURCHASING_UNAVAILABLE, "PurchasingUnavailable"},
        {R::EXISTING_PURCHASE_PENDING, "ExistingPurchasePending"},
        {R::PRODUCT_UNAVAILABLE, "ProductUnavailable"},
        {R::SIGNATURE_INVALID, "SignatureInvalid"},
        {R::USER_CANCELLED, "UserCancelled"},
        {R::PAYMENT_DECLINED, "PaymentDeclined"},
        {R::DUPLICATE_TRANSACTION, "DuplicateTransaction"},
        {R::UNKNOWN, "Unknown"},
    };
    sim->Initialize({Product("sku_gems_1")});
    Step(1);
    for (auto [reason, name] : reasons) {
        // Emptying calls drops "initialized" and the previous reason, so each comparison sees one
        // failure alone.
        calls.clear();
        sim->FailBuy("sku_gems_1", reason);
        Step(1);
        EXPECT_EQ(calls, std::vector<std::string>{std::string("failed store.sku_gems_1 ") + name});
    }
    EXPECT_TRUE(purchases.empty());
}

TEST_F(StoreTest, RestoreAnswersAsConfiguredOnALaterFrame) {
    for (bool configured : {false, true}) {
        sim->settings().restoreSucceeds = configured;
        // The vector is local to the iteration and captured by reference, so the Step has to
        // deliver the callback before the iteration ends. Both settings are tried, so a fixed
        // answer would fail one of them.
        std::vector<bool> answers;
        sim->RestoreTransactions([&](bool ok) { answers.push_back(ok); });
        EXPECT_TRUE(answers.empty());
        Step(1);
        EXPECT_EQ(answers, std::vector<bool>{configured});
    }
}

TEST_F(StoreTest, AnswersWaitForTheConfiguredRealTimeDelay) {
    // Replaces the next-frame answers set in SetUp. With the time scale at 0 the delay can pass
    // only in unscaled time: silent at 0.45 s, answered by 0.55 s.
    sim->settings().answerDelay = 0.5f;
    Time::SetTimeScale(0.0f);
    sim->FailInitialize(InitializationFailureReason::NO_PRODUCTS_AVAILABLE);
    StepSeconds(0.45f);
    EXPECT_TRUE(calls.empty());
    StepSeconds(0.1f);
    EXPECT_EQ(calls, std::vector<std::string>{"initialize failed NoProductsAvailable"});
}
