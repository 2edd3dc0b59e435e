/*
 * Checks which name is logged for a loaded scene and that one logger object lives on across scene
 * changes. LoggedSceneName turns a scene and the current save slot into the text, and the
 * component writes that text after each load. The slot and the instance are static, so the slot is
 * reset after each test. A logger needs a step after its creation before it holds the instance and
 * hears of loads.
 */
#include <string>

#include "engine/content/SceneManager.hpp"
#include "game/progression/CampaignData.hpp"
#include "game/services/GoogleAnalyticsVornhal.hpp"
#include "tests/support/TestSupport.hpp"

namespace {

class GoogleAnalyticsVornhalTest : public testsupport::EngineTest {
protected:
    void TearDown() override {
        // The slot is static and would otherwise carry over into the next test.
        CampaignData::saveSlotIndex = 0;
        testsupport::EngineTest::TearDown();
    }

    static GoogleAnalyticsVornhal* MakeLogger() {
        return engine::GameObject::Create("GoogleAnalyticsVornhal")->AddComponent<GoogleAnalyticsVornhal>();
    }
};

TEST_F(GoogleAnalyticsVornhalTest, TheBattleSceneIsNamedByMode) {
    struct Case {
        int saveSlot;
        const char* scene;
        const char* logged;
    };
    // The slot matters only for the scene called exactly "Game". "Map" keeps its name even in a
    // special slot, and "Games" rules out a match on the beginning of the name.
    const Case cases[] = {
        {CampaignData::VUDAZIZ_ERIDO_SAVE_SLOT, "Game", "Game Vudaziz Erido"},
        {CampaignData::TOURNAMENT_SAVE_SLOT, "Game", "Game Tournament"},
        {0, "Game", "Game Campaign"},
        {2, "Game", "Game Campaign"},
        {CampaignData::VUDAZIZ_ERIDO_SAVE_SLOT, "Map", "Map"},
        {0, "Games", "Games"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.scene << " in slot " << c.saveSlot);
        CampaignData::saveSlotIndex = c.saveSlot;
        EXPECT_EQ(GoogleAnalyticsVornhal::LoggedSceneName(c.scene), c.logged);
    }
}

TEST_F(GoogleAnalyticsVornhalTest, LogsEveryLaterSceneLoadAndStaysAcrossThem) {
    GoogleAnalyticsVornhal* logger = MakeLogger();
    Step();
    ASSERT_EQ(GoogleAnalyticsVornhal::instance.Get(), logger);
    ASSERT_TRUE(engine::SceneManager::LoadScene("CoreDemo"));
    Step(2);
    EXPECT_TRUE(log->Contains("Level loaded: CoreDemo"));
    EXPECT_EQ(GoogleAnalyticsVornhal::instance.Get(), logger);
    ASSERT_TRUE(engine::SceneManager::LoadScene("RenderDemo"));
    Step(2);
    // Counting by the common prefix shows one line per load, with nothing logged twice.
    EXPECT_EQ(log->Count("Level loaded: "), 2);
}

TEST_F(GoogleAnalyticsVornhalTest, ALaterCopyDestroysItselfAndLogsNothing) {
    GoogleAnalyticsVornhal* first = MakeLogger();
    Step();
    // A handle turns empty when its object is destroyed, so it can be tested afterwards, where a
    // raw pointer would dangle.
    engine::Handle<GoogleAnalyticsVornhal> second = MakeLogger();
    Step();
    EXPECT_FALSE(second);
    EXPECT_EQ(GoogleAnalyticsVornhal::instance.Get(), first);
    ASSERT_TRUE(engine::SceneManager::LoadScene("CoreDemo"));
    Step(2);
    // Two live loggers would have written this line twice.
    EXPECT_EQ(log->Count("Level loaded: CoreDemo"), 1);
}

}  // namespace
