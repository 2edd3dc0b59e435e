/*
 * Runs the redeem panel against a local https server and follows one record from pending to
 * redeemed. ShopData holds the record, the panel shows itself while one is pending, and Redeem
 * stores the typed address and starts the request through OvalithRewardService. The reply arrives
 * on real time while the engine runs on steps, so these tests poll with StepUntil. Trust has to
 * point the service at the test server before Redeem is called, and a test is skipped when that
 * server can't be set up.
 */
#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include "engine/content/Instantiate.hpp"
#include "engine/content/Resources.hpp"
#include "engine/data/PlayerPrefs.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/Text.hpp"
#include "game/progression/OvalithRequest.hpp"
#include "game/progression/ShopData.hpp"
#include "game/services/OvalithPanel.hpp"
#include "tests/support/HttpsReplyServer.hpp"
#include "tests/support/TestSupport.hpp"

using testsupport::HttpsReplyServer;

namespace {

class OvalithPanelTest : public testsupport::EngineTest {
protected:
    OvalithPanel* MakePanel() {
        // Set up inactive, as content builds it, so that the fields are there when it is enabled.
        engine::GameObject* object = engine::GameObject::CreateUI("OvalithPanel");
        object->SetActive(false);
        OvalithPanel* panel = object->AddComponent<OvalithPanel>();
        entry = engine::GameObject::CreateUI("CollectEmail");
        thanks = engine::GameObject::CreateUI("Thankyou");
        // Both views start the wrong way round, the entry view off and the thanks view on, so the
        // later checks prove that enabling the panel set them.
        entry->SetActive(false);
        panel->collectEmail = entry;
        panel->thankyou = thanks;
        panel->emailText = engine::GameObject::CreateUI("EmailText")->AddComponent<engine::Text>();
        object->SetActive(true);
        return panel;
    }

    // Replaces the service's settings through a static override. The server's own certificate file
    // is named as the accepted one, so the https connection to it can pass verification.
    void Trust(const HttpsReplyServer& server) {
        OvalithRewardService service;
        service.baseAddress = server.BaseUrl();
        service.authToken = "Tk9jV0nT0cB6wR1fN3cO8fA3xY9sT4xU3nM5xW3vI2dR2lB7dW6pN9vR4eS5";
        service.options.trustedCertificatesFile = server.CertificatePath();
        OvalithRewardService::overrideForTests = service;
    }

    // Steps until the condition holds, or gives up after 30 seconds of real time and returns
    // false, so callers assert on the result. The short sleep gives the server time to answer
    // between frames.
    bool StepUntil(const std::function<bool()>& condition) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!condition()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            Step();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }

    engine::GameObject* entry = nullptr;
    engine::GameObject* thanks = nullptr;
};

TEST_F(OvalithPanelTest, ThePanelShowsOnlyWhileAnUnredeemedRecordIsPending) {
    struct Case {
        const char* name;
        bool hasRecord;
        bool redeemed;
        bool shown;
    };
    const Case cases[] = {
        {"no record", false, false, false},
        {"pending", true, false, true},
        {"redeemed", true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh engine for each case, so that the panels and the redeem state of one case don't
        // reach the next.
        engine::Engine::Shutdown();
        engine::Engine::Init(options);
        if (c.hasRecord) {
            ShopData::OvalithRedeemItem("sku_gems_3", "GPA.1");
            if (c.redeemed) ShopData::OvalithFinalizeRequest();
        }
        OvalithPanel* panel = MakePanel();
        Step();
        EXPECT_EQ(panel->gameObject()->activeSelf(), c.shown);
        // Holds in all three cases, even where the panel then hides itself: the views are set on
        // enabling, before the panel looks for a record.
        EXPECT_TRUE(entry->activeSelf()) << "the entry view shows when the panel is enabled";
        EXPECT_FALSE(thanks->activeSelf());
    }
}

TEST_F(OvalithPanelTest, AnEmptyAddressChangesNothingAndSendsNothing) {
    HttpsReplyServer server;
    if (!server.Problem().empty()) GTEST_SKIP() << server.Problem();
    Trust(server);
    ShopData::OvalithRedeemItem("sku_gems_3", "GPA.1");
    // The saved text from before Redeem; an empty address must leave it exactly as it was, so the
    // record stays pending.
    const std::string saved = engine::PlayerPrefs::GetString(ShopData::REDEEM_KEY);
    OvalithPanel* panel = MakePanel();
    Step();
    panel->Redeem();
    // Several frames, so that a request started by mistake would have time to show in the log or
    // at the server.
    Step(5);
    EXPECT_EQ(engine::PlayerPrefs::GetString(ShopData::REDEEM_KEY), saved);
    EXPECT_FALSE(log->Contains("Send request to ovalith"));
    EXPECT_TRUE(panel->gameObject()->activeSelf());
    EXPECT_TRUE(server.Requests().empty());
}

TEST_F(OvalithPanelTest, RedeemStoresTheAddressAndSendsOneRequest) {
    HttpsReplyServer server;
    if (!server.Problem().empty()) GTEST_SKIP() << server.Problem();
    Trust(server);
    HttpsReplyServer::Reply confirmed;
    confirmed.body = R"({"confirmation_id":"x1"})";
    // The reply is set before Redeem, so it is ready whenever the request arrives.
    server.SetReply("/reward/add", confirmed);
    ShopData::OvalithRedeemItem("sku_gems_3", "GPA.1");
    OvalithPanel* panel = MakePanel();
    Step();
    panel->emailText->SetText("a@b.c");
    panel->Redeem();
    // Checked right after Redeem, before any reply: the address is already in memory and in the
    // saved record, so it isn't lost if the request fails.
    EXPECT_EQ(ShopData::ovalithItemToRedeem->email, "a@b.c");
    EXPECT_NE(engine::PlayerPrefs::GetString(ShopData::REDEEM_KEY).find(R"("email":"a@b.c")"),
              std::string::npos);
    // The record counts as redeemed after the server's confirmation, not when the request is sent.
    ASSERT_TRUE(StepUntil([] { return ShopData::ovalithItemToRedeem->hasBeenRedeemed; }));
    EXPECT_EQ(server.Requests().size(), 1u);
}

TEST_F(OvalithPanelTest, ClosingThePanelCancelsItsRequest) {
    HttpsReplyServer server;
    if (!server.Problem().empty()) GTEST_SKIP() << server.Problem();
    Trust(server);
    HttpsReplyServer::Reply never;
    // The server takes the request and never answers, which keeps it in flight while the panel is
    // closed.
    never.action = HttpsReplyServer::Reply::Action::NEVER;
    server.SetReply("/reward/add", never);
    ShopData::OvalithRedeemItem("sku_gems_3", "GPA.1");
    OvalithPanel* panel = MakePanel();
    Step();
    panel->emailText->SetText("a@b.c");
    panel->Redeem();
    // Waits for the request to arrive first. Closing the panel earlier might stop it before it
    // reached the server, and there would be no open connection to see dropped.
    ASSERT_TRUE(StepUntil([&] { return server.Requests().size() == 1; }));
    panel->gameObject()->SetActive(false);
    ASSERT_TRUE(StepUntil([&] { return server.ClosedByClient() == 1; }));
    EXPECT_FALSE(OvalithRewardService::IsRequestInFlight());
    // A cancelled request leaves the record unredeemed, so it can be sent again later.
    EXPECT_FALSE(ShopData::ovalithItemToRedeem->hasBeenRedeemed);
}

TEST_F(OvalithPanelTest, TheShippedPanelSendsTheTypedAddress) {
    HttpsReplyServer server;
    if (!server.Problem().empty()) GTEST_SKIP() << server.Problem();
    Trust(server);
    HttpsReplyServer::Reply confirmed;
    confirmed.body = R"({"confirmation_id":"x1"})";
    server.SetReply("/reward/add", confirmed);
    auto shipped = engine::Resources::Load("OvalithPanel");
    ASSERT_TRUE(shipped);

    // Instantiated before any record exists, so this copy must hide itself. A second copy is made
    // once there is a record, because the panel decides when it starts.
    engine::Handle<engine::GameObject> absent = engine::Instantiate(shipped);
    Step();
    EXPECT_FALSE(absent->activeSelf()) << "nothing to redeem";

    ShopData::OvalithRedeemItem("sku_gems_3", "GPA.1");
    engine::GameObject* panel = engine::Instantiate(shipped);
    Step();
    ASSERT_TRUE(panel->activeSelf());
    OvalithPanel* component = panel->GetComponent<OvalithPanel>();
    EXPECT_TRUE(component->collectEmail->activeSelf());
    EXPECT_FALSE(component->thankyou->activeSelf());
    component->emailText->SetText("a@b.c");
    engine::GameObject* redeem = nullptr;
    // Inactive buttons are included in the search, and the button is picked by its object's name,
    // so renaming it in the content fails the check below.
    for (engine::Button* button : panel->GetComponentsInChildren<engine::Button>(true))
        if (button->gameObject()->name() == "RedeemButton") redeem = button->gameObject();
    ASSERT_NE(redeem, nullptr);
    // Goes through the shipped button, so the test also covers its connection to Redeem.
    redeem->GetComponent<engine::Button>()->Press();
    ASSERT_TRUE(StepUntil([] { return ShopData::ovalithItemToRedeem->hasBeenRedeemed; }));
    EXPECT_EQ(server.Requests().size(), 1u);
}

}  // namespace
