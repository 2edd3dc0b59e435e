/*
 * Checks that the banner turns itself off in its first step when CampaignData::level is odd and
 * stays active when it is even.
 */
#include "game/progression/CampaignData.hpp"
#include "game/services/KetterloomAd.hpp"
#include "tests/support/TestSupport.hpp"

namespace {

class KetterloomAdTest : public testsupport::EngineTest {
protected:
    // The level is static, so it is put back to 0 to keep the last case out of later tests.
    void TearDown() override {
        CampaignData::level = 0;
        testsupport::EngineTest::TearDown();
    }
};

TEST_F(KetterloomAdTest, ShownOnEvenCampaignLevelsHiddenOnOddOnes) {
    struct Case {
        int level;
        bool shown;
    };
    // In C++ -1 % 2 is -1, so a check for a remainder of 1 would wrongly show the banner at -1.
    const Case cases[] = {{0, true}, {4, true}, {5, false}, {11, false}, {-1, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        CampaignData::level = c.level;
        // Content keeps the banner active; it decides when it starts.
        engine::GameObject* banner = engine::GameObject::Create("KetterloomAd");
        banner->AddComponent<KetterloomAd>();
        Step();
        EXPECT_EQ(banner->activeSelf(), c.shown);
    }
}

}  // namespace
