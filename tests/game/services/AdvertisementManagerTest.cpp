// The advert service that always reports ready (adverts run through the publisher bridge) and the
// persistent advert test group.

#include <string>

#include "engine/core/Core.hpp"
#include "engine/data/PlayerPrefs.hpp"
#include "game/services/AdvertisementManager.hpp"
#include "tests/support/TestSupport.hpp"

using engine::PlayerPrefs;

namespace {

class AdvertisementManagerTest : public testsupport::EngineTest {};

// Init writes its attempt line on both calls, but the platform line comes once, so the second call
// stops after the first message.
TEST_F(AdvertisementManagerTest, IsAlwaysReadyAndInitialisesOnce) {
    for (const char* kind : {"rewardedVideoZone", "vudazizErido", "iapPromoDefault", "anything"})
        EXPECT_TRUE(AdvertisementManager::IsReady(kind)) << kind;
    AdvertisementManager::Init();
    AdvertisementManager::Init();
    EXPECT_TRUE(AdvertisementManager::hasInit);
    EXPECT_EQ(log->Count("Attempt to init ads"), 2);
    EXPECT_EQ(log->Count("Platform not supported"), 1);
}

TEST_F(AdvertisementManagerTest, TestGroupIsDrawnOnceAndStored) {
    struct Case {
        float draw;
        bool inGroup;
    };
    // The draws bracket the cut-off, which lies at 0.1 and is exclusive: 0.0999 is in the group,
    // 0.1 is out.
    for (const Case& c : {Case{0.05f, true}, Case{0.3f, false}, Case{0.0999f, true}, Case{0.1f, false}}) {
        SCOPED_TRACE(c.draw);
        // A stored answer would be returned without a draw, so each case starts from empty
        // preferences.
        PlayerPrefs::DeleteAll();
        log->Clear();
        engine::Random::Script({c.draw});
        EXPECT_EQ(ABTestGroup::IsInAdTestGroup(), c.inGroup);
        EXPECT_EQ(PlayerPrefs::GetInt("AB_IsInAdTestGroup", -1), c.inGroup ? 1 : 0);
        EXPECT_TRUE(log->Contains("Random value: "));
        EXPECT_TRUE(log->Contains(std::string("Is in test group: ") + (c.inGroup ? "True" : "False")));
        // Once stored there is no new draw.
        engine::Random::Script({c.inGroup ? 0.9f : 0.01f});
        // The value now scripted would reverse the answer if it were drawn: 0.9 for a member, 0.01
        // for a non-member. It is still waiting afterwards, which shows that the stored value was
        // used.
        EXPECT_EQ(ABTestGroup::IsInAdTestGroup(), c.inGroup);
        EXPECT_EQ(engine::Random::scriptedRemaining(), 1u);
        engine::Random::ClearScript();
    }
}

}  // namespace
