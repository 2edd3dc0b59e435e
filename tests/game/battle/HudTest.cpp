// The battle HUD: the counters the battle refreshes, the build buttons' lock state and queue
// display, the control panel switch, the tutorial arrow, and the player's controlled unit with
// its selection markers and camera follow.

#include <cmath>

#include "engine/anim/Animator.hpp"
#include "engine/audio/AudioClip.hpp"
#include "engine/audio/AudioSource.hpp"
#include "engine/render/Renderer.hpp"
#include "engine/render/Sprite.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/RectTransform.hpp"
#include "engine/ui/Text.hpp"
#include "game/battle/HealthBar.hpp"
#include "game/battle/HudUnitButton.hpp"
#include "game/battle/SoundManager.hpp"
#include "game/battle/TutorialArrow.hpp"
#include "game/battle/UserInterface.hpp"
#include "tests/game/battle/BattleFixture.hpp"

using battletest::BattleFixture;

namespace {

class HudTest : public BattleFixture {
protected:
    Hud& TheHud() { return *game->hud; }
    engine::Button* BuildButton(int i) {
        return TheHud().unitBuildButtons[static_cast<std::size_t>(i)].Get();
    }
    HudUnitButton* UnitButton(int i) { return BuildButton(i)->GetComponent<HudUnitButton>(); }

    Unit* FirstSoldier(Unit::Type type) {
        for (Unit* u : Soldiers(Friendly()))
            if (u->type == type) return u;
        ADD_FAILURE() << "no friendly " << engine::EnumToString(type);
        return nullptr;
    }
};

TEST_F(HudTest, TheCountersShowGoldAndPopulationAgainstTheCapEveryStep) {
    LoadBattle();
    StartBattle();
    Friendly().gold = 1234;
    Friendly().population = 12;
    Steps(1);
    EXPECT_EQ(TheHud().gold->text, "1234");
    EXPECT_EQ(TheHud().population->text, "12/40");
    Friendly().gold = 0;
    Steps(1);
    EXPECT_EQ(TheHud().gold->text, "0");
}

TEST_F(HudTest, TheBuildButtonsAreExactlyTheLevelsKindsWithThePlayersPrice) {
    LoadBattle("Levels/Skirmish", [](Level& l) {
        l.friendlyTeam.unitTypes = {Unit::Type::ARCHER, Unit::Type::MINION, Unit::Type::ZAZUVEVERO};
    });
    ASSERT_EQ(TheHud().unitBuildButtons.size(), 6u);
    for (int i = 0; i < 6; ++i) {
        const bool shown = i == 1 || i == 2;
        EXPECT_EQ(BuildButton(i)->gameObject()->activeSelf(), shown) << i;
        EXPECT_EQ(BuildButton(i)->interactable, shown) << i;
        EXPECT_EQ(UnitButton(i)->unitType, static_cast<Unit::Type>(std::vector<int>{6, 1, 2, 3, 4, 5}[i]));
    }
    for (int i : {1, 2}) {
        Unit* data = Unit::GetUnitData(UnitButton(i)->unitType);
        ASSERT_NE(data, nullptr);
        EXPECT_EQ(UnitButton(i)->cost->text, std::to_string(data->GetCost(true))) << i;
    }
}

TEST_F(HudTest, ALevelsClubManPictureReplacesTheZazuveveroButtons) {
    auto picture = engine::Resources::Load<engine::Sprite>("Sprites/Battle/Portraits/Giant");
    ASSERT_TRUE(picture);
    LoadBattle("Levels/Skirmish", [&](Level& l) { l.clubManSprite = picture; });
    auto* shown = dynamic_cast<engine::Image*>(BuildButton(1)->targetGraphic.Get());
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->sprite, picture);
    auto* archer = dynamic_cast<engine::Image*>(BuildButton(2)->targetGraphic.Get());
    ASSERT_NE(archer, nullptr);
    EXPECT_NE(archer->sprite, picture);
}

TEST_F(HudTest, AQueuedKindShowsItsCountAndOnlyTheHeadOfTheQueueRunsItsTimer) {
    LoadBattle();
    StartBattle();
    Friendly().gold = 100000;
    Friendly().QueueUnit(Unit::Type::ZAZUVEVERO);
    Friendly().QueueUnit(Unit::Type::ARCHER);
    Friendly().QueueUnit(Unit::Type::ARCHER);
    Step(1);
    Steps(10);
    HudUnitButton* zazuvevero = UnitButton(1);
    HudUnitButton* archer = UnitButton(2);
    ASSERT_FALSE(Friendly().buildQueue.empty());
    const Team::UnitBuildQueue& head = Friendly().buildQueue.front();
    ASSERT_EQ(head.type, Unit::Type::ZAZUVEVERO);
    EXPECT_TRUE(zazuvevero->queueCount->gameObject()->activeSelf());
    EXPECT_EQ(zazuvevero->queueCount->text, "1");
    EXPECT_TRUE(zazuvevero->cancelButton->gameObject()->activeSelf());
    EXPECT_NEAR(zazuvevero->buildTimer->fillAmount, head.timeRemaining / head.buildTime, 0.02f);
    EXPECT_LT(zazuvevero->buildTimer->fillAmount, 1.0f);
    EXPECT_EQ(archer->queueCount->text, "2");
    EXPECT_FLOAT_EQ(archer->buildTimer->fillAmount, 1.0f) << "queued behind the head";
    EXPECT_FALSE(UnitButton(0)->queueCount->gameObject()->activeSelf());

    Friendly().DeQueueUnit(Unit::Type::ARCHER);
    Friendly().DeQueueUnit(Unit::Type::ARCHER);
    Step(1);
    EXPECT_FALSE(archer->queueCount->gameObject()->activeSelf());
    EXPECT_FALSE(archer->buildTimer->gameObject()->activeSelf());
    EXPECT_FALSE(archer->cancelButton->gameObject()->activeSelf());
}

TEST_F(HudTest, AKindWithoutAPanelOfItsOwnGetsTheZazuveveroPanel) {
    LoadBattle();
    std::map<std::string, engine::GameObject*> panels;
    for (auto [name, field] : std::vector<std::pair<std::string, engine::Handle<engine::GameObject> Hud::*>>{
             {"zazuvevero", &Hud::zazuveveroControls},
             {"miner", &Hud::minerControls},
             {"revorazo", &Hud::revorazoControls},
             {"archer", &Hud::archerControls},
             {"vudarero", &Hud::vudareroControls}}) {
        panels[name] = engine::GameObject::Create(name);
        TheHud().*field = panels[name];
    }
    struct Case {
        Unit::Type type;
        const char* panel;
    };
    const Case cases[] = {
        {Unit::Type::ARCHER, "archer"},         {Unit::Type::REVORAZO, "revorazo"},
        {Unit::Type::VUDARERO, "vudarero"},     {Unit::Type::MINER, "miner"},
        {Unit::Type::ZAZUVEVERO, "zazuvevero"}, {Unit::Type::GIANT, "zazuvevero"},
        {Unit::Type::ZUVUV, "zazuvevero"},      {Unit::Type::REVORAZO_RUZURAZ, "zazuvevero"}};
    for (const Case& c : cases) {
        TheHud().ActivateUnitControls(c.type);
        for (auto& [name, panel] : panels)
            EXPECT_EQ(panel->activeSelf(), name == c.panel) << engine::EnumToString(c.type) << " " << name;
        EXPECT_EQ(TheHud().currentControls.Get(), panels[c.panel]);
    }
    TheHud().HideUnitControls();
    for (auto& [name, panel] : panels) EXPECT_FALSE(panel->activeSelf()) << name;
    EXPECT_FALSE(TheHud().currentControls);
}

TEST_F(HudTest, TheFirstFrameHidesTheScreensAndTheCountersCarryTheRefusalTrigger) {
    LoadBattle();
    for (engine::Handle<engine::GameObject>* screen :
         {&TheHud().pauseMenu, &TheHud().winScreen, &TheHud().defeatScreen}) {
        ASSERT_TRUE(*screen);
        EXPECT_FALSE((*screen)->activeSelf());
    }
    EXPECT_EQ(Hud::instance.Get(), game->hud.Get());
    for (auto* animator : {TheHud().goldAnimator.Get(), TheHud().populationAnimator.Get()}) {
        ASSERT_NE(animator, nullptr);
        ASSERT_TRUE(animator->controller);
        animator->SetTrigger("NotEnough");
    }
    StartBattle();
    Steps(2);
    EXPECT_TRUE(TheHud().goldAnimator->GetCurrentAnimatorStateInfo(0).IsName("NotEnough"));
    Step(60);
    EXPECT_TRUE(TheHud().goldAnimator->GetCurrentAnimatorStateInfo(0).IsName("Idle"))
        << "back once it is over";
    EXPECT_FALSE(log->Contains(engine::LogLevel::Error, "NotEnough"));
}

TEST_F(HudTest, TheBuildSoundIsAQuietImportantInterfaceSound) {
    LoadBattle();
    StartBattle();
    for (auto& s : SoundManager::instance->audioSources) s->Stop();
    TheHud().UnitBuildSound();
    engine::AudioSource* played = nullptr;
    for (auto& s : SoundManager::instance->audioSources)
        if (s->isPlaying()) played = s.Get();
    ASSERT_NE(played, nullptr);
    EXPECT_EQ(SoundManager::GroupKey(played->clip->name()), "UnitCreate");
    EXPECT_FLOAT_EQ(played->volume, 0.25f);
    EXPECT_EQ(played->priority, 0);
    EXPECT_EQ(played->outputAudioMixerGroup, "UI");
}

// ---------------------------------------------------------------- tutorial arrow

TEST_F(HudTest, TheArrowStopsShortOfThePointTurnedAwayFromItsOriginAndHidesByItself) {
    LoadBattle();
    StartBattle();
    TutorialArrow* arrow = TutorialArrow::instance.Get();
    ASSERT_NE(arrow, nullptr);
    EXPECT_FALSE(arrow->gameObject()->activeSelf());
    const engine::Vector3 origin = arrow->originTransform->position();
    const engine::Vector3 target{origin.x + 3.0f, origin.y + 4.0f, 0.0f};
    const float z = arrow->transform()->position().z;
    arrow->PointAt(target, 1.0f, 2.0f);
    EXPECT_TRUE(arrow->gameObject()->activeSelf());
    const float length = std::sqrt(9.0f + 16.0f + origin.z * origin.z);
    const engine::Vector3 at = arrow->transform()->position();
    EXPECT_NEAR(at.x, target.x - 3.0f / length, 1e-4f);
    EXPECT_NEAR(at.y, target.y - 4.0f / length, 1e-4f);
    EXPECT_FLOAT_EQ(at.z, z);
    EXPECT_NEAR(arrow->transform()->rotation(), std::atan2(4.0f, 3.0f) * engine::Rad2Deg, 1e-3f);

    Steps(90);
    EXPECT_TRUE(arrow->gameObject()->activeSelf()) << "1.8 s after the last point";
    Steps(20);
    EXPECT_FALSE(arrow->gameObject()->activeSelf()) << "2.2 s after the last point";
}

// ---------------------------------------------------------------- the controlled unit

class UserInterfaceTest : public HudTest {
protected:
    UserInterface& Ui() { return *UserInterface::instance; }
};

TEST_F(UserInterfaceTest, TheInstanceExistsFromTheFirstFrameWithTheMarkersHidden) {
    LoadBattle();
    ASSERT_TRUE(UserInterface::instance);
    EXPECT_EQ(Ui().UnitSelected(), nullptr);
    StartBattle();
    Step(2);
    for (auto* star : {game->star.Get(), game->enemyStar.Get()}) {
        ASSERT_NE(star, nullptr);
        EXPECT_FALSE(star->activeSelf());
        EXPECT_EQ(star->transform()->position(), engine::Vector3(0.0f, 10.0f, 0.0f));
    }
}

TEST_F(UserInterfaceTest, TheMarkerClosesHalfTheGapToItsGoalEachFrameAtTheUnitsDepth) {
    LoadBattle();
    StartBattle();
    Unit* unit = FirstSoldier(Unit::Type::ZAZUVEVERO);
    Ui().SetUnitSelected(unit);
    EXPECT_EQ(Friendly().UnitSelected(), unit) << "the side's controlled unit follows";
    engine::GameObject* star = game->star.Get();
    star->SetActive(false);
    star->transform()->SetPosition({0.0f, 10.0f, 0.0f});

    const auto goal = [&] {
        const engine::Vector3 p = unit->transform()->position();
        if (HealthBar* bar = unit->healthBar.Get()) {
            const engine::Vector3 b = bar->transform()->position();
            return engine::Vector3{b.x, b.y + 0.5f, p.y};
        }
        return engine::Vector3{p.x, p.y + 1.9f, p.y};
    };
    const engine::Vector3 before = star->transform()->position();
    Ui().UpdateStar(star, &Friendly());
    const engine::Vector3 g = goal();
    const engine::Vector3 after = star->transform()->position();
    EXPECT_TRUE(star->activeSelf());
    EXPECT_NEAR(after.x, (before.x + g.x) / 2.0f, 1e-4f);
    EXPECT_NEAR(after.y, (before.y + g.y) / 2.0f, 1e-4f);
    EXPECT_NEAR(after.z, (before.z + g.z) / 2.0f, 1e-4f);
    EXPECT_EQ(star->GetComponentInChildren<engine::Renderer>(true)->sortingOrder,
              Game::layerOrder(unit->transform()->position().y));

    Ui().UpdateStar(game->enemyStar.Get(), &Enemy());
    EXPECT_FALSE(game->enemyStar->activeSelf()) << "no enemy unit is controlled";
}

TEST_F(UserInterfaceTest, TheCameraClosesSixPercentOfTheGapPerFrameAndLeadsAnArcherFacingTheEnemy) {
    LoadBattle();
    StartBattle();
    engine::Transform* camera = engine::Camera::main()->transform();
    const float centre = game->cameraBounds.center.x;
    struct Case {
        Unit::Type type;
        float facing;
        float lead;
    };
    const Case cases[] = {{Unit::Type::ZAZUVEVERO, 1.0f, 0.0f},
                          {Unit::Type::ARCHER, 1.0f, 2.2f},
                          {Unit::Type::ARCHER, -1.0f, 0.0f}};
    for (const Case& c : cases) {
        Unit* unit = FirstSoldier(c.type);
        Ui().SetUnitSelected(unit);
        unit->directionFacing = c.facing;
        const engine::Vector3 p = camera->position();
        camera->SetPosition({centre, p.y, p.z});
        const float gap = unit->transform()->position().x + c.lead - centre;
        Ui().LateUpdate();
        EXPECT_NEAR(camera->position().x - centre, 0.06f * gap, 1e-3f)
            << engine::EnumToString(c.type) << c.facing;
    }
}

TEST_F(UserInterfaceTest, TheReleaseButtonShowsWhileAUnitIsSteeredAndADeadUnitIsLetGo) {
    LoadBattle();
    StartBattle();
    Unit* unit = FirstSoldier(Unit::Type::REVORAZO);
    Ui().SetUnitSelected(unit);
    Steps(1);
    EXPECT_TRUE(TheHud().selectedUnit->activeSelf());
    unit->health = 0.0f;
    Ui().FixedUpdate();
    EXPECT_EQ(Ui().UnitSelected(), nullptr);
    EXPECT_EQ(Friendly().UnitSelected(), nullptr);
    Ui().FixedUpdate();
    EXPECT_FALSE(TheHud().selectedUnit->activeSelf());
}

TEST_F(UserInterfaceTest, TheReleaseButtonAndAWinnerEndControl) {
    LoadBattle();
    StartBattle();
    Ui().SetUnitSelected(FirstSoldier(Unit::Type::ZAZUVEVERO));
    Steps(1);
    TheHud().deselectButton->Press();
    EXPECT_EQ(Ui().UnitSelected(), nullptr);

    Ui().SetUnitSelected(FirstSoldier(Unit::Type::ZAZUVEVERO));
    game->winningTeam = &Friendly();
    Step(1);
    EXPECT_EQ(Ui().UnitSelected(), nullptr);
    EXPECT_EQ(Friendly().UnitSelected(), nullptr);
}

}  // namespace
