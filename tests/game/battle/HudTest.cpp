// The battle HUD: the counters the battle refreshes, the build buttons' lock state and queue
// display, the control panel switch, the tutorial arrow, and the player's controlled unit with
// its selection markers and camera follow.

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "engine/anim/Animator.hpp"
#include "engine/audio/AudioClip.hpp"
#include "engine/audio/AudioSource.hpp"
#include "engine/i18n/Localization.hpp"
#include "engine/render/Renderer.hpp"
#include "engine/render/Sprite.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/RectTransform.hpp"
#include "engine/ui/Text.hpp"
#include "engine/ui/Toggle.hpp"
#include "game/battle/ArcherControls.hpp"
#include "game/battle/Controls.hpp"
#include "game/battle/HealthBar.hpp"
#include "game/battle/HudUnitButton.hpp"
#include "game/battle/SoundManager.hpp"
#include "game/battle/TutorialArrow.hpp"
#include "game/battle/UserInterface.hpp"
#include "tests/game/battle/BattleFixture.hpp"

using battletest::BattleFixture;

namespace {

// Loads a battle, acts on it through buttons, toggles, Team fields or direct calls, and checks the
// HUD, the team and the sounds that result. LoadBattle has to come first, because the helpers
// reach the HUD through the loaded game, and StartBattle follows where the battle must run. A
// press changes the team at once, while counters, queue displays and animators are read only after
// a step has refreshed them. SoundManager is shared, so tests silence it just before the action
// whose sound they check. The derived fixtures add control panels made by the test and access to
// the controlled unit.
class HudTest : public BattleFixture {
protected:
    Hud& TheHud() { return *game->hud; }
    // The index is the button's fixed place in the HUD: 0 miner, 1 zazuvevero, 2 archer, 3
    // revorazo, 4 vudarero, 5 giant. The tests below rely on this order.
    engine::Button* BuildButton(int i) {
        return TheHud().unitBuildButtons[static_cast<std::size_t>(i)].Get();
    }
    HudUnitButton* UnitButton(int i) { return BuildButton(i)->GetComponent<HudUnitButton>(); }

    // The sound groups playing now, with how each was asked for.
    struct Played {
        std::string group;
        float volume;
        int priority;
        std::string mixer;
    };
    // Copies the settings out of the sources that are playing at this moment, so the result stays
    // valid when the sources are stopped or reused. Clip names are reduced to their group key, so
    // a check does not depend on which clip of a group was picked.
    static std::vector<Played> Playing() {
        std::vector<Played> out;
        for (auto& s : SoundManager::instance->audioSources)
            if (s->isPlaying())
                out.push_back({SoundManager::GroupKey(s->clip->name()), s->volume, s->priority,
                               s->outputAudioMixerGroup});
        return out;
    }
    // Sorted, because the order of the sources says nothing about the order of the sounds.
    // Expected lists must therefore be alphabetical, and a group playing twice appears twice.
    static std::vector<std::string> PlayingGroups() {
        std::vector<std::string> out;
        for (const Played& p : Playing()) out.push_back(p.group);
        std::sort(out.begin(), out.end());
        return out;
    }
    // Call this right before the action under test. A sound still running from an earlier action
    // would otherwise be counted as its result.
    static void Silence() {
        for (auto& s : SoundManager::instance->audioSources) s->Stop();
    }

    // Looks only at the friendly army as it stands, so the loaded level has to field the type
    // asked for. A miss is recorded as a failure and gives null.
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
    // The counters are refreshed by the battle's step, not by writing the team's fields, so the
    // new values need one step to reach the texts.
    Steps(1);
    EXPECT_EQ(TheHud().gold->text, "1234");
    EXPECT_EQ(TheHud().population->text, "12/40");
    Friendly().gold = 0;
    Steps(1);
    EXPECT_EQ(TheHud().gold->text, "0");
}

TEST_F(HudTest, TheBuildButtonsAreExactlyTheLevelsKindsWithThePlayersPrice) {
    LoadBattle("Levels/Skirmish", [](Level& l) {
        // The list is deliberately not in button order and includes MINION, which brings up none
        // of the six buttons. The archer still appears on button 2, after the zazuvevero on button
        // 1.
        l.friendlyTeam.unitTypes = {Unit::Type::ARCHER, Unit::Type::MINION, Unit::Type::ZAZUVEVERO};
    });
    ASSERT_EQ(TheHud().unitBuildButtons.size(), 6u);
    for (int i = 0; i < 6; ++i) {
        const bool shown = i == 1 || i == 2;
        EXPECT_EQ(BuildButton(i)->gameObject()->activeSelf(), shown) << i;
        EXPECT_EQ(BuildButton(i)->interactable, shown) << i;
        // The kind is checked on hidden buttons too: a button keeps its kind whether or not the
        // level offers it. Button 0 carries value 6, so index and enum value agree only from 1 on.
        EXPECT_EQ(UnitButton(i)->unitType, static_cast<Unit::Type>(std::vector<int>{6, 1, 2, 3, 4, 5}[i]));
    }
    for (int i : {1, 2}) {
        Unit* data = Unit::GetUnitData(UnitButton(i)->unitType);
        ASSERT_NE(data, nullptr);
        EXPECT_EQ(UnitButton(i)->cost->text, std::to_string(data->GetCost(true))) << i;
    }
    // The shown buttons close up from the left edge: a locked kind leaves no gap.
    Step(1);
    // Reads the laid-out position, which is why a step comes before it: the buttons have to be
    // arranged after some of them were hidden.
    auto left = [&](int i) {
        return dynamic_cast<engine::RectTransform*>(BuildButton(i)->transform())->anchoredPosition().x;
    };
    const float width = dynamic_cast<engine::RectTransform*>(BuildButton(1)->transform())->rect().width;
    EXPECT_FLOAT_EQ(left(1), 16.0f);
    // 16 is the margin at the left edge and 8 the space between neighbours. Hidden button 0 takes
    // up neither width nor spacing.
    EXPECT_FLOAT_EQ(left(2), 16.0f + width + 8.0f);
}

TEST_F(HudTest, ALevelsClubManPictureReplacesTheZazuveveroButtons) {
    auto picture = engine::Resources::Load<engine::Sprite>("Sprites/Battle/Portraits/Giant");
    ASSERT_TRUE(picture);
    LoadBattle("Levels/Skirmish", [&](Level& l) { l.clubManSprite = picture; });
    auto* shown = dynamic_cast<engine::Image*>(BuildButton(1)->targetGraphic.Get());
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->sprite, picture);
    // The archer's button is the control: it shows that the level's picture goes to the one kind
    // and is not spread over the others.
    auto* archer = dynamic_cast<engine::Image*>(BuildButton(2)->targetGraphic.Get());
    ASSERT_NE(archer, nullptr);
    EXPECT_NE(archer->sprite, picture);
}

TEST_F(HudTest, AQueuedKindShowsItsCountAndOnlyTheHeadOfTheQueueRunsItsTimer) {
    LoadBattle();
    StartBattle();
    // Enough gold for all three units, so that no request is turned down for its price and the
    // queue is exactly as written here.
    Friendly().gold = 100000;
    Friendly().QueueUnit(Unit::Type::ZAZUVEVERO);
    Friendly().QueueUnit(Unit::Type::ARCHER);
    Friendly().QueueUnit(Unit::Type::ARCHER);
    Step(1);
    // Lets the head of the queue use up some of its build time. Without it the head's timer would
    // still be full and look the same as the waiting archers'.
    Steps(10);
    HudUnitButton* zazuvevero = UnitButton(1);
    HudUnitButton* archer = UnitButton(2);
    ASSERT_FALSE(Friendly().buildQueue.empty());
    const Team::UnitBuildQueue& head = Friendly().buildQueue.front();
    ASSERT_EQ(head.type, Unit::Type::ZAZUVEVERO);
    EXPECT_TRUE(zazuvevero->queueCount->gameObject()->activeSelf());
    EXPECT_EQ(zazuvevero->queueCount->text, "1");
    EXPECT_TRUE(zazuvevero->cancelButton->gameObject()->activeSelf());
    EXPECT_EQ(zazuvevero->buildTimer->imageType, engine::ImageType::FILLED) << "else the fill does not show";
    // The fill is the share of time still to go, so it runs down from 1 to 0 as the unit is built.
    EXPECT_NEAR(zazuvevero->buildTimer->fillAmount, head.timeRemaining / head.buildTime, 0.02f);
    EXPECT_LT(zazuvevero->buildTimer->fillAmount, 1.0f);
    EXPECT_EQ(archer->queueCount->text, "2");
    EXPECT_FLOAT_EQ(archer->buildTimer->fillAmount, 1.0f) << "queued behind the head";
    EXPECT_FALSE(UnitButton(0)->queueCount->gameObject()->activeSelf());

    // One call takes out one unit, so two are needed before the archer's count reaches zero and
    // its count, timer and cancel button all disappear.
    Friendly().DeQueueUnit(Unit::Type::ARCHER);
    Friendly().DeQueueUnit(Unit::Type::ARCHER);
    Step(1);
    EXPECT_FALSE(archer->queueCount->gameObject()->activeSelf());
    EXPECT_FALSE(archer->buildTimer->gameObject()->activeSelf());
    EXPECT_FALSE(archer->cancelButton->gameObject()->activeSelf());
}

// Panels made here, each with a block button, so that the test does not depend on the layout.
class HudPanelTest : public HudTest {
protected:
    // The object is switched off before the panel component is added, so the panel's enabling work
    // does not run here but at its first showing, when blockButton is already set. The panel is
    // also filed in the map under its name, which is how Shown and BlockShown find it.
    template <class Panel>
    Panel* Make(const std::string& name) {
        engine::GameObject* object = engine::GameObject::CreateUI(name);
        object->SetActive(false);
        object->transform()->SetParent(TheHud().transform(), false);
        engine::GameObject* block = engine::GameObject::CreateUI("BlockButton");
        block->transform()->SetParent(object->transform(), false);
        Panel* panel = object->AddComponent<Panel>();
        panel->blockButton = block;
        panels[name] = panel;
        return panel;
    }
    // Replaces the HUD's own panels, so it must follow LoadBattle: a later load would bring a
    // different HUD that knows nothing of these.
    void MakePanels() {
        TheHud().zazuveveroControls = Make<Controls>("zazuvevero");
        TheHud().minerControls = Make<Controls>("miner");
        TheHud().revorazoControls = Make<Controls>("revorazo");
        TheHud().archerControls = Make<ArcherControls>("archer");
        TheHud().vudareroControls = Make<Controls>("vudarero");
    }
    // Asks for the panel's own active flag, so the answer does not depend on whether the parents
    // are showing. The name must be one given to Make, as at() throws for an unknown key.
    bool Shown(const std::string& name) { return panels.at(name)->gameObject()->activeSelf(); }
    bool BlockShown(const std::string& name) { return panels.at(name)->blockButton->activeSelf(); }

    std::map<std::string, Controls*> panels;
};

TEST_F(HudPanelTest, AKindWithoutAPanelOfItsOwnGetsTheZazuveveroPanel) {
    LoadBattle();
    MakePanels();
    struct Case {
        Unit::Type type;
        const char* panel;
    };
    // The first four kinds have panels of their own. The zazuvevero and the five after it, elite
    // and boss kinds among them, share one panel.
    const Case cases[] = {
        {Unit::Type::ARCHER, "archer"},           {Unit::Type::REVORAZO, "revorazo"},
        {Unit::Type::VUDARERO, "vudarero"},       {Unit::Type::MINER, "miner"},
        {Unit::Type::ZAZUVEVERO, "zazuvevero"},   {Unit::Type::GIANT, "zazuvevero"},
        {Unit::Type::ZUVUV, "zazuvevero"},        {Unit::Type::REVORAZO_RUZURAZ, "zazuvevero"},
        {Unit::Type::ARCHER_ELITE, "zazuvevero"}, {Unit::Type::GIANT_BOSS, "zazuvevero"}};
    for (const Case& c : cases) {
        TheHud().ActivateUnitControls(c.type);
        // Going over the whole map after each switch also proves that the panel of the previous
        // row was put away. Consecutive rows that share a panel must leave it up.
        for (auto& [name, panel] : panels)
            EXPECT_EQ(Shown(name), name == c.panel) << engine::EnumToString(c.type) << " " << name;
        EXPECT_EQ(TheHud().currentControls.Get(), panels[c.panel]);
    }
    TheHud().HideUnitControls();
    for (auto& [name, panel] : panels) EXPECT_FALSE(Shown(name)) << name;
    EXPECT_FALSE(TheHud().currentControls);
}

TEST_F(HudPanelTest, APanelDoesItsEnablingWorkOnlyWhenItComesUp) {
    LoadBattle();
    StartBattle();
    MakePanels();
    // Both units are fetched up front, since the second half of the test switches between them
    // without taking the panel down.
    Unit* giant = FirstSoldier(Unit::Type::GIANT);
    Unit* zazuvevero = FirstSoldier(Unit::Type::ZAZUVEVERO);

    // From no panel, a giant brings up the zazuvevero panel without its block button.
    UserInterface::instance->SetUnitSelected(giant);
    TheHud().ActivateUnitControls(Unit::Type::GIANT);
    ASSERT_TRUE(Shown("zazuvevero"));
    EXPECT_FALSE(BlockShown("zazuvevero"));

    // Straight from a zazuvevero to a giant, the panel stays up and keeps its block button.
    TheHud().HideUnitControls();
    // The selection is set before the panel is activated, so that the enabling work already finds
    // the new unit in place.
    UserInterface::instance->SetUnitSelected(zazuvevero);
    TheHud().ActivateUnitControls(Unit::Type::ZAZUVEVERO);
    ASSERT_TRUE(BlockShown("zazuvevero"));
    // The panel is already active here, and activating an active object does not enable it again.
    // That is why the block button keeps the state chosen for the zazuvevero.
    UserInterface::instance->SetUnitSelected(giant);
    TheHud().ActivateUnitControls(Unit::Type::GIANT);
    EXPECT_TRUE(Shown("zazuvevero"));
    EXPECT_TRUE(BlockShown("zazuvevero")) << "the enabling work did not run again";
}

TEST_F(HudTest, TheFirstFrameHidesTheScreensAndTheCountersCarryTheRefusalTrigger) {
    LoadBattle();
    // Walks over pointers to the handles rather than the objects, so a screen that was not set up
    // fails the assertion before it is dereferenced.
    for (engine::Handle<engine::GameObject>* screen :
         {&TheHud().pauseMenu, &TheHud().winScreen, &TheHud().defeatScreen}) {
        ASSERT_TRUE(*screen);
        EXPECT_FALSE((*screen)->activeSelf());
    }
    EXPECT_EQ(Hud::instance.Get(), game->hud.Get());
    for (auto* animator : {TheHud().goldAnimator.Get(), TheHud().populationAnimator.Get()}) {
        ASSERT_NE(animator, nullptr);
        ASSERT_TRUE(animator->controller);
        // Both animators get the trigger, though only the gold one's states are followed below.
        // The log check at the end covers the two together, looking for an error that names the
        // trigger.
        animator->SetTrigger("NotEnough");
    }
    StartBattle();
    Steps(2);
    EXPECT_TRUE(TheHud().goldAnimator->GetCurrentAnimatorStateInfo(0).IsName("NotEnough"));
    // Long enough for the shake to play out, after which the animator must return to Idle by
    // itself, with nothing resetting it.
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
    // A quarter of full volume, against the full volume of the cancel and stance sounds. Priority
    // 0 is the important end of the scale that the test's name refers to.
    EXPECT_FLOAT_EQ(played->volume, 0.25f);
    EXPECT_EQ(played->priority, 0);
    EXPECT_EQ(played->outputAudioMixerGroup, "UI");
}

TEST_F(HudTest, ABuildPressQueuesAndSoundsOnlyWhileTimeRunsAtExactlyOne) {
    LoadBattle();
    StartBattle();
    struct Case {
        float timeScale;
        bool acts;
    };
    // The rows on both sides of 1 matter: 0.99 and 2.0 rule out a rule such as "not paused" or "at
    // least normal speed".
    const Case cases[] = {{1.0f, true}, {0.5f, false}, {0.99f, false}, {0.0f, false}, {2.0f, false}};
    const struct {
        int button;
        Unit::Type type;
    } kinds[] = {{0, Unit::Type::MINER},    {1, Unit::Type::ZAZUVEVERO}, {2, Unit::Type::ARCHER},
                 {3, Unit::Type::REVORAZO}, {4, Unit::Type::VUDARERO},   {5, Unit::Type::GIANT}};
    for (const Case& c : cases) {
        for (const auto& k : kinds) {
            // Emptying the queue by hand pays nothing back and leaves the per-kind counts alone,
            // so counts, gold and population are reset as well. Each press then starts from the
            // same state.
            Friendly().buildQueue.clear();
            for (auto& [type, n] : Friendly().numberOfUnitsInBuildQueues) n = 0;
            Friendly().gold = 100000;
            Friendly().population = 0;
            Silence();
            // The altered scale covers the press alone. Restoring it right away keeps it out of
            // the checks and of the next round.
            engine::Time::SetTimeScale(c.timeScale);
            BuildButton(k.button)->Press();
            engine::Time::SetTimeScale(1.0f);
            const std::string what = std::to_string(c.timeScale) + " " + engine::EnumToString(k.type);
            if (c.acts) {
                ASSERT_EQ(Friendly().buildQueue.size(), 1u) << what;
                EXPECT_EQ(Friendly().buildQueue.front().type, k.type) << what;
                // The price is taken when the unit is queued, not when it is finished: no step
                // runs between the press and this check.
                EXPECT_EQ(Friendly().gold, 100000 - Unit::GetUnitData(k.type)->GetCost(true)) << what;
                EXPECT_EQ(PlayingGroups(), std::vector<std::string>{"UnitCreate"}) << what;
            } else {
                EXPECT_TRUE(Friendly().buildQueue.empty()) << what;
                EXPECT_EQ(Friendly().gold, 100000) << what;
                EXPECT_TRUE(PlayingGroups().empty()) << what << ": not even the sound";
            }
        }
    }
}

TEST_F(HudTest, ARefusedBuildShakesTheCounterThatSaidNoAndStillSounds) {
    LoadBattle();
    StartBattle();
    // Read once a battle is loaded, as the tests take unit data and prices only from a running
    // game.
    const int price = Unit::GetUnitData(Unit::Type::ARCHER)->GetCost(true);
    struct Case {
        const char* what;
        int gold;
        int population;
        bool goldShakes, populationShakes;
    };
    // Each row is short by the smallest amount: one coin under the price, or a full army with
    // exactly the price in hand. The last row fails on both counts and must still shake only the
    // gold counter.
    const Case cases[] = {
        {"too little gold", price - 1, 0, true, false},
        {"no room", price, Game::POPULATION_LIMIT, false, true},
        {"both: gold is said first", price - 1, Game::POPULATION_LIMIT, true, false},
    };
    for (const Case& c : cases) {
        // A battle of its own for each row, so that a shake begun in the previous row cannot be
        // taken for this one's.
        LoadBattle();
        StartBattle();
        Steps(1);
        Friendly().gold = c.gold;
        Friendly().population = c.population;
        Silence();
        BuildButton(2)->Press();
        EXPECT_TRUE(Friendly().buildQueue.empty()) << c.what;
        EXPECT_EQ(Friendly().gold, c.gold) << c.what;
        // "Error" stands first only because the helper sorts the names. The usual build sound is
        // expected even though nothing was queued.
        EXPECT_EQ(PlayingGroups(), (std::vector<std::string>{"Error", "UnitCreate"})) << c.what;
        // The refusal only sets a trigger, so the animators need a moment to enter the shaking
        // state before it can be read.
        Steps(2);
        EXPECT_EQ(TheHud().goldAnimator->GetCurrentAnimatorStateInfo(0).IsName("NotEnough"), c.goldShakes)
            << c.what;
        EXPECT_EQ(TheHud().populationAnimator->GetCurrentAnimatorStateInfo(0).IsName("NotEnough"),
                  c.populationShakes)
            << c.what;
    }
}

TEST_F(HudTest, TheLastRoomInTheArmyIsTakenAndShownAsFull) {
    LoadBattle();
    StartBattle();
    Friendly().gold = 100000;
    // One place left. Queueing takes the place at once, before the unit is built, so the first
    // press fills the army from 39 to 40 and the second finds no room.
    Friendly().population = Game::POPULATION_LIMIT - 1;
    BuildButton(0)->Press();
    ASSERT_EQ(Friendly().buildQueue.size(), 1u);
    Steps(1);
    EXPECT_EQ(TheHud().population->text, "40/40");
    BuildButton(0)->Press();
    EXPECT_EQ(Friendly().buildQueue.size(), 1u) << "full";
    // The queue's size alone would not tell why the second press failed. The shaking population
    // counter shows that it was for lack of room and not of gold.
    Steps(2);
    EXPECT_TRUE(TheHud().populationAnimator->GetCurrentAnimatorStateInfo(0).IsName("NotEnough"));
}

TEST_F(HudTest, TheCancelButtonRefundsTheLastQueuedUnitOfItsKind) {
    LoadBattle();
    StartBattle();
    Friendly().gold = 5000;
    const int price = Unit::GetUnitData(Unit::Type::ARCHER)->GetCost(true);
    BuildButton(2)->Press();
    BuildButton(2)->Press();
    // The cancel button appears when the HUD next refreshes, so it cannot be pressed straight
    // after the builds.
    Steps(1);
    HudUnitButton* archer = UnitButton(2);
    ASSERT_TRUE(archer->cancelButton->gameObject()->activeInHierarchy());
    EXPECT_EQ(archer->queueCount->text, "2");
    // Taken with both archers already queued, so the cancel has to give back the room of exactly
    // one of them.
    const int population = Friendly().population;
    Silence();
    archer->cancelButton->Press();
    // Two prices were paid and one comes back: 5000 - 2 * price + price.
    EXPECT_EQ(Friendly().gold, 5000 - price);
    EXPECT_EQ(Friendly().population, population - Unit::GetUnitData(Unit::Type::ARCHER)->population);
    EXPECT_EQ(Friendly().numberOfUnitsInBuildQueues[Unit::Type::ARCHER], 1);
    const std::vector<Played> played = Playing();
    ASSERT_EQ(played.size(), 1u);
    EXPECT_EQ(played[0].group, "UnitBuild-Cancel");
    EXPECT_FLOAT_EQ(played[0].volume, 1.0f);
    // Priority 1 where the build sound has 0, and four times its volume.
    EXPECT_EQ(played[0].priority, 1);
    EXPECT_EQ(played[0].mixer, "UI");
    Steps(1);
    EXPECT_EQ(archer->queueCount->text, "1");

    // With nothing of its kind left in the queue, a press refunds nothing.
    archer->cancelButton->Press();
    Steps(1);
    ASSERT_EQ(Friendly().numberOfUnitsInBuildQueues[Unit::Type::ARCHER], 0);
    const int gold = Friendly().gold;
    // Calls the handler itself, since the button is hidden once its kind has left the queue. The
    // handler must check the queue on its own, or gold would appear from nowhere.
    archer->CancelButton();
    EXPECT_EQ(Friendly().gold, gold);
    EXPECT_FALSE(archer->queueCount->gameObject()->activeSelf());
}

TEST_F(HudTest, AStanceToggleMovesTheSideAndSoundsOnlyOnARealChange) {
    LoadBattle();
    StartBattle();
    ASSERT_EQ(Friendly().stance, Team::Stance::DEFEND);
    ASSERT_TRUE(TheHud().defendButton->isOn);
    struct Case {
        // A pointer to a member of Hud, so the table can name a toggle without holding a live HUD,
        // and the loop can compare toggles by which member they are.
        engine::Handle<engine::Toggle> Hud::*toggle;
        Team::Stance stance;
        const char* sound;
    };
    // The battle begins in DEFEND, and each row asks for a stance other than the one before it, so
    // each must count as a real change. Garrison and attack are each reached twice, from different
    // stances.
    const Case cases[] = {{&Hud::attackButton, Team::Stance::ATTACK, "Attack"},
                          {&Hud::garrisonButton, Team::Stance::GARRISON, "ManTheFort"},
                          {&Hud::defendButton, Team::Stance::DEFEND, "Defend"},
                          {&Hud::garrisonButton, Team::Stance::GARRISON, "ManTheFort"},
                          {&Hud::attackButton, Team::Stance::ATTACK, "Attack"}};
    for (const Case& c : cases) {
        Silence();
        engine::Toggle* toggle = (TheHud().*c.toggle).Get();
        // Switching one toggle on switches the others off. Exactly one sound is allowed below, so
        // the toggle going off must stay silent.
        toggle->SetIsOn(true);
        EXPECT_EQ(Friendly().stance, c.stance) << c.sound;
        // Time does not advance between the switch and this check, so the stamp has to equal the
        // current time.
        EXPECT_FLOAT_EQ(Friendly().timeOfStanceChange, engine::Time::time()) << c.sound;
        const std::vector<Played> played = Playing();
        ASSERT_EQ(played.size(), 1u) << c.sound;
        EXPECT_EQ(played[0].group, c.sound);
        EXPECT_FLOAT_EQ(played[0].volume, 1.0f);
        EXPECT_EQ(played[0].priority, 0);
        EXPECT_EQ(played[0].mixer, "UI");
        for (auto other : {&Hud::attackButton, &Hud::defendButton, &Hud::garrisonButton})
            EXPECT_EQ((TheHud().*other)->isOn, other == c.toggle) << c.sound;
    }

    // The stance already held: no change, no sound.
    Silence();
    // The loop ended on attack, so this repeats the current stance. The method is called directly
    // because setting an already lit toggle might not reach it.
    TheHud().Attack(true);
    EXPECT_TRUE(PlayingGroups().empty());
    // A toggle that is off does nothing, whatever it is told.
    TheHud().Defend(true);
    EXPECT_EQ(Friendly().stance, Team::Stance::ATTACK);
    EXPECT_TRUE(PlayingGroups().empty());
}

TEST_F(HudTest, GarrisoningFromTheToggleSendsTheArmyBehindTheWallButTheGiants) {
    LoadBattle();
    StartBattle();
    Steps(5);
    TheHud().garrisonButton->SetIsOn(true);
    ASSERT_EQ(Friendly().stance, Team::Stance::GARRISON);
    // Both groups are counted so that the test cannot pass on an army that lacks giants, or has
    // nothing else.
    int giants = 0, others = 0;
    for (Unit* u : Soldiers(Friendly())) {
        if (u->formationGroup == Formation::Group::GIANTS) {
            EXPECT_FALSE(u->isGarrisoned) << u->gameObject()->name();
            ++giants;
        } else {
            EXPECT_TRUE(u->isGarrisoned) << u->gameObject()->name();
            ++others;
        }
    }
    EXPECT_GT(giants, 0);
    EXPECT_GT(others, 0);
}

// Every text of the HUD, its screens included, fits its box in both languages, with the widest
// numbers a battle shows.
TEST_F(HudTest, EveryTextFitsItsBoxInEnglishAndChinese) {
    LoadBattle();
    StartBattle();
    Friendly().gold = 99999;
    Friendly().population = Game::POPULATION_LIMIT;
    Steps(1);
    // Names a text by its place in the tree, built from the leaf up by putting each parent in
    // front: a text C inside B inside A gives A/B/C. Used only to make failures easy to locate.
    auto path = [](const engine::GameObject* o) {
        std::string out = o->name();
        for (engine::Transform* t = o->transform()->parent(); t; t = t->parent())
            out = t->gameObject()->name() + "/" + out;
        return out;
    };
    for (const char* language : {"English", "Chinese (Simplified)"}) {
        ASSERT_TRUE(engine::Localization::SetCurrentLanguage(language));
        // Choosing the language does not by itself settle what the texts show, so they are all
        // rewritten before being measured.
        engine::Localization::LocalizeAll();
        int checked = 0;
        // The true argument brings in inactive objects, so screens and queue counters that are
        // hidden at this point are measured too.
        for (engine::Text* text : TheHud().GetComponentsInChildren<engine::Text>(true)) {
            if (text->text.empty()) continue;
            // The counters of queued units show up to the whole army.
            if (text->gameObject()->name() == "QueueCount") text->SetText("40");
            auto* rect = dynamic_cast<engine::RectTransform*>(text->transform());
            ASSERT_NE(rect, nullptr);
            const engine::Rect box = rect->rect();
            const std::string what =
                std::string(language) + " " + path(text->gameObject()) + " \"" + text->text + "\"";
            // Wrapped lines must stay inside the height; a single word or number must not wrap at
            // all, as wrapping would cut it (Chinese may break between any two characters).
            EXPECT_LE(text->preferredHeight(), box.height) << what;
            // "12/40" counts as one word; a text with a space or a Chinese character does not,
            // since UTF-8 writes the latter in bytes of 0x80 and above. The cast is needed because
            // a signed char would make such bytes negative and so smaller than 0x80.
            const bool oneWord = std::all_of(text->text.begin(), text->text.end(), [](char c) {
                return c != ' ' && static_cast<unsigned char>(c) < 0x80;
            });
            if (oneWord || text->horizontalOverflow == engine::HorizontalWrapMode::OVERFLOW) {
                EXPECT_LE(text->preferredWidth(), box.width) << what;
            }
            ++checked;
        }
        // Empty texts are skipped above, so without a minimum the loop could pass having measured
        // nothing.
        EXPECT_GT(checked, 20) << "the HUD's texts were found";

        // The level's tips, shown one at a time in the message box.
        ASSERT_TRUE(game->tutorialMessage);
        engine::Text* tip = game->tutorialMessage->GetComponentInChildren<engine::Text>(true);
        ASSERT_NE(tip, nullptr);
        const engine::Rect box = dynamic_cast<engine::RectTransform*>(tip->transform())->rect();
        for (const char* term : {"tip_attack", "tip_defend", "tip_reinforcements", "tip_poison"}) {
            // The tips share one text, so each is put in turn into the same box and only the
            // height is compared, as they may wrap.
            tip->SetText(engine::Localization::GetTranslation(term));
            EXPECT_FALSE(tip->text.empty()) << language << " " << term;
            EXPECT_LE(tip->preferredHeight(), box.height) << language << " " << term;
        }
    }
}

// ---------------------------------------------------------------- tutorial arrow

TEST_F(HudTest, TheArrowStopsShortOfThePointTurnedAwayFromItsOriginAndHidesByItself) {
    LoadBattle();
    StartBattle();
    TutorialArrow* arrow = TutorialArrow::instance.Get();
    ASSERT_NE(arrow, nullptr);
    EXPECT_FALSE(arrow->gameObject()->activeSelf());
    const engine::Vector3 origin = arrow->originTransform->position();
    // Offset by 3 and 4 so that the flat distance from the origin is 5 and the expected direction
    // is easy to work out.
    const engine::Vector3 target{origin.x + 3.0f, origin.y + 4.0f, 0.0f};
    const float z = arrow->transform()->position().z;
    arrow->PointAt(target, 1.0f, 2.0f);
    EXPECT_TRUE(arrow->gameObject()->activeSelf());
    // The distance includes the origin's depth, as the target lies at z = 0. With the origin at
    // depth 0 the length is 5, and the arrow stops one unit short, 0.6 left of and 0.8 below the
    // target.
    const float length = std::sqrt(9.0f + 16.0f + origin.z * origin.z);
    const engine::Vector3 at = arrow->transform()->position();
    EXPECT_NEAR(at.x, target.x - 3.0f / length, 1e-4f);
    EXPECT_NEAR(at.y, target.y - 4.0f / length, 1e-4f);
    EXPECT_FLOAT_EQ(at.z, z);
    // The angle uses x and y alone: atan2(4, 3) is about 53.13 degrees, whatever the origin's
    // depth.
    EXPECT_NEAR(arrow->transform()->rotation(), std::atan2(4.0f, 3.0f) * engine::Rad2Deg, 1e-3f);

    // A step is 0.02 s, so 90 steps make 1.8 s and 20 more make 2.2 s, on either side of the 2 s
    // passed to PointAt.
    Steps(90);
    EXPECT_TRUE(arrow->gameObject()->activeSelf()) << "1.8 s after the last point";
    Steps(20);
    EXPECT_FALSE(arrow->gameObject()->activeSelf()) << "2.2 s after the last point";
}

// ---------------------------------------------------------------- the controlled unit

class UserInterfaceTest : public HudTest {
protected:
    // Dereferences the instance without asking, so a battle must have been loaded first.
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
        // With no unit controlled the markers stay at their parking place, which the next test
        // also uses as its starting point.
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
    // Puts the marker back to a known state, hidden and at its parking place, so that the single
    // update below has a fixed start.
    star->SetActive(false);
    star->transform()->SetPosition({0.0f, 10.0f, 0.0f});

    // With a health bar the goal is 0.5 above the bar, otherwise 1.9 above the unit. Either way
    // the unit's y also serves as the depth, so the marker sorts with the unit it belongs to.
    const auto goal = [&] {
        const engine::Vector3 p = unit->transform()->position();
        if (HealthBar* bar = unit->healthBar.Get()) {
            const engine::Vector3 b = bar->transform()->position();
            return engine::Vector3{b.x, b.y + 0.5f, p.y};
        }
        return engine::Vector3{p.x, p.y + 1.9f, p.y};
    };
    const engine::Vector3 before = star->transform()->position();
    // Called once by hand and with no step before the goal is read, so the unit has not moved and
    // exactly one halving is measured.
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
    // Only the middle row expects a lead: being an archer is not enough, it must also face the
    // enemy, which for this side is the positive direction.
    const Case cases[] = {{Unit::Type::ZAZUVEVERO, 1.0f, 0.0f},
                          {Unit::Type::ARCHER, 1.0f, 2.2f},
                          {Unit::Type::ARCHER, -1.0f, 0.0f}};
    for (const Case& c : cases) {
        Unit* unit = FirstSoldier(c.type);
        Ui().SetUnitSelected(unit);
        unit->directionFacing = c.facing;
        const engine::Vector3 p = camera->position();
        // Starting from the middle of the bounds leaves room on both sides, so the small move is
        // not cut off by the camera's limits.
        camera->SetPosition({centre, p.y, p.z});
        // The lead is added to the unit's position before the 6% is taken. An archer 7.8 right of
        // the centre makes a gap of 10, so the camera moves 0.6.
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
    // Health is written directly, without going through damage, so letting go has to come from the
    // interface's own check of the unit.
    unit->health = 0.0f;
    Ui().FixedUpdate();
    EXPECT_EQ(Ui().UnitSelected(), nullptr);
    EXPECT_EQ(Friendly().UnitSelected(), nullptr);
    // The HUD is checked after a second pass, one that starts with nobody selected.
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

    // The button ended control, so a unit has to be selected again before the winner can be seen
    // to end it.
    Ui().SetUnitSelected(FirstSoldier(Unit::Type::ZAZUVEVERO));
    game->winningTeam = &Friendly();
    Step(1);
    EXPECT_EQ(Ui().UnitSelected(), nullptr);
    // The interface and the team each hold the controlled unit, so both have to be cleared.
    EXPECT_EQ(Friendly().UnitSelected(), nullptr);
}

}  // namespace
