// The simulated publisher SDK: advert results and their record, readiness policies, the advert card,
// the configuration answer, statistics events and the exit dialog.

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <climits>
#include <string>
#include <vector>

#include "engine/core/Core.hpp"
#include "engine/data/PlayerPrefs.hpp"
#include "engine/services/ServiceJournal.hpp"
#include "engine/services/Services.hpp"
#include "engine/services/SimPublisher.hpp"
#include "tests/engine/services/ServicesTestSupport.hpp"
#include "tests/support/TestSupport.hpp"

using namespace engine;

namespace {

// Most tests follow one path: set up a placement, open its advert, step frames, then read the text
// that reached the receiver. The settings of the placement decide whether an answer comes, when,
// and with which result.
class PublisherTest : public testsupport::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        sim = Services::SimulatedPublisher();
        ASSERT_NE(sim, nullptr);
        // Both receivers store into this fixture, so an empty vector means that nothing has been
        // delivered yet.
        sim->SetVideoCallBackReceiver([this](const std::string& text) { results.push_back(text); });
        sim->SetGameConfigReceiver([this](const std::string& text) { configAnswers.push_back(text); });
    }

    // A placement whose advert completes by itself one frame after it opens.
    AdPlacementSettings& Place(const std::string& name, AdKind kind) {
        // Starts from a default object, so settings shipped for the same name are replaced as a
        // whole and cannot influence the test.
        AdPlacementSettings p;
        p.kind = kind;
        // Counted in frames so that a single Step(1) brings the result.
        p.resultDelayFrames = 1;
        // Returns the stored entry and not the local copy, so a test can go on changing it, as in
        // Place("p", kind).result = policy.
        return sim->settings().placements[name] = p;
    }

    // Pretends to be a windowed desktop run (nothing else in the engine looks at it here).
    void PretendWindowed() {
        // The paths are passed on unchanged, so files stay where the fixture put them. In a
        // windowed run with a card listener, adverts wait for the player instead of completing by
        // themselves.
        Application::Configure(RuntimePlatform::DESKTOP, false, false, Application::dataPath(),
                               Application::contentPath());
    }

    // Parsing throws on malformed text, so a broken record fails the test at this point.
    static Json Record(const std::string& text) { return Json::parse(text); }

    SimPublisher* sim = nullptr;
    std::vector<std::string> results;
    std::vector<std::string> configAnswers;
};

}  // namespace

TEST_F(PublisherTest, AdvertResultArrivesOnTheNextFrameAsTheThirteenKeyRecord) {
    Place("box_mfzs", AdKind::REWARDED);
    sim->OpenAd("box_mfzs");
    EXPECT_TRUE(results.empty()) << "never inside the call";
    EXPECT_TRUE(sim->isShowingAdvert());
    EXPECT_EQ(sim->advertPlacement(), "box_mfzs");

    Step(1);
    ASSERT_EQ(results.size(), 1u);
    EXPECT_FALSE(sim->isShowingAdvert());
    Json record = Record(results[0]);
    // The keys are collected in the order they appear, so the comparison covers their order as
    // well as their names.
    std::vector<std::string> keys;
    for (auto it = record.begin(); it != record.end(); ++it) keys.push_back(it.key());
    EXPECT_EQ(keys, (std::vector<std::string>{"palatformName", "msg", "adName", "adType", "adResult", "code",
                                              "ecpm", "isPlayAgain", "rewardStatus", "tradeId", "sid",
                                              "openType", "status"}));
    EXPECT_EQ(record["adName"], "box_mfzs");
    // The result code 0 stands for success here. A completed rewarded advert also reports a
    // rewardStatus of 2, where an interstitial gives 1.
    EXPECT_EQ(record["adResult"], 0);
    EXPECT_EQ(record["isPlayAgain"], 1);
    EXPECT_EQ(record["rewardStatus"], 2);
    EXPECT_EQ(record["tradeId"], "sim-1");

    sim->OpenAd("box_mfzs");
    Step(1);
    ASSERT_EQ(results.size(), 2u);
    // The trade id counts up with each advert, so two results for the same placement can be told
    // apart.
    EXPECT_EQ(Record(results[1])["tradeId"], "sim-2");
}

TEST_F(PublisherTest, ResultPolicyDecidesTheRecord) {
    struct Case {
        AdResultPolicy policy;
        AdKind kind;
        int adResult;
        int rewardStatus;
    };
    // The policy sets adResult: 0 for success, 1 for failure, 2 for not ready. The kind matters
    // just on success, where it separates a reward (2) from a plain showing (1). Without success
    // rewardStatus is 0.
    const Case cases[] = {
        {AdResultPolicy::SUCCESS, AdKind::REWARDED, 0, 2},
        {AdResultPolicy::SUCCESS, AdKind::INTERSTITIAL, 0, 1},
        {AdResultPolicy::FAILED, AdKind::REWARDED, 1, 0},
        {AdResultPolicy::NOT_READY, AdKind::REWARDED, 2, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(AdResultPolicyName(c.policy));
        // Each case reads results[0], so the answer of the case before has to go.
        results.clear();
        Place("p", c.kind).result = c.policy;
        sim->OpenAd("p");
        Step(1);
        ASSERT_EQ(results.size(), 1u);
        Json record = Record(results[0]);
        EXPECT_EQ(record["adName"], "p");
        EXPECT_EQ(record["adType"], AdKindName(c.kind));
        EXPECT_EQ(record["adResult"], c.adResult);
        EXPECT_EQ(record["rewardStatus"], c.rewardStatus);
    }
}

TEST_F(PublisherTest, TestPoliciesSendBlankSplitOrBrokenTexts) {
    // A blank answer is still an answer: the receiver is called with an empty text, unlike with
    // the NEVER policy.
    Place("p", AdKind::REWARDED).result = AdResultPolicy::BLANK;
    sim->OpenAd("p");
    Step(1);
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0], "");

    // Changes just the policy and keeps the kind and the one-frame delay that Place has set.
    sim->settings().placements["p"].result = AdResultPolicy::HASH_PARTS;
    sim->OpenAd("p");
    Step(1);
    ASSERT_EQ(results.size(), 2u);
    // Five separators make six parts.
    EXPECT_EQ(std::count(results[1].begin(), results[1].end(), '#'), 5) << "six parts";

    sim->settings().placements["p"].result = AdResultPolicy::MALFORMED;
    sim->OpenAd("p");
    Step(1);
    ASSERT_EQ(results.size(), 3u);
    std::string error;
    // The text has to fail as JSON and yet begin like a real record and contain the placement
    // name, so that receivers meet a plausible but damaged answer.
    EXPECT_FALSE(json::Parse(results[2], &error).has_value()) << results[2];
    // rfind with position 0 can match at the start alone, which makes this a prefix check.
    EXPECT_EQ(results[2].rfind("{\"palatformName\":\"sim\"", 0), 0u) << "starts as a real record";
    EXPECT_NE(results[2].find("\"adName\":\"p\""), std::string::npos);
}

TEST_F(PublisherTest, NeverPolicyShowsNothingAndNeverAnswers) {
    Place("p", AdKind::REWARDED).result = AdResultPolicy::NEVER;
    // No advert opens, so isShowingAdvert() stays false and code that waits for it to close is not
    // held up.
    sim->OpenAd("p");
    EXPECT_FALSE(sim->isShowingAdvert());
    StepSeconds(10.0f);
    EXPECT_TRUE(results.empty());
    // The call is journaled even though nothing comes of it.
    EXPECT_EQ(ServiceJournal::Count("Publisher", "OpenAd"), 1);
}

TEST_F(PublisherTest, SecondsDelayRunsOnRealTimeWhileTheGameIsPaused) {
    AdPlacementSettings& p = Place("p", AdKind::REWARDED);
    // Clears the one-frame delay set by Place, so that the delay in seconds decides.
    p.resultDelayFrames = 0;
    p.resultDelay = 0.5f;
    Time::SetTimeScale(0.0f);
    sim->OpenAd("p");
    // The two steps reach 0.45 and 0.55 seconds, one on each side of the 0.5-second delay. Game
    // time is stopped, so the delay has to run on real time.
    StepSeconds(0.45f);
    EXPECT_TRUE(results.empty());
    EXPECT_TRUE(sim->isShowingAdvert());
    StepSeconds(0.1f);
    EXPECT_EQ(results.size(), 1u);
}

TEST_F(PublisherTest, NextResultOverridesThePlacementForOneAdvertOnly) {
    Place("p", AdKind::REWARDED);
    // The first OpenAd uses this up. The second goes back to the placement's own policy, which
    // gives 0 for success.
    sim->SetNextResult(AdResultPolicy::FAILED);
    sim->OpenAd("p");
    Step(1);
    sim->OpenAd("p");
    Step(1);
    ASSERT_EQ(results.size(), 2u);
    EXPECT_EQ(Record(results[0])["adResult"], 1);
    EXPECT_EQ(Record(results[1])["adResult"], 0);
}

TEST_F(PublisherTest, ReadyAfterCountsRealSecondsFromStart) {
    Place("p", AdKind::REWARDED).readyAfter = 2.5f;
    // With game time stopped, readiness between 2.4 and 2.6 seconds can depend just on real time.
    Time::SetTimeScale(0.0f);
    StepSeconds(2.4f);
    EXPECT_FALSE(sim->IsAdReady("p"));
    StepSeconds(0.2f);
    EXPECT_TRUE(sim->IsAdReady("p"));
}

TEST_F(PublisherTest, ReadyChanceDrawsTheEngineRandomOncePerTest) {
    Place("p", AdKind::REWARDED).readyChance = 0.5f;
    // The placement is ready when the draw lies below the chance: 0.2 and 0.49 are below 0.5, 0.7
    // is not. An empty script afterwards shows that each of the three tests took one draw.
    Random::Script({0.2f, 0.7f, 0.49f});
    EXPECT_TRUE(sim->IsAdReady("p"));
    EXPECT_FALSE(sim->IsAdReady("p"));
    EXPECT_TRUE(sim->IsAdReady("p"));
    EXPECT_EQ(Random::scriptedRemaining(), 0u);

    // The ends are certain whatever the draws.
    Random::ClearScript();
    int readyAtZero = 0, readyAtOne = 0;
    for (int i = 0; i < 200; ++i) {
        sim->settings().placements["p"].readyChance = 0.0f;
        // The bool adds 0 or 1, so the sums count how often the placement was ready in 200 tries.
        readyAtZero += sim->IsAdReady("p");
        sim->settings().placements["p"].readyChance = 1.0f;
        readyAtOne += sim->IsAdReady("p");
    }
    EXPECT_EQ(readyAtZero, 0);
    EXPECT_EQ(readyAtOne, 200);
}

TEST_F(PublisherTest, ReadinessNeedsEveryConditionAndSetReadyOverridesThem) {
    AdPlacementSettings& p = Place("p", AdKind::REWARDED);
    p.ready = false;
    EXPECT_FALSE(sim->IsAdReady("p"));
    // The forced state wins in both directions: over ready = false here, and over ready = true
    // further down.
    sim->SetReady("p", true);
    EXPECT_TRUE(sim->IsAdReady("p"));
    sim->SetReady("p", false);
    sim->settings().placements["p"].ready = true;
    EXPECT_FALSE(sim->IsAdReady("p"));
}

TEST_F(PublisherTest, FallbackEntryIsTheBaseOfListedPlacementsAndServesUnlistedOnes) {
    // "*" is read first and each listed placement is laid over it. So box_mfzs keeps the base's
    // three frames and its levels, and replaces ready with its own value.
    Json config = Json::parse(R"({"placements": {
        "*": {"ready": false, "resultDelayFrames": 3, "allowed": [2, 3]},
        "box_mfzs": {"kind": "rewarded", "ready": true}
    }})");
    // Replaces the shipped settings completely, so what the checks see comes from this text or
    // from built-in values.
    sim->settings() = SimPublisherSettings::FromJson(config);
    EXPECT_FALSE(sim->IsAdReady("unlisted"));
    EXPECT_TRUE(sim->IsAdReady("box_mfzs"));
    EXPECT_EQ(sim->Placement("box_mfzs").kind, AdKind::REWARDED);
    EXPECT_EQ(sim->Placement("box_mfzs").resultDelayFrames, 3);
    // Neither the text above nor "*" names a kind for this placement, so the default applies.
    EXPECT_EQ(sim->Placement("unlisted").kind, AdKind::INTERSTITIAL);
    EXPECT_EQ(sim->Placement("banner").kind, AdKind::BANNER) << "built in";

    // The level list comes from "*": level 1 is not in it, levels 2 and 3 are.
    EXPECT_FALSE(sim->IsAdBeOpenInLevel("box_mfzs", 1));
    EXPECT_TRUE(sim->IsAdBeOpenInLevel("box_mfzs", 2));
    EXPECT_TRUE(sim->IsAdBeOpenInLevel("unlisted", 3));
    // The field takes a plain yes or no as well as a list. Here false replaces the list, so level
    // 2 is closed too.
    sim->settings().placements["box_mfzs"].allowed = false;
    EXPECT_FALSE(sim->IsAdBeOpenInLevel("box_mfzs", 2));
}

TEST_F(PublisherTest, BadPlacementValuesAreLoggedAndKeepTheirBase) {
    // Each value is wrong in its own way: an unknown kind, a chance above 1, an unknown policy and
    // a text where a flag or a list belongs. Each is reported by key, and the chance of 1.5 ends
    // up as 1.0.
    Json config = Json::parse(R"({"placements": {
        "p": {"kind": "popup", "readyChance": 1.5, "result": "maybe", "allowed": "sometimes"}
    }})");
    SimPublisherSettings s = SimPublisherSettings::FromJson(config);
    const AdPlacementSettings& p = s.placements.at("p");
    EXPECT_EQ(p.kind, AdKind::INTERSTITIAL);
    EXPECT_EQ(p.readyChance, 1.0f);
    EXPECT_EQ(p.result, AdResultPolicy::SUCCESS);
    EXPECT_TRUE(p.allowed);
    EXPECT_TRUE(log->Contains(LogLevel::Warning, "\"kind\""));
    EXPECT_TRUE(log->Contains(LogLevel::Warning, "\"readyChance\""));
    EXPECT_TRUE(log->Contains(LogLevel::Warning, "\"result\""));
    EXPECT_TRUE(log->Contains(LogLevel::Warning, "\"allowed\""));
}

// Allowed levels are whole numbers that fit an int; any other entry is logged with its place and
// skipped (18446744073709551615 is no level -1).
TEST_F(PublisherTest, AllowedLevelsAreWholeNumbersThatFitAndOtherEntriesAreSkipped) {
    struct Case {
        const char* allowed;
        std::vector<int> open;    // levels the placement may open in
        std::vector<int> closed;  // levels it may not
        const char* warning;      // part of the warning, "" for none
    };
    // The closed levels are values that a careless conversion could produce: -1 when the largest
    // 64-bit number is narrowed to int, 0 or INT_MIN for 1e30, and 2 when 2.5 is cut off. In each
    // mixed list the valid second entry still opens its level. 2.0 passes because its value is
    // whole, while the text "3" does not.
    const Case cases[] = {
        {"[2, 3]", {2, 3}, {1, -1}, ""},
        {"[2.0]", {2}, {1}, ""},
        {"[18446744073709551615, 3]", {3}, {-1, 0}, "allowed[0]\" expected a whole number that fits an int"},
        {"[1e30, 4]",
         {4},
         {0, INT_MIN},
         "allowed[0]\" expected a whole number that fits an int, found 1e+30"},
        {"[2.5, 5]", {5}, {2}, "allowed[0]\" expected a whole number, found 2.5"},
        {"[\"3\"]", {}, {3}, "allowed[0]\" expected a whole number, found \"3\""},
        {"[-2147483648]", {INT_MIN}, {0}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.allowed);
        log->Clear();
        // The list is pasted in as text so that the parser sees each number exactly as written in
        // the table.
        sim->settings() = SimPublisherSettings::FromJson(
            Json::parse(std::string(R"({"placements": {"p": {"allowed": )") + c.allowed + "}}}"));
        for (int level : c.open) EXPECT_TRUE(sim->IsAdBeOpenInLevel("p", level)) << level;
        for (int level : c.closed) EXPECT_FALSE(sim->IsAdBeOpenInLevel("p", level)) << level;
        // An empty warning text means the opposite check: the log must not mention the key at all.
        if (*c.warning)
            EXPECT_TRUE(log->Contains(LogLevel::Warning, c.warning))
                << "expected a warning with: " << c.warning;
        else
            EXPECT_FALSE(log->Contains(LogLevel::Warning, "allowed"));
    }
}

TEST_F(PublisherTest, BannersAndNativeAdvertsAreJournaledOnly) {
    // Banners and native adverts do not take over the screen, so opening them neither marks an
    // advert as showing nor sends a result.
    Place("mini_video", AdKind::NATIVE);
    sim->OpenAd("banner");
    sim->OpenAd("mini_video");
    sim->OpenNativeAd(Rect(10, 20, 300, 100), "load_msg");
    sim->CloseAd("banner");
    EXPECT_FALSE(sim->isShowingAdvert());
    StepSeconds(5.0f);
    EXPECT_TRUE(results.empty());
    auto opens = ServiceJournal::Calls("Publisher", "OpenAd");
    ASSERT_EQ(opens.size(), 2u);
    EXPECT_EQ(opens[0].arguments, std::vector<std::string>{"banner"});
    // The message name is journaled first, although the call takes it after the rectangle.
    EXPECT_EQ(ServiceJournal::Last("Publisher", "OpenNativeAd")->arguments[0], "load_msg");
    EXPECT_EQ(ServiceJournal::Count("Publisher", "CloseAd"), 1);
}

TEST_F(PublisherTest, AdvertIsModalARepeatedOpenIsIgnoredAndAnotherPlacementFails) {
    // Five frames keep this advert open while the next two calls arrive.
    Place("a", AdKind::REWARDED).resultDelayFrames = 5;
    Place("b", AdKind::REWARDED);
    sim->OpenAd("a");
    sim->OpenAd("a");
    // Another placement cannot replace the open advert. It gets a failed result of its own
    // instead, so its caller is still answered.
    sim->OpenAd("b");
    EXPECT_EQ(sim->advertPlacement(), "a");
    Step(5);
    // Three opens give two answers: the refused "b" comes first because it does not wait for the
    // five frames of "a".
    ASSERT_EQ(results.size(), 2u);
    EXPECT_EQ(Record(results[0])["adName"], "b");
    EXPECT_EQ(Record(results[0])["adResult"], 1);
    EXPECT_EQ(Record(results[1])["adName"], "a");
    EXPECT_EQ(Record(results[1])["adResult"], 0);
    Step(10);
    EXPECT_EQ(results.size(), 2u) << "one answer for the double tap";
}

TEST_F(PublisherTest, WindowedCardWaitsForThePlayerAndAnswersTheFrameAfterCompletion) {
    PretendWindowed();
    std::vector<std::string> cardEvents;
    // With a listener in a windowed run, the card stays open until the player acts. The flag tells
    // the listener whether the card appears or goes away.
    sim->SetCardListener([&](const SimCard& card, bool shown) {
        cardEvents.push_back(std::string(shown ? "show " : "hide ") + card.placement);
    });
    Place("box_mfzs", AdKind::REWARDED);
    sim->OpenAd("box_mfzs");
    EXPECT_EQ(cardEvents, std::vector<std::string>{"show box_mfzs"});
    // The one-frame delay set by Place does not apply while the card waits, so even 30 seconds
    // bring no result.
    StepSeconds(30.0f);
    EXPECT_TRUE(results.empty());
    // The card has to exist before the next line reads its kind.
    ASSERT_TRUE(sim->advertCard().has_value());
    EXPECT_EQ(sim->advertCard()->adKind, AdKind::REWARDED);

    // The card goes away inside this call, but the result waits for the next frame, so the
    // receiver does not run in the middle of the caller's code.
    sim->Complete();
    EXPECT_FALSE(sim->isShowingAdvert());
    EXPECT_EQ(cardEvents, (std::vector<std::string>{"show box_mfzs", "hide box_mfzs"}));
    EXPECT_TRUE(results.empty()) << "not inside Complete";
    Step(1);
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(Record(results[0])["adResult"], 0);
    EXPECT_EQ(Record(results[0])["rewardStatus"], 2);
}

TEST_F(PublisherTest, ClosingEarlyForfeitsTheRewardButAnInterstitialCountsAsShown) {
    PretendWindowed();
    // An empty listener is enough to make the adverts wait. Without one they would complete by
    // themselves.
    sim->SetCardListener([](const SimCard&, bool) {});
    Place("video", AdKind::REWARDED);
    Place("plaque", AdKind::INTERSTITIAL);

    sim->OpenAd("video");
    sim->CloseEarly();
    // Closing the first card frees the screen at once, so a second advert can open before the
    // first result is delivered. Both results then arrive in the same frame, in the order of
    // closing.
    sim->OpenAd("plaque");
    sim->CloseEarly();
    Step(1);
    ASSERT_EQ(results.size(), 2u);
    EXPECT_EQ(Record(results[0])["adResult"], 1);
    EXPECT_EQ(Record(results[0])["rewardStatus"], 0);
    EXPECT_EQ(Record(results[1])["adResult"], 0);
    EXPECT_EQ(Record(results[1])["rewardStatus"], 1);
}

TEST_F(PublisherTest, WindowedRunWithoutACardListenerCompletesByItself) {
    PretendWindowed();
    sim->SetCardListener(nullptr);  // the engine's card view listens by default
    Place("p", AdKind::REWARDED);
    sim->OpenAd("p");
    // With nobody to show the card, the placement's own one-frame delay applies again, so the
    // caller is not left without an answer.
    Step(1);
    EXPECT_EQ(results.size(), 1u);
}

TEST_F(PublisherTest, InjectedTextAndDeliverPendingReachTheFacadeOutsideTheCall) {
    // The text is passed on exactly as given, without being completed to a full record.
    sim->InjectVideoCallBack("{\"adName\":\"x\"}");
    EXPECT_TRUE(results.empty());
    Step(1);
    EXPECT_EQ(results, std::vector<std::string>{"{\"adName\":\"x\"}"});

    AdPlacementSettings& p = Place("slow", AdKind::REWARDED);
    p.resultDelayFrames = 0;
    p.resultDelay = 60.0f;
    sim->OpenAd("slow");
    // Delivers the waiting answer now, despite its 60 seconds, and returns how many were
    // delivered. This also closes the advert.
    EXPECT_EQ(sim->DeliverPending(), 1);
    ASSERT_EQ(results.size(), 2u);
    EXPECT_EQ(Record(results[1])["adName"], "slow");
    EXPECT_FALSE(sim->isShowingAdvert());
}

TEST_F(PublisherTest, ConfigurationAnswersOneOrMoreFramesLater) {
    sim->InitGameConfig(1);
    EXPECT_TRUE(configAnswers.empty());
    Step(1);
    EXPECT_EQ(configAnswers, std::vector<std::string>{"0"});

    sim->settings().configAnswerFrames = 3;
    sim->InitGameConfig(1);
    // Two of the three frames bring nothing new, so the size stays at 1 until the third.
    Step(2);
    EXPECT_EQ(configAnswers.size(), 1u);
    Step(1);
    EXPECT_EQ(configAnswers.size(), 2u);

    // Turns off the automatic answer. The "1" that follows comes from AnswerConfig, and the list
    // shows that InitGameConfig added nothing.
    sim->settings().answersConfig = false;
    sim->InitGameConfig(1);
    sim->AnswerConfig("1");
    Step(10);
    EXPECT_EQ(configAnswers, (std::vector<std::string>{"0", "0", "1"}));
}

TEST_F(PublisherTest, ShippedSettingsGiveTheExpectedAnswers) {
    EXPECT_EQ(sim->GetChannel(), "sim");
    EXPECT_EQ(sim->GetConfigValue("cp"), "60");
    EXPECT_EQ(sim->GetConfigValue("Email"), "");
    EXPECT_EQ(sim->GetConfigValue("unknown"), "");
    EXPECT_EQ(sim->GetCustomSwitch("vlogo"), "1");
    EXPECT_EQ(sim->GetCustomSwitch("unknown"), "");
    EXPECT_FALSE(sim->GetAuditSwitch());
    EXPECT_FALSE(sim->IsSupportExit());
    EXPECT_EQ(sim->WordFilter("a sentence"), "a sentence");
    EXPECT_EQ(sim->Placement("box_mfzs").kind, AdKind::REWARDED);
    EXPECT_EQ(sim->Placement("banner").kind, AdKind::BANNER);
    EXPECT_EQ(sim->Placement("pause").kind, AdKind::INTERSTITIAL);
    sim->SetChannel("vivo_2");
    EXPECT_EQ(sim->GetChannel(), "vivo_2");
    // The log goes back to the engine's start, so it covers the reading of the shipped file.
    EXPECT_FALSE(log->Contains(LogLevel::Warning, "Services:")) << "the shipped file reads cleanly";
    EXPECT_FALSE(log->Contains(LogLevel::Error, "Services:"));
}

TEST_F(PublisherTest, StatisticsEventsAreJournaledAndWrittenAsJsonLines) {
    // Each of the three calls adds one line to the file, in call order. The journal counts them by
    // method name, which is why it shows two for TJCustomEvent.
    sim->TJCustomEvent("app_loading_show");
    sim->TJCustomEvent("ad_video_ready", {{"ad_pos", "box_mfzs"}});
    sim->FinishLevel("3", "120");
    EXPECT_EQ(ServiceJournal::Count("Publisher", "TJCustomEvent"), 2);
    // An attribute is flattened to "ad_pos=box_mfzs" in the journal, while the file keeps it as a
    // member of a nested object.
    EXPECT_EQ(ServiceJournal::Last("Publisher", "TJCustomEvent")->arguments,
              (std::vector<std::string>{"ad_video_ready", "ad_pos=box_mfzs"}));

    auto lines = servicestest::ReadLines(dataDir->path() / "services" / "statistics.jsonl");
    ASSERT_EQ(lines.size(), 3u);
    Json second = Json::parse(lines[1]);
    EXPECT_EQ(second["call"], "TJCustomEvent");
    EXPECT_EQ(second["id"], "ad_video_ready");
    EXPECT_EQ(second["attributes"]["ad_pos"], "box_mfzs");
    Json third = Json::parse(lines[2]);
    EXPECT_EQ(third["call"], "FinishLevel");
    // The second argument of FinishLevel is stored as the score, and it stays a text.
    EXPECT_EQ(third["attributes"]["score"], "120");
}

TEST_F(PublisherTest, ExitDialogQuitsGracefullyOnlyOnYes) {
    std::vector<bool> shown;
    sim->SetCardListener([&](const SimCard& card, bool isShown) {
        // Advert cards reach the same listener, so the kind tells the exit dialog apart from them.
        EXPECT_EQ(card.kind, SimCard::Kind::EXIT_DIALOG);
        shown.push_back(isShown);
    });
    sim->OpenExitGame();
    EXPECT_TRUE(sim->isShowingExitDialog());
    // A "no" closes the dialog and leaves the engine running, so the dialog can be opened again
    // below.
    sim->AnswerExitDialog(false);
    EXPECT_FALSE(sim->isShowingExitDialog());
    EXPECT_FALSE(Application::isQuitting());

    // Leaves a change that is not yet committed, so the quit has something to write and the
    // transaction count can rise.
    PlayerPrefs::SetInt("unsaved", 1);
    auto before = PlayerPrefs::CommittedTransactions();
    sim->OpenExitGame();
    sim->AnswerExitDialog(true);
    EXPECT_TRUE(Application::isQuitting());
    EXPECT_GT(PlayerPrefs::CommittedTransactions(), before) << "preferences written before the quit";
    // Each dialog is shown once and hidden once, whichever answer is given.
    EXPECT_EQ(shown, (std::vector<bool>{true, false, true, false}));
}

TEST_F(PublisherTest, ApplicationExitSavesAndQuits) {
    PlayerPrefs::SetInt("unsaved", 1);
    auto before = PlayerPrefs::CommittedTransactions();
    // Quits without asking, but saves the preferences first, as the dialog's "yes" does.
    sim->ApplicationExit();
    EXPECT_TRUE(Application::isQuitting());
    EXPECT_GT(PlayerPrefs::CommittedTransactions(), before);
}

TEST_F(PublisherTest, ReceiverThatIsGoneDropsTheResultWithoutHarm) {
    // Removes the receiver registered in SetUp, as when the object that listened has been
    // destroyed before the result arrives.
    sim->SetVideoCallBackReceiver(nullptr);
    Place("p", AdKind::REWARDED);
    sim->OpenAd("p");
    Step(1);
    EXPECT_TRUE(results.empty());
    // The delivery is journaled even though nobody received it, which shows that the result was
    // produced and then dropped.
    EXPECT_EQ(ServiceJournal::Count("Publisher", "VideoCallBack"), 1);
}
