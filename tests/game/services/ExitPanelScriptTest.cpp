// The bridge's own exit panel: its two buttons, what opening it closes, and the time scale it leaves
// behind over a running, a paused and a decided battle.

#include <string>
#include <vector>

#include "engine/input/InputQueue.hpp"
#include "engine/services/ServiceJournal.hpp"
#include "engine/services/Services.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/RectTransform.hpp"
#include "game/services/ExitPanelScript.hpp"
#include "game/services/TamseyManager.hpp"
#include "tests/game/battle/BattleFixture.hpp"

using engine::ServiceJournal;

namespace {

// Tests either build a bare bridge with MakeBridge or load a whole battle and take the panel from
// the bridge found there. In both cases panel must be set before ButtonAt or Open is used.
class ExitPanelScriptTest : public battletest::BattleFixture {
protected:
    // The bridge as the first scene holds it, started, with its panel still closed.
    void MakeBridge() {
        auto bridgeTemplate = engine::Resources::Load("TamseyManager");
        ASSERT_TRUE(bridgeTemplate);
        engine::Instantiate(bridgeTemplate);
        // The bridge is read through its static instance only after this step, which lets the new
        // object start.
        Step();
        ASSERT_TRUE(TamseyManager::instance);
        panel = TamseyManager::instance->m_exitPanel.Get();
        ASSERT_NE(panel, nullptr);
    }
    // The path is relative to the panel, and the lookup also works while the panel is closed. The
    // result is null when the path or its Button is missing.
    engine::Button* ButtonAt(const char* path) const {
        engine::Transform* t = panel->transform()->Find(path);
        return t ? t->GetComponent<engine::Button>() : nullptr;
    }
    void Open() {
        panel->SetActive(true);
        Step();  // the panel starts and takes its buttons
    }

    engine::GameObject* panel = nullptr;
};

TEST_F(ExitPanelScriptTest, SureQuitsThroughTheFacade) {
    MakeBridge();
    Open();
    // Stops time first, so that the 1 expected at the end can only come from the button.
    engine::Time::SetTimeScale(0.0f);
    ASSERT_NE(ButtonAt("bg/sure"), nullptr);
    ButtonAt("bg/sure")->Press();
    EXPECT_EQ(ServiceJournal::Count("Publisher", "ApplicationExit"), 1);
    EXPECT_TRUE(engine::Application::isQuitting());
    EXPECT_EQ(engine::Time::timeScale(), 1.0f);
}

TEST_F(ExitPanelScriptTest, AnActionBoundBeforeTheStartIsRemoved) {
    MakeBridge();
    bool oldActionRan = false;
    // The listener is added while the panel is still closed. The panel binds its buttons when it
    // first starts, inside Open, and that drops whatever was bound earlier.
    ButtonAt("bg/cancel")->onClick.AddListener([&oldActionRan] { oldActionRan = true; });
    Open();
    ButtonAt("bg/cancel")->Press();
    EXPECT_FALSE(oldActionRan);
    EXPECT_FALSE(panel->activeSelf());
    EXPECT_EQ(ServiceJournal::Count("Publisher", "ApplicationExit"), 0);
}

TEST_F(ExitPanelScriptTest, OpeningClosesTheNativeAdvert) {
    MakeBridge();
    engine::GameObject* area = TamseyManager::instance->m_mainHT->gameObject();
    // The area is switched on by hand so that finding it off afterwards shows that opening the
    // panel closed it.
    area->SetActive(true);
    Open();
    EXPECT_FALSE(area->activeSelf());
    auto closed = ServiceJournal::Last("Publisher", "CloseAd");
    ASSERT_TRUE(closed);
    EXPECT_EQ(closed->arguments, std::vector<std::string>{"mini_video"});
}

TEST_F(ExitPanelScriptTest, ClosingPutsTheTimeScaleBackToOne) {
    MakeBridge();
    Open();
    // A scale of 0.25 tells a fixed reset from a restore: closing sets 1 and does not bring back
    // the value that was in force.
    engine::Time::SetTimeScale(0.25f);
    panel->SetActive(false);
    EXPECT_EQ(engine::Time::timeScale(), 1.0f);
}

TEST_F(ExitPanelScriptTest, OverARunningBattleTheBackKeyAlsoPausesIt) {
    LoadBattle();
    StartBattle();
    Step();
    panel = TamseyManager::instance->m_exitPanel.Get();
    ASSERT_NE(panel, nullptr);
    engine::GameObject* pause = game->hud->pauseMenu.Get();
    EXPECT_EQ(engine::Time::timeScale(), 1.0f);
    // Both answer the key: the battle's pause menu and the bridge's panel.
    engine::InputQueue::KeyTap(engine::KeyCode::ESCAPE);
    Step(2);
    EXPECT_TRUE(panel->activeSelf());
    EXPECT_TRUE(pause->activeSelf());
    ButtonAt("bg/cancel")->Press();
    EXPECT_FALSE(panel->activeSelf());
    // Closing the panel sets the scale to 1 at once, although the pause menu is still open. The
    // menu sets it back to 0 on the next step, so the battle runs free for no longer than that.
    EXPECT_EQ(engine::Time::timeScale(), 1.0f);
    Step();
    EXPECT_EQ(engine::Time::timeScale(), 0.0f) << "the pause menu holds the battle";
}

TEST_F(ExitPanelScriptTest, OverAPausedBattleTheMenuKeepsItPaused) {
    LoadBattle();
    StartBattle();
    Step();
    panel = TamseyManager::instance->m_exitPanel.Get();
    engine::GameObject* pause = game->hud->pauseMenu.Get();
    pause->SetActive(true);
    Step();
    EXPECT_EQ(engine::Time::timeScale(), 0.0f);
    // The panel is opened directly because the back key would reach the pause menu as well.
    panel->SetActive(true);
    Step();
    ButtonAt("bg/cancel")->Press();
    // The order matters here: 1 straight after the press, then 0 once the open pause menu has had
    // its step.
    EXPECT_EQ(engine::Time::timeScale(), 1.0f);
    Step();
    EXPECT_EQ(engine::Time::timeScale(), 0.0f);
    EXPECT_TRUE(pause->activeSelf());
}

TEST_F(ExitPanelScriptTest, OverADecidedBattleCancelRunsTimeAgain) {
    LoadBattle();
    StartBattle();
    Step();
    panel = TamseyManager::instance->m_exitPanel.Get();
    // Naming a winner is enough to mark the battle as decided, without playing the win sequence.
    // The same key then opens the bridge's panel but leaves the pause menu closed.
    game->winningTeam = &Friendly();
    engine::Time::SetTimeScale(0.0f);
    engine::InputQueue::KeyTap(engine::KeyCode::ESCAPE);
    Step(2);
    EXPECT_TRUE(panel->activeSelf());
    EXPECT_FALSE(game->hud->pauseMenu->activeSelf());
    ButtonAt("bg/cancel")->Press();
    Step();
    // The extra step gives a pause menu the chance to stop time again. None is open, so the scale
    // stays at 1.
    EXPECT_EQ(engine::Time::timeScale(), 1.0f);
}

}  // namespace
