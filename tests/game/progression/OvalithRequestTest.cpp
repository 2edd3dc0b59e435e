// The redemption request against a local HTTPS server that the client is told to trust.

#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/Core.hpp"
#include "engine/data/PlayerPrefs.hpp"
#include "game/progression/OvalithRequest.hpp"
#include "game/progression/ShopData.hpp"
#include "tests/support/HttpsReplyServer.hpp"
#include "tests/support/TestSupport.hpp"

using engine::PlayerPrefs;
using testsupport::HttpsReplyServer;
using Reply = HttpsReplyServer::Reply;

namespace {

// 60 letters and digits, as the service hands them out.
const std::string TOKEN = "Tk9aQ7rZ2mV5xW8bN1cL4dF6gH3jK0pS9tU2vY5zA8eR1iO4uE7wQ3yT6nM0";
// The log masks this to its first letter and domain, p***@example.com, a text the log test looks
// for; change the two together.
const std::string EMAIL = "player.one@example.com";
// Only the last four characters get past the mask, as ***9273, which the log test also expects.
const std::string TRANSACTION = "GPA.3342-7781-5520-19273";

// Has no behaviour of its own. It gives the tests a component on which to start the request's
// coroutine, and to stop it again in OneRequestAtATime.
class Runner : public engine::Behaviour {
    ENGINE_TYPE(Runner, engine::Behaviour)
};

// Leaves the reply's action at its default, so the server answers normally. Tests about a dropped
// or endless connection build a Reply by hand and set the action instead.
Reply Answer(int status, std::string body, std::string contentType = "application/json") {
    Reply reply;
    reply.status = status;
    reply.body = std::move(body);
    reply.contentType = std::move(contentType);
    return reply;
}

// Each test starts with one redemption pending, its address set, and the service pointed at the
// local server. Tests then choose a reply, call Send() and compare three views of the outcome: the
// record in memory, its saved text and the log, often with the list of requests the server
// received.
class OvalithRequestTest : public testsupport::EngineTest {
protected:
    void SetUp() override {
        testsupport::EngineTest::SetUp();
        // GTEST_SKIP returns from SetUp and keeps the test body from running, so a machine on
        // which the server cannot start reports skipped tests, not failures, and the null runner
        // is never used.
        if (!server.Problem().empty()) GTEST_SKIP() << server.Problem();
        runner = engine::GameObject::Create("Runner")->AddComponent<Runner>();
        // The path in the base address is kept by the client: requests are expected at
        // /svc-base/reward/add, not at /reward/add.
        Configure(server.BaseUrl() + "/svc-base", TOKEN);
        // The redemption has to come before the address. A new redemption starts with an empty
        // address, and setting one without a pending record does nothing.
        ShopData::OvalithRedeemItem("sku_gems_3", TRANSACTION);
        ShopData::OvalithSetEmail(EMAIL);
    }

    // Builds a new service each time, so options changed by an earlier call do not carry over.
    // Either text may be empty, which the test of an unconfigured service relies on.
    void Configure(std::string baseAddress, std::string token) {
        OvalithRewardService service;
        service.baseAddress = std::move(baseAddress);
        service.authToken = std::move(token);
        // The TLS handshake depends on this: with the file name cleared, the same request ends in
        // a TLS failure.
        service.options.trustedCertificatesFile = server.CertificatePath();
        OvalithRewardService::overrideForTests = service;
    }

    // Starts the request on the runner; `done` turns true when the routine is over.
    void Start(bool* done) {
        // The flag is passed as a parameter and not captured, because a coroutine copies its
        // parameters into its frame, while captures stay in the lambda object, a temporary that is
        // gone once this statement ends. The flag is written only if the routine runs to its end;
        // a stopped routine leaves it false.
        runner->StartCoroutine([](bool* over) -> engine::Routine {
            co_await ShopData::OvalithRequest();
            *over = true;
        }(done));
    }

    // Runs frames until the condition holds, or returns false after thirty seconds of real time.
    // The condition is tested before the first frame, so one that already holds costs no step.
    bool StepUntil(const std::function<bool()>& condition) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!condition()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            Step();
            // The reply comes over a real socket and takes real time, so the pause keeps the loop
            // from racing through frames while it waits.
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }

    // True means that the routine ended, not that the redemption was confirmed: refused, failed
    // and timed-out requests end it too. Tests therefore check the record separately.
    bool Send() {
        bool done = false;
        Start(&done);
        return StepUntil([&] { return done; });
    }

    // Reads the stored text and not the object in memory, so a change that was made but not saved
    // shows up as a difference.
    static std::string SavedRecord() { return PlayerPrefs::GetString(ShopData::REDEEM_KEY); }
    // The exact text SetUp leaves behind. Comparing the whole string also catches a changed field
    // order, an added field or a lost address.
    static std::string PendingRecordText() {
        return R"({"email":")" + EMAIL + R"(","transactionId":")" + TRANSACTION +
               R"(","itemId":"sku_gems_3","hasBeenRedeemed":false})";
    }

    HttpsReplyServer server;
    Runner* runner = nullptr;
};

// The body alone decides: a redemption counts as confirmed when the reply is a JSON object whose
// confirmation_id is a text that is not empty. The status plays no part, so a 500 with the id "x1"
// redeems, while a 200 with the number 5 or an empty id leaves the record pending.
TEST_F(OvalithRequestTest, EveryReplyOfTheServiceTable) {
    struct Case {
        const char* name;
        Reply reply;
        bool redeemed;
        const char* logged;  // a line the case must log
        bool hasReply;       // whether "Reply: " is logged
    };
    Reply dropped;
    // The connection closes without an answer, so there is neither a status nor a body, and this
    // is the one case in which no "Reply: " line may appear.
    dropped.action = Reply::Action::CLOSE;
    Reply redirect = Answer(302, R"({"confirmation_id":"via-redirect"})");
    redirect.headers = {{"Location", "/svc-base/confirm"}};
    const Case cases[] = {
        {"redeemed", Answer(200, R"({"confirmation_id":"x1"})"), true, "Sucess!! Transaction complete - x1",
         true},
        {"redeemed whatever the status", Answer(500, R"({"confirmation_id":"x1"})"), true,
         "Sucess!! Transaction complete - x1", true},
        {"an error object", Answer(400, R"({"error":"e"})"), false, "confirmation_id was not in return json",
         true},
        {"no status", dropped, false, "Reward request failed: failed", false},
        {"an HTML page", Answer(502, "<html><body>Bad gateway</body></html>", "text/html"), false,
         "confirmation_id was not in return json", true},
        {"a number for the id", Answer(200, R"({"confirmation_id":5})"), false,
         "confirmation_id was not in return json", true},
        {"an empty id", Answer(200, R"({"confirmation_id":""})"), false,
         "confirmation_id was not in return json", true},
        {"not an object", Answer(200, R"(["confirmation_id"])"), false,
         "confirmation_id was not in return json", true},
        {"an empty body", Answer(200, ""), false, "confirmation_id was not in return json", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Puts a fresh pending record in place for every case. Without it, the first case's
        // confirmation would still be set when the failing replies are checked.
        ShopData::OvalithRedeemItem("sku_gems_3", TRANSACTION);
        ShopData::OvalithSetEmail(EMAIL);
        // Cleared after the record is set up, so that the lines checked below come from this
        // case's request alone.
        log->Clear();
        server.SetReply("/svc-base/reward/add", c.reply);
        ASSERT_TRUE(Send());
        ASSERT_TRUE(ShopData::ovalithItemToRedeem);
        EXPECT_EQ(ShopData::ovalithItemToRedeem->hasBeenRedeemed, c.redeemed);
        EXPECT_TRUE(log->Contains(c.logged));
        EXPECT_EQ(log->Contains("Reply: "), c.hasReply);
        // The saved text has to agree with the flag in memory, in both directions: a confirmation
        // is stored, and a failure stores none.
        EXPECT_EQ(SavedRecord().find(R"("hasBeenRedeemed":true)") != std::string::npos, c.redeemed);
        // Failures have to free the slot as well as successes, or the next case's request would be
        // refused as a second one.
        EXPECT_FALSE(OvalithRewardService::IsRequestInFlight());
    }
}

TEST_F(OvalithRequestTest, AConfirmationSavesBothRecords) {
    server.SetReply("/svc-base/reward/add", Answer(200, R"({"confirmation_id":"x1"})"));
    // Removes the shop's own record first, so that finding the key afterwards proves the
    // confirmation wrote it.
    PlayerPrefs::DeleteKey(ShopData::SAVE_KEY);
    ASSERT_TRUE(Send());
    EXPECT_TRUE(PlayerPrefs::HasKey(ShopData::SAVE_KEY));
    // Differs from the pending text only in the last flag; address, transaction and item survive
    // the confirmation.
    EXPECT_EQ(SavedRecord(), R"({"email":")" + EMAIL + R"(","transactionId":")" + TRANSACTION +
                                 R"(","itemId":"sku_gems_3","hasBeenRedeemed":true})");
}

TEST_F(OvalithRequestTest, RedirectsAreNotFollowed) {
    Reply redirect = Answer(302, "");
    redirect.headers = {{"Location", "/svc-base/confirm"}};
    server.SetReply("/svc-base/reward/add", redirect);
    // The redirect's target would confirm the redemption, so a client that followed it would be
    // caught by the flag as well as by the request count.
    server.SetReply("/svc-base/confirm", Answer(200, R"({"confirmation_id":"via-redirect"})"));
    ASSERT_TRUE(Send());
    EXPECT_FALSE(ShopData::ovalithItemToRedeem->hasBeenRedeemed);
    // Asserted, not merely expected, because the next line indexes the first request.
    ASSERT_EQ(server.Requests().size(), 1u);
    EXPECT_EQ(server.Requests()[0].path, "/svc-base/reward/add");
}

TEST_F(OvalithRequestTest, TheRequestIsAnAsciiJsonPostWithExactlyTheFourFields) {
    server.SetReply("/svc-base/reward/add", Answer(200, R"({"confirmation_id":"x1"})"));
    ASSERT_TRUE(Send());
    const auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 1u);
    const auto& request = requests[0];
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.path, "/svc-base/reward/add");
    // Header() gives a pointer that is null when the header is missing, so this has to stop the
    // test before the pointer is dereferenced.
    ASSERT_NE(request.Header("Content-Type"), nullptr);
    EXPECT_EQ(*request.Header("Content-Type"), "application/json");
    // Compared as one string, so that an extra field, another order or added white space fails as
    // surely as a wrong value.
    EXPECT_EQ(request.body, R"({"authtoken":")" + TOKEN + R"(","email":")" + EMAIL +
                                R"(","transaction_id":")" + TRANSACTION +
                                R"(","transaction_platform":"android"})");
    EXPECT_EQ(request.body.find("sku_gems_3"), std::string::npos) << "the item id is not sent";
}

TEST_F(OvalithRequestTest, AnAddressOutsideAsciiOrWithQuotesArrivesAsTyped) {
    // C3 AB is UTF-8 for U+00EB and E5 AD 97 for U+5B57, which is where the two escapes searched
    // for below come from. The quote and brace in the middle would end the email field and begin
    // another authtoken if the text were pasted into the JSON without escaping.
    const std::string typed = "zo\xC3\xAB\"}, \"authtoken\": \"x\\@b\xE5\xAD\x97.example";
    ShopData::OvalithSetEmail(typed);
    server.SetReply("/svc-base/reward/add", Answer(200, R"({"error":"e"})"));
    ASSERT_TRUE(Send());
    const auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 1u);
    const std::string& body = requests[0].body;
    // The loop variable is unsigned for a reason: where char is signed, bytes from 0x80 up are
    // negative and would pass the comparison.
    for (unsigned char c : body) EXPECT_LT(c, 0x80) << "the body is ASCII";
    EXPECT_NE(body.find("\\u00eb"), std::string::npos);
    EXPECT_NE(body.find("\\u5b57"), std::string::npos);
    // ordered_json keeps the keys as they stand in the text. The plain json type sorts them, and
    // since the four names are already in alphabetical order, the order check below would then
    // pass whatever was sent.
    const auto sent = nlohmann::ordered_json::parse(body);
    // The authtoken typed into the address has to stay part of the email's text and must not turn
    // into a field.
    ASSERT_EQ(sent.size(), 4u);
    EXPECT_EQ(sent["email"].get<std::string>(), typed);
    EXPECT_EQ(sent["authtoken"].get<std::string>(), TOKEN);
    std::vector<std::string> keys;
    for (auto it = sent.begin(); it != sent.end(); ++it) keys.push_back(it.key());
    EXPECT_EQ(keys,
              (std::vector<std::string>{"authtoken", "email", "transaction_id", "transaction_platform"}));
}

TEST_F(OvalithRequestTest, NoLogLineHoldsTheTokenTheAddressTheTransactionOrTheServicesHost) {
    // A reply that echoes the player's details back.
    server.SetReply("/svc-base/reward/add", Answer(200, R"({"confirmation_id":"c-)" + TRANSACTION +
                                                            R"(","email":")" + EMAIL + R"("})"));
    ASSERT_TRUE(Send());
    ASSERT_TRUE(ShopData::ovalithItemToRedeem->hasBeenRedeemed);
    // With an empty log the loop below would pass without checking a line.
    ASSERT_FALSE(log->Lines().empty());
    for (const engine::LogLine& line : log->Lines()) {
        EXPECT_EQ(line.text.find(TOKEN), std::string::npos) << line.text;
        EXPECT_EQ(line.text.find(EMAIL), std::string::npos) << line.text;
        EXPECT_EQ(line.text.find(TRANSACTION), std::string::npos) << line.text;
        EXPECT_EQ(line.text.find("127.0.0.1"), std::string::npos) << line.text;
    }
    // The request is logged under the options' logName with its method and status, which keeps it
    // traceable without its address.
    EXPECT_TRUE(log->Contains("web request: POST reward service -> 200"));
    // The logged body leaves out the authtoken field altogether, while the address and the
    // transaction id appear masked.
    EXPECT_TRUE(log->Contains(R"(Request body: {"email":"p***@example.com","transaction_id":"***9273",)"
                              R"("transaction_platform":"android"})"));
    EXPECT_TRUE(log->Contains("p***@example.com"));
}

TEST_F(OvalithRequestTest, ARequestThatNeverFinishesTimesOutAndLeavesTheRecordPending) {
    Reply never;
    never.action = Reply::Action::NEVER;
    server.SetReply("/svc-base/reward/add", never);
    // Works on a copy of the service SetUp configured, so the address, token and certificate stay
    // valid and only the time limit changes.
    OvalithRewardService service = *OvalithRewardService::overrideForTests;
    // Well below the thirty seconds StepUntil waits, so the request's own limit is what ends the
    // routine.
    service.options.totalTimeout = std::chrono::milliseconds(1500);
    OvalithRewardService::overrideForTests = service;
    ASSERT_TRUE(Send());
    EXPECT_TRUE(log->Contains("Reward request failed: timed out"));
    EXPECT_FALSE(log->Contains("Reply: "));
    // Nothing in the saved record changes on a timeout, so the same redemption can be sent again.
    EXPECT_EQ(SavedRecord(), PendingRecordText());
}

TEST_F(OvalithRequestTest, TheServiceGetsTenSecondsToConnectAndThirtyInAll) {
    const engine::WebRequestOptions options = OvalithRewardService::DefaultOptions();
    EXPECT_EQ(options.connectTimeout, std::chrono::milliseconds(10'000));
    EXPECT_EQ(options.totalTimeout, std::chrono::milliseconds(30'000));
    EXPECT_TRUE(options.trustedCertificatesFile.empty()) << "the system's trust";
    EXPECT_EQ(options.logName, "reward service");
    // Without the override, Current() has to find its settings in the normal way, and the limits
    // must still be the default ones.
    OvalithRewardService::overrideForTests.reset();
    EXPECT_EQ(OvalithRewardService::Current().options.totalTimeout, std::chrono::milliseconds(30'000));
}

TEST_F(OvalithRequestTest, AnUntrustedCertificateSendsNothing) {
    OvalithRewardService service = *OvalithRewardService::overrideForTests;
    // The server's certificate is now unknown to the client. The handshake fails before any HTTP
    // is exchanged, which is why the server's request list stays empty although a confirming reply
    // is ready.
    service.options.trustedCertificatesFile.clear();
    OvalithRewardService::overrideForTests = service;
    server.SetReply("/svc-base/reward/add", Answer(200, R"({"confirmation_id":"x1"})"));
    ASSERT_TRUE(Send());
    EXPECT_TRUE(log->Contains("Reward request failed: TLS failure"));
    EXPECT_TRUE(server.Requests().empty());
    EXPECT_FALSE(ShopData::ovalithItemToRedeem->hasBeenRedeemed);
}

// One missing value is enough to refuse the request, and an address with another scheme than https
// counts as not configured. The refusal still ends the routine, so Send() returns true in each
// case.
TEST_F(OvalithRequestTest, WithoutAnHttpsAddressAndATokenNothingIsSent) {
    struct Case {
        std::string baseAddress;
        std::string token;
        const char* logged;
    };
    const Case cases[] = {
        {"", TOKEN, "reward service not configured"},
        {server.BaseUrl() + "/svc-base", "", "reward service not configured"},
        {"", "", "reward service not configured"},
        {"http://127.0.0.1:9/svc-base", TOKEN, "reward service not configured: its address must be https"},
        {"ftp://127.0.0.1/svc-base", TOKEN, "reward service not configured: its address must be https"},
    };
    server.SetReply("/svc-base/reward/add", Answer(200, R"({"confirmation_id":"x1"})"));
    for (const Case& c : cases) {
        // The trace tells only whether there is a token, so a failing case does not print it.
        SCOPED_TRACE(c.baseAddress + " / " + (c.token.empty() ? "no token" : "token"));
        log->Clear();
        Configure(c.baseAddress, c.token);
        ASSERT_TRUE(Send());
        EXPECT_TRUE(log->Contains(c.logged));
        // Each refusal leaves the record untouched, so the loop can go on using the one from SetUp
        // without renewing it.
        EXPECT_EQ(SavedRecord(), PendingRecordText());
    }
    // Checked once after the loop, as the server's list gathers the requests of all the cases.
    EXPECT_TRUE(server.Requests().empty());
}

TEST_F(OvalithRequestTest, OneRequestAtATime) {
    Reply never;
    never.action = Reply::Action::NEVER;
    server.SetReply("/svc-base/reward/add", never);
    bool first = false;
    bool second = false;
    Start(&first);
    // Waits until the server has the request, so the second start meets a transfer that is really
    // under way.
    ASSERT_TRUE(StepUntil([&] { return server.Requests().size() == 1; }));
    EXPECT_TRUE(OvalithRewardService::IsRequestInFlight());
    Start(&second);
    // A single frame has to do: the second routine is refused and ends at once instead of queueing
    // behind the first.
    Step();
    EXPECT_TRUE(second);
    EXPECT_FALSE(first);
    EXPECT_TRUE(log->Contains("A reward request is already on its way; this one is not sent"));

    // Stopping the routine cancels the transfer and frees the slot.
    runner->StopAllCoroutines();
    // The server notices the closed connection some time after the client drops it, so the count
    // has to be waited for.
    ASSERT_TRUE(StepUntil([&] { return server.ClosedByClient() == 1; }));
    EXPECT_FALSE(OvalithRewardService::IsRequestInFlight());
    server.SetReply("/svc-base/reward/add", Answer(200, R"({"confirmation_id":"x1"})"));
    ASSERT_TRUE(Send());
    EXPECT_TRUE(ShopData::ovalithItemToRedeem->hasBeenRedeemed);
    // The unanswered request and this last one make two; the refused start never reached the
    // server.
    EXPECT_EQ(server.Requests().size(), 2u);
}

TEST_F(OvalithRequestTest, ARecordReplacedWhileTheRequestWasOutIsNotTheOneConfirmed) {
    Reply slow = Answer(200, R"({"confirmation_id":"x1"})");
    server.SetReply("/svc-base/reward/add", slow);
    bool done = false;
    Start(&done);
    // Swaps the record with no frame stepped since the start. The reply that comes later belongs
    // to the old transaction, and marking the new record as redeemed would lose the player a
    // purchase that was never sent.
    ShopData::OvalithRedeemItem("sku_gems_5", "GPA.0000-1111-2222-33333");
    ASSERT_TRUE(StepUntil([&] { return done; }));
    EXPECT_TRUE(log->Contains("The redemption changed while it was being sent; the new one stays pending"));
    EXPECT_EQ(ShopData::ovalithItemToRedeem->itemId, "sku_gems_5");
    EXPECT_FALSE(ShopData::ovalithItemToRedeem->hasBeenRedeemed);
}

TEST_F(OvalithRequestTest, WithoutAPendingRecordTheRequestAndTheAddressAreRefused) {
    // Both copies go, the one in memory and the saved one, so neither can serve as the pending
    // redemption.
    ShopData::ovalithItemToRedeem.reset();
    PlayerPrefs::DeleteKey(ShopData::REDEEM_KEY);
    ShopData::OvalithSetEmail(EMAIL);
    // Setting an address must not create a record that has no transaction or item.
    EXPECT_FALSE(ShopData::ovalithItemToRedeem);
    EXPECT_FALSE(PlayerPrefs::HasKey(ShopData::REDEEM_KEY));
    ASSERT_TRUE(Send());
    EXPECT_TRUE(log->Contains("Send a redemption: none is pending"));
    EXPECT_TRUE(server.Requests().empty());
}

// ---- the record ------------------------------------------------------------------------------

TEST_F(OvalithRequestTest, ThePendingRecordComesBackAfterARestart) {
    ShopData::OvalithRedeemItem("sku_x", "T1");
    ShopData::OvalithSetEmail("a@b.c");
    EXPECT_EQ(SavedRecord(),
              R"({"email":"a@b.c","transactionId":"T1","itemId":"sku_x","hasBeenRedeemed":false})");
    // Writes the preferences to disk before the engine goes down, since the restarted engine has
    // only the file to read.
    PlayerPrefs::Save();
    engine::Engine::Shutdown();
    engine::Engine::Init(options);
    // Shows that the restart really dropped the object, so what Load() brings back comes from
    // storage.
    ASSERT_FALSE(ShopData::ovalithItemToRedeem);
    ShopData::Load();
    ASSERT_TRUE(ShopData::ovalithItemToRedeem);
    EXPECT_EQ(ShopData::ovalithItemToRedeem->email, "a@b.c");
    EXPECT_EQ(ShopData::ovalithItemToRedeem->transactionId, "T1");
    EXPECT_EQ(ShopData::ovalithItemToRedeem->itemId, "sku_x");
    EXPECT_FALSE(ShopData::ovalithItemToRedeem->hasBeenRedeemed);
    for (const engine::LogLine& line : log->Lines()) {
        EXPECT_EQ(line.text.find("a@b.c"), std::string::npos) << line.text;
        // Searched for with its quotes, because two bare characters could turn up by chance in an
        // unrelated line.
        EXPECT_EQ(line.text.find("\"T1\""), std::string::npos) << line.text;
    }
}

TEST_F(OvalithRequestTest, ANewRedemptionReplacesARedeemedOne) {
    server.SetReply("/svc-base/reward/add", Answer(200, R"({"confirmation_id":"x1"})"));
    ASSERT_TRUE(Send());
    ASSERT_TRUE(ShopData::ovalithItemToRedeem->hasBeenRedeemed);
    ShopData::OvalithRedeemItem("sku_gems_1", "GPA.9999");
    EXPECT_FALSE(ShopData::ovalithItemToRedeem->hasBeenRedeemed);
    // The earlier address is not carried over; it has to be set again for the new transaction.
    EXPECT_EQ(ShopData::ovalithItemToRedeem->email, "");
    EXPECT_EQ(ShopData::ovalithItemToRedeem->transactionId, "GPA.9999");
}

// ---- masks and settings -------------------------------------------------------------------------

TEST(OvalithPrivacyTest, MasksKeepTooLittleToIdentifyThePlayer) {
    struct Case {
        const char* value;
        const char* email;
        const char* transaction;
    };
    // The address mask keeps the first letter and the domain, or nothing if no letter stands
    // before an @. The transaction mask keeps the last four characters, but only of longer texts:
    // the ten characters of "no-at-sign" are hidden whole, while the twelve of "@example.com"
    // still end in ".com". Empty stays empty in both.
    const Case cases[] = {
        {"", "", ""},
        {"jane@example.com", "j***@example.com", "***.com"},
        {"@example.com", "***", "***.com"},
        {"no-at-sign", "***", "***"},
        {"T1", "***", "***"},
        {"GPA.3342-7781-5520-19273", "***", "***9273"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(OvalithPrivacy::MaskEmail(c.value), c.email);
        EXPECT_EQ(OvalithPrivacy::MaskTransactionId(c.value), c.transaction);
    }
}

// Tests where the service's settings come from, without a server: nothing is sent here, only
// Current() is read.
class OvalithSettingsTest : public testsupport::EngineTest {
protected:
    void TearDown() override {
        // Environment variables belong to the whole process and would otherwise reach the tests
        // that run later.
        unsetenv(OvalithRewardService::ADDRESS_VARIABLE);
        unsetenv(OvalithRewardService::TOKEN_VARIABLE);
        testsupport::EngineTest::TearDown();
    }

    void WriteSettings(const std::string& text) {
        // Opening the stream replaces an earlier file, and its destructor closes it on return, so
        // the text is on disk before Current() reads it.
        std::ofstream out(dataDir->path() / OvalithRewardService::SETTINGS_FILE);
        out << text;
    }
};

TEST_F(OvalithSettingsTest, TheEnvironmentComesBeforeTheDataFoldersFile) {
    // The shell that runs the tests may have these set, so they are cleared before the empty case
    // is checked.
    unsetenv(OvalithRewardService::ADDRESS_VARIABLE);
    unsetenv(OvalithRewardService::TOKEN_VARIABLE);
    EXPECT_TRUE(OvalithRewardService::Current().baseAddress.empty());
    EXPECT_TRUE(OvalithRewardService::Current().authToken.empty());

    WriteSettings(R"({"baseAddress": "https://rewards.example.com/api", "authToken": "fileToken"})");
    EXPECT_EQ(OvalithRewardService::Current().baseAddress, "https://rewards.example.com/api");
    EXPECT_EQ(OvalithRewardService::Current().authToken, "fileToken");

    // The sources are combined field by field: with only the token variable set, the address still
    // comes from the file. Each change shows in the next call, so Current() must not hold on to an
    // earlier result.
    setenv(OvalithRewardService::TOKEN_VARIABLE, "envToken", 1);
    EXPECT_EQ(OvalithRewardService::Current().baseAddress, "https://rewards.example.com/api");
    EXPECT_EQ(OvalithRewardService::Current().authToken, "envToken");
    setenv(OvalithRewardService::ADDRESS_VARIABLE, "https://other.example.com", 1);
    EXPECT_EQ(OvalithRewardService::Current().baseAddress, "https://other.example.com");
}

TEST_F(OvalithSettingsTest, AnUnreadableFileIsIgnoredWithoutShowingWhatItHolds) {
    // The closing brace is missing, so the whole file is dropped.
    WriteSettings(
        R"({"baseAddress": "https://rewards.example.com", "authToken": 12345678, "x": "secretValue")");
    EXPECT_TRUE(OvalithRewardService::Current().authToken.empty());
    EXPECT_TRUE(log->Contains(engine::LogLevel::Error, "are not a JSON object; ignored"));
    // This text is valid JSON, but the token is a number. The error names the key and leaves out
    // the value.
    WriteSettings(R"({"baseAddress": "https://rewards.example.com", "authToken": 12345678})");
    EXPECT_TRUE(OvalithRewardService::Current().authToken.empty());
    EXPECT_TRUE(log->Contains(engine::LogLevel::Error, "\"authToken\" is not a text; ignored"));
    for (const engine::LogLine& line : log->Lines()) {
        // A JSON parser's error message can quote the input it stopped at, so logging it unchanged
        // could give away a setting.
        EXPECT_EQ(line.text.find("secretValue"), std::string::npos);
        EXPECT_EQ(line.text.find("12345678"), std::string::npos);
    }
}

}  // namespace
