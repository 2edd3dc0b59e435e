// The publisher facade over the simulated SDK: the managers' accessor, opening adverts, reading and
// delivering advert results (blank, ignored, unreadable, stale and combined callbacks), the
// configuration answer and the wait for a native advert.

#include <string>
#include <vector>

#include "engine/audio/AudioListener.hpp"
#include "engine/core/Core.hpp"
#include "engine/services/ServiceJournal.hpp"
#include "engine/services/Services.hpp"
#include "engine/services/SimPublisher.hpp"
#include "game/services/Pelto.hpp"
#include "tests/support/TestSupport.hpp"

using engine::ServiceJournal;
using Pelto::ADManager;
using Pelto::ADParam;
using Pelto::CoreManager;

namespace {

// One delivered callback. 99 is a result that no test expects to receive, and hadRecord tells a
// null record apart from a record that merely holds its defaults.
struct Heard {
    int result = 99;
    bool hadRecord = false;
    ADParam record;
};

// Gives each test a running engine, the simulated publisher and the advert manager. The ASSERT
// lines in SetUp are fatal, so a test body does not run when either pointer is null.
class PeltoTest : public testsupport::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        sim = engine::Services::SimulatedPublisher();
        ASSERT_NE(sim, nullptr);
        ads = ADManager::Instance();
        ASSERT_NE(ads, nullptr);
    }

    // A rewarded placement that answers one frame after it opens.
    void Rewarded(const std::string& name, bool ready = true) {
        engine::AdPlacementSettings p;
        p.kind = engine::AdKind::REWARDED;
        p.resultDelayFrames = 1;
        sim->settings().placements[name] = p;
        // Readiness is set apart from the placement's settings, so a test can configure a rewarded
        // position and still have it refuse to open.
        sim->SetReady(name, ready);
    }

    // Builds a callback that appends what it receives to the caller's vector. The vector is
    // captured by reference and must outlive the pending callback; tests that loop therefore clear
    // callFunDt before a new round.
    ADManager::ADCallback Listen(std::vector<Heard>& heard) {
        return [&heard](int result, const ADParam* record) {
            Heard h;
            h.result = result;
            h.hadRecord = record != nullptr;
            // The record is copied, so the checks can read it after the callback has returned
            // without depending on how long the pointer stays valid.
            if (record) h.record = *record;
            heard.push_back(h);
        };
    }

    // Builds the JSON text of a result as VideoCallBack takes it. The name is spliced in without
    // escaping, so it must hold no quotes or backslashes. The default isPlayAgain of 1 reads as
    // "no play again", because only 0 makes GetIsPlayAgain() true.
    static std::string Record(const std::string& adName, int adResult, int isPlayAgain = 1,
                              int rewardStatus = 2) {
        return R"({"palatformName":"sim","msg":"m","adName":")" + adName +
               R"(","adType":"rewarded","adResult":)" + std::to_string(adResult) +
               R"(,"code":0,"ecpm":7,"isPlayAgain":)" + std::to_string(isPlayAgain) + R"(,"rewardStatus":)" +
               std::to_string(rewardStatus) + R"(,"tradeId":"sim-9","sid":"s","openType":"o","status":""})";
    }

    // Both pointers are borrowed from the engine and are never deleted here; SetUp fills them
    // again for each test.
    engine::SimPublisher* sim = nullptr;
    ADManager* ads = nullptr;
};

TEST_F(PeltoTest, EachManagerLivesOnAnObjectOfItsNameKeptAcrossLoads) {
    engine::GameObject* object = ads->gameObject();
    EXPECT_EQ(object->name(), "ADManager");
    EXPECT_EQ(ADManager::Instance(), ads);
    EXPECT_TRUE(log->Contains("Instance Name: ADManager"));
    CoreManager* core = CoreManager::Instance();
    EXPECT_EQ(core->gameObject()->name(), "CoreManager");
    EXPECT_NE(core->gameObject(), object);
    EXPECT_NE(engine::GameObject::Find("CoreManager"), nullptr);
    EXPECT_EQ(Pelto::ToolManager::Instance()->gameObject()->name(), "ToolManager");
}

// Neither manager comes from Instance(), so the accessor has to find them in the scene. With two
// present it logs an error, returns the one added first and leaves the other in place, which is
// why two are still found at the end.
TEST_F(PeltoTest, TwoManagersInTheScenesLogAnErrorAndTheFirstIsTaken) {
    engine::GameObject* a = engine::GameObject::Create("PayA");
    auto* first = a->AddComponent<Pelto::PayManager>();
    engine::GameObject::Create("PayB")->AddComponent<Pelto::PayManager>();
    EXPECT_EQ(Pelto::PayManager::Instance(), first);
    EXPECT_TRUE(log->Contains(engine::LogLevel::Error, "More than 1!"));
    EXPECT_EQ(engine::GameObject::FindObjectsOfType<Pelto::PayManager>(true).size(), 2u);
}

// A position that is not ready answers -1 at once with a null record, and nothing reaches the
// publisher. The banner is the exception: it is opened even when it is not ready. Audio stops and
// an entry waits in callFunDt only in the ready rewarded case; the interstitial without a callback
// does neither.
TEST_F(PeltoTest, OpenAdByReadiness) {
    struct Case {
        const char* name;
        const char* position;
        bool ready;
        bool withCallback;
        bool opens;
        int immediateResult;  // 99: no callback at once
        bool pausesAudio;
    };
    const Case cases[] = {
        {"BannerNotReady", "banner", false, false, true, 99, false},
        {"RewardedNotReady", "shop_mfzs", false, true, false, -1, false},
        {"RewardedReady", "shop_mfzs", true, true, true, 99, true},
        {"InterstitialReadyWithoutCallback", "pause", true, false, true, 99, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The journal counts must start from zero for each case, since every opening case expects
        // exactly one OpenAd call.
        engine::Services::ResetForTests();
        ads->callFunDt.clear();
        // The pause flag is global and the ready rewarded case leaves it set, because no frame
        // runs to deliver its result. Without this line the interstitial case would start with
        // paused audio.
        engine::AudioListener::SetPause(false);
        if (std::string(c.position) == "banner")
            sim->SetReady("banner", c.ready);
        else if (std::string(c.position) == "pause")
            sim->SetReady("pause", c.ready);
        else
            Rewarded(c.position, c.ready);
        std::vector<Heard> heard;
        ads->OpenAd(c.position, c.withCallback ? Listen(heard) : ADManager::ADCallback());
        EXPECT_EQ(ServiceJournal::Count("Publisher", "OpenAd"), c.opens ? 1 : 0);
        // 99 stands for silence: the callback must not have run inside OpenAd. Any other value
        // must have arrived before OpenAd returned.
        if (c.immediateResult == 99) {
            EXPECT_TRUE(heard.empty());
        } else {
            ASSERT_EQ(heard.size(), 1u);
            EXPECT_EQ(heard[0].result, c.immediateResult);
            EXPECT_FALSE(heard[0].hadRecord);
        }
        EXPECT_EQ(engine::AudioListener::pause(), c.pausesAudio);
        EXPECT_EQ(ads->callFunDt.count(c.position), c.pausesAudio ? 1u : 0u);
        EXPECT_TRUE(log->Contains(std::string("ADManger OpenAd : ") + c.position));
    }
}

// Follows one rewarded advert from end to end: OpenAd stores the callback and pauses the audio,
// the simulated result arrives after a frame, the callback gets result 0 with the parsed record,
// and then the entry is gone and the audio runs again.
TEST_F(PeltoTest, ResultRunsTheCallbackAndBringsTheAudioBack) {
    Rewarded("shop_mfzs");
    std::vector<Heard> heard;
    ads->OpenAd("shop_mfzs", Listen(heard));
    EXPECT_TRUE(engine::AudioListener::pause());
    // The placement answers one frame after opening, so two frames are enough for the result to be
    // delivered.
    Step(2);
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].result, 0);
    ASSERT_TRUE(heard[0].hadRecord);
    EXPECT_EQ(heard[0].record.adName, "shop_mfzs");
    EXPECT_EQ(heard[0].record.rewardStatus, Pelto::ADRewardStatus::Stage1);
    EXPECT_FALSE(heard[0].record.GetIsPlayAgain());
    EXPECT_FALSE(engine::AudioListener::pause());
    EXPECT_TRUE(ads->callFunDt.empty());
    EXPECT_TRUE(log->Contains("ADManager param = "));
}

// Callbacks for one position gather under one key in callFunDt. One result runs them all and
// removes the key.
TEST_F(PeltoTest, TwoCallbacksForOnePositionRunOnceOnItsOneResult) {
    Rewarded("box_mfzs");
    std::vector<Heard> first, second;
    ads->OpenAd("box_mfzs", Listen(first));
    ads->OpenAd("box_mfzs", Listen(second));
    Step(2);
    ASSERT_EQ(first.size(), 1u);
    ASSERT_EQ(second.size(), 1u);
    EXPECT_EQ(first[0].result, 0);
    EXPECT_EQ(second[0].result, 0);
    EXPECT_FALSE(ads->callFunDt.contains("box_mfzs"));
    // A late result for the same position finds no entry, so both counts stay at 1 and no reward
    // could be granted twice.
    ads->VideoCallBack(Record("box_mfzs", 0));
    EXPECT_EQ(first.size(), 1u);
    EXPECT_EQ(second.size(), 1u);
}

// A callback can be tied to an owner object. When the owner is destroyed before the result comes,
// that callback is skipped with a log line, while the other callback waiting on the same position
// still runs and the audio still returns.
TEST_F(PeltoTest, CallbackWhoseOwnerIsGoneIsDropped) {
    Rewarded("pass_mfzs");
    engine::GameObject* owner = engine::GameObject::Create("Screen");
    bool staleRan = false;
    std::vector<Heard> kept;
    ads->OpenAd("pass_mfzs",
                ADManager::ADCallback(owner, [&staleRan](int, const ADParam*) { staleRan = true; }));
    ads->OpenAd("pass_mfzs", Listen(kept));
    // Immediate destruction makes sure the owner is gone before the frame that brings the result.
    engine::Object::DestroyImmediate(owner);
    Step(3);
    EXPECT_FALSE(staleRan);
    EXPECT_EQ(kept.size(), 1u);
    EXPECT_TRUE(log->Contains("the object waiting for pass_mfzs is gone"));
    EXPECT_FALSE(engine::AudioListener::pause());
}

// Feeds texts straight to VideoCallBack without opening an advert. Each text meets two waiting
// callbacks, one under "a" and one under the empty name, so a case shows both whom the result
// reaches and whom it leaves alone.
TEST_F(PeltoTest, ResultTexts) {
    struct Case {
        const char* name;
        std::string text;
        // An empty string and nullptr differ here: the empty string means the callback stored
        // under the empty name runs, nullptr means none does.
        const char* reaches;  // the position whose callback runs, or nullptr
        int result;
    };
    // Raw results 0 and 1 pass through unchanged, while 2 and -7 both become -1. The text is also
    // counted in parts split at '#': "a#b#c#d#e#f" has five marks and so six parts, and is
    // dropped, while the message "1#2#3#4#5" has four marks and five parts, and its record is
    // read. Cut-off JSON, a JSON array and a text of more than 70,000 characters run no callback.
    const Case cases[] = {
        {"BlankReachesOnlyTheEmptyName", "", "", 1},
        {"WhitespaceIsBlank", "  \n", "", 1},
        {"Success", Record("a", 0), "a", 0},
        {"Failed", Record("a", 1), "a", 1},
        {"OtherRawResultIsNotReady", Record("a", 2), "a", -1},
        {"NegativeRawResultIsNotReady", Record("a", -7), "a", -1},
        {"SixHashPartsIgnored", "a#b#c#d#e#f", nullptr, 0},
        {"FiveHashPartsAreRead", R"({"adName":"a","adResult":0,"msg":"1#2#3#4#5"})", "a", 0},
        {"CutOffRecordIgnored", R"({"adName":"a","adResult":0,"code")", nullptr, 0},
        {"NotAnObjectIgnored", R"(["a",0])", nullptr, 0},
        {"OverLongIgnored", "{\"adName\":\"a\",\"msg\":\"" + std::string(70'000, 'x') + "\"}", nullptr, 0},
        {"UnknownPositionReachesNothing", Record("elsewhere", 0), nullptr, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Callbacks that the previous case did not reach are still stored and refer to vectors
        // that no longer exist, so they must go before the next text is delivered.
        ads->callFunDt.clear();
        std::vector<Heard> named, blank;
        ads->callFunDt["a"].push_back(Listen(named));
        ads->callFunDt[""].push_back(Listen(blank));
        ads->VideoCallBack(c.text);
        // A null reaches becomes "-", which is neither "a" nor empty, so both lists are then
        // expected to stay empty.
        const std::string reaches = c.reaches ? c.reaches : "-";
        EXPECT_EQ(named.size(), reaches == "a" ? 1u : 0u);
        EXPECT_EQ(blank.size(), reaches.empty() ? 1u : 0u);
        // When no callback is expected this refers to the blank list, but it is read only if
        // c.reaches is set.
        const std::vector<Heard>& got = reaches == "a" ? named : blank;
        if (c.reaches) {
            ASSERT_EQ(got.size(), 1u);
            EXPECT_EQ(got[0].result, c.result);
            EXPECT_TRUE(got[0].hadRecord);
        }
        // Callbacks the result did not reach stay pending.
        EXPECT_EQ(ads->callFunDt.contains("a"), reaches != "a");
        EXPECT_EQ(ads->callFunDt.contains(""), !reaches.empty());
    }
}

// A blank text still hands over a record rather than null: its strings are empty and its adResult
// is 1, so a caller sees a failed advert.
TEST_F(PeltoTest, BlankRecordIsAFailureWithoutPlayAgain) {
    std::vector<Heard> heard;
    ads->callFunDt[""].push_back(Listen(heard));
    ads->VideoCallBack("");
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].record.adName, "");
    EXPECT_EQ(heard[0].record.msg, "");
    EXPECT_EQ(heard[0].record.adResult, 1);
    EXPECT_FALSE(heard[0].record.GetIsPlayAgain());
}

TEST_F(PeltoTest, RecordMembers) {
    struct Case {
        const char* name;
        std::string text;
        Pelto::ADRewardStatus rewardStatus;
        int isPlayAgain;
        int ecpm;
        std::string tradeId;
    };
    // Stage 3 maps to Stage2, while the unknown 9 falls back to NoReward. A member of the wrong
    // type does not spoil the record: "0" as text leaves isPlayAgain at 1, 1.5 leaves ecpm at 0
    // and the number 3 leaves tradeId empty. 4294967296 is 2^32, too large for 32 bits, so ecpm
    // stays 0.
    const Case cases[] = {
        {"Stage2", Record("a", 0, 0, 3), Pelto::ADRewardStatus::Stage2, 0, 7, "sim-9"},
        {"UnknownStageReadsNoReward", Record("a", 0, 1, 9), Pelto::ADRewardStatus::NoReward, 1, 7, "sim-9"},
        {"MistypedMembersKeepTheDefaults", R"({"adName":"a","isPlayAgain":"0","ecpm":1.5,"tradeId":3})",
         Pelto::ADRewardStatus::NoReward, 1, 0, ""},
        {"BeyondThirtyTwoBitsKeepsTheDefault", R"({"adName":"a","ecpm":4294967296})",
         Pelto::ADRewardStatus::NoReward, 1, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::optional<ADParam> p = ADParam::Parse(c.text);
        ASSERT_TRUE(p);
        EXPECT_EQ(p->adName, "a");
        EXPECT_EQ(p->rewardStatus, c.rewardStatus);
        EXPECT_EQ(p->isPlayAgain, c.isPlayAgain);
        // The flag is inverted: a stored 0 allows another play, and the default 1 does not.
        EXPECT_EQ(p->GetIsPlayAgain(), c.isPlayAgain == 0);
        EXPECT_EQ(p->ecpm, c.ecpm);
        EXPECT_EQ(p->tradeId, c.tradeId);
    }
}

// The audio must not depend on a readable result. Both policies send a text that the manager
// ignores, yet the pause ends. The callback remains in callFunDt, because an ignored text does not
// complete the position.
TEST_F(PeltoTest, IgnoredResultStillBringsTheAudioBack) {
    Rewarded("shop_mfzs");
    for (engine::AdResultPolicy policy :
         {engine::AdResultPolicy::HASH_PARTS, engine::AdResultPolicy::MALFORMED}) {
        SCOPED_TRACE(engine::AdResultPolicyName(policy));
        // The first round leaves its callback pending, and that callback refers to a vector from
        // the finished round.
        ads->callFunDt.clear();
        sim->SetNextResult(policy);
        std::vector<Heard> heard;
        ads->OpenAd("shop_mfzs", Listen(heard));
        EXPECT_TRUE(engine::AudioListener::pause());
        Step(3);
        EXPECT_TRUE(heard.empty());
        EXPECT_FALSE(engine::AudioListener::pause());
        EXPECT_TRUE(ads->callFunDt.contains("shop_mfzs"));
    }
}

TEST_F(PeltoTest, AudioPausedBeforeTheAdvertIsNotPausedAgainByIt) {
    Rewarded("shop_mfzs");
    engine::AudioListener::SetPause(true);
    std::vector<Heard> heard;
    ads->OpenAd("shop_mfzs", Listen(heard));
    EXPECT_TRUE(engine::AudioListener::pause());
    Step(2);
    ASSERT_EQ(heard.size(), 1u);
    // Nothing was remembered, so the result leaves the audio running.
    EXPECT_FALSE(engine::AudioListener::pause());
}

// Only the answer "0" counts as usable; "1" and an empty answer both report false. The callback is
// used up by the first answer, so the second "0" must find nothing to call.
TEST_F(PeltoTest, ConfigurationAnswers) {
    struct Case {
        const char* answer;
        bool usable;
    };
    CoreManager* core = CoreManager::Instance();
    for (const Case& c : {Case{"0", true}, Case{"1", false}, Case{"", false}}) {
        SCOPED_TRACE(c.answer);
        std::vector<bool> heard;
        core->SetOnNewConfigFectched([&heard](bool usable) { heard.push_back(usable); });
        core->GetGameConfigCallBack(c.answer);
        ASSERT_EQ(heard.size(), 1u);
        EXPECT_EQ(heard[0], c.usable);
        core->GetGameConfigCallBack("0");
        EXPECT_EQ(heard.size(), 1u) << "a second answer without a new registration calls nothing";
    }
}

// There is a single slot for the configuration callback, so the second registration replaces the
// first. The answer comes in a later frame and never from inside InitGameConfig, which lets a
// caller finish its own setup first.
TEST_F(PeltoTest, OnlyTheLastConfigurationCallbackIsKept) {
    CoreManager* core = CoreManager::Instance();
    int first = 0, second = 0;
    core->SetOnNewConfigFectched([&first](bool) { ++first; });
    core->SetOnNewConfigFectched([&second](bool) { ++second; });
    core->InitGameConfig(1);
    EXPECT_EQ(second, 0) << "never inside the call";
    Step(2);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
    EXPECT_EQ(ServiceJournal::Last("Publisher", "InitGameConfig")->arguments, std::vector<std::string>{"1"});
}

// The advert becomes ready at 2.5 seconds but is still closed at 2.9 and open by 3.1. Readiness is
// therefore noticed by a poll at about the third second, not at the moment it changes.
TEST_F(PeltoTest, NativeAdvertOpensAtTheFirstPollOnceReady) {
    engine::AdPlacementSettings native;
    native.kind = engine::AdKind::NATIVE;
    native.readyAfter = 2.5f;
    sim->settings().placements["mini_video"] = native;
    ads->OpenYsAdWhenReady(engine::Rect(10, 20, 300, 100), "mini_video");
    // A second request for a position that is already waiting is refused with a log line, so only
    // one advert opens later.
    ads->OpenYsAdWhenReady(engine::Rect(10, 20, 300, 100), "mini_video");
    EXPECT_EQ(log->Count("Don't open same positionName repeated!"), 1);
    StepSeconds(2.9f);
    EXPECT_EQ(ServiceJournal::Count("Publisher", "OpenNativeAd"), 0);
    StepSeconds(0.2f);
    ASSERT_EQ(ServiceJournal::Count("Publisher", "OpenNativeAd"), 1);
    EXPECT_EQ(ServiceJournal::Last("Publisher", "OpenNativeAd")->arguments[0], "mini_video");
    EXPECT_TRUE(log->Contains("ExecuteWhenAdReady callback"));
    EXPECT_FALSE(ads->ysEnumDics.contains("mini_video"));
    // Three more seconds would cover further polls; the count stays at 1 because the wait ended
    // when the advert opened.
    StepSeconds(3.0f);
    EXPECT_EQ(ServiceJournal::Count("Publisher", "OpenNativeAd"), 1);
}

// No frame runs in this test, so both adverts open inside the call itself. Since no wait is left
// in ysEnumDics, the second request is not taken for a repeat.
TEST_F(PeltoTest, ReadyNativeAdvertOpensAtOnceAndCanBeAskedForAgain) {
    ads->OpenYsAdWhenReady(engine::Rect(0, 0, 50, 50), "load_msg");
    EXPECT_EQ(ServiceJournal::Count("Publisher", "OpenNativeAd"), 1);
    EXPECT_FALSE(ads->ysEnumDics.contains("load_msg"));
    ads->OpenYsAdWhenReady(engine::Rect(0, 0, 50, 50), "load_msg");
    EXPECT_EQ(ServiceJournal::Count("Publisher", "OpenNativeAd"), 2);
    EXPECT_FALSE(log->Contains("Don't open same positionName repeated!"));
}

// Closing a position that is still waiting must also stop its polling. The advert turns ready only
// after CloseAd, so a wait that survived would open it during the next three seconds.
TEST_F(PeltoTest, CloseAdEndsTheWait) {
    sim->SetReady("mini_video", false);
    ads->OpenYsAdWhenReady(engine::Rect(0, 0, 50, 50), "mini_video");
    StepSeconds(1.5f);
    ads->CloseAd("mini_video");
    EXPECT_TRUE(log->Contains("ADManger CloseAd : mini_video"));
    EXPECT_EQ(ServiceJournal::Count("Publisher", "CloseAd"), 1);
    sim->SetReady("mini_video", true);
    StepSeconds(3.0f);
    EXPECT_EQ(ServiceJournal::Count("Publisher", "OpenNativeAd"), 0);
}

}  // namespace
