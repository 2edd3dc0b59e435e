// Taking a unit under control on the field: taps and clicks within 2 world units, touches that
// belong to the HUD, swipes, double taps on the background, the developer keys, and the input
// gate while a service card covers the battle.

#include "engine/services/AdvertCard.hpp"
#include "engine/services/Services.hpp"
#include "engine/ui/ScrollRect.hpp"
#include "engine/ui/Toggle.hpp"
#include "tests/game/battle/ControlFixture.hpp"

using battletest::ControlFixture;
using engine::InputQueue;
using engine::Vector2;
using engine::Vector3;

namespace {

// GoogleTest runs the constructor before SetUp, so the touch option is already in place when the
// fixture sets itself up.
class TouchUiTest : public ControlFixture {
protected:
    TouchUiTest() { options.touch = true; }
};

// Leaves the fixture's options as they are. It serves the tests for clicks, the camera and the
// developer keys.
class MouseUiTest : public ControlFixture {};

// Shared by the touch and the mouse test, so that both kinds of input are held to the same limit.
// The distance is in world units.
struct TapCase {
    float distance;
    bool selected;
};

// A tap at `distance` from the unit (along x, or split over x and y) selects it only inside 2.
TEST_F(TouchUiTest, ATapTakesTheNearestOwnUnitStrictlyWithinTwoWorldUnits) {
    StartSkirmish();
    // The 2.0 row pins the limit itself as outside: 1.9 takes the unit, exactly 2.0 does not.
    const TapCase cases[] = {{0.0f, true}, {1.9f, true}, {2.0f, false}, {2.5f, false}};
    for (const TapCase& c : cases) {
        // The second direction also has length 1 (0.36 + 0.64), so the tap stays at the row's
        // distance. At 2.0 it is only 1.2 off in x, which would wrongly select if x alone were
        // measured.
        for (const Vector2 along : {Vector2{1.0f, 0.0f}, Vector2{0.6f, -0.8f}}) {
            // Each tap needs an empty hand to start from, because a single tap doesn't switch
            // units while one is steered.
            Ui().DeselectUnit();
            const Vector3 at = FieldPoint();
            Unit* unit = Alone(Unit::Type::ZAZUVEVERO, at);
            ASSERT_NE(unit, nullptr);
            Tap(ScreenOf({at.x + along.x * c.distance, at.y + along.y * c.distance, at.z}));
            EXPECT_EQ(Ui().UnitSelected() == unit, c.selected)
                << c.distance << " along " << along.x << "," << along.y;
            EXPECT_EQ(Friendly().UnitSelected() == unit, c.selected) << "the side's controlled unit follows";
        }
    }
}

TEST_F(TouchUiTest, TheNearerOfTwoUnitsIsTakenAndTheStatueNever) {
    StartSkirmish();
    const Vector3 at = FieldPoint();
    Unit* far = Alone(Unit::Type::ZAZUVEVERO, at);
    Unit* near = FirstSoldier(Unit::Type::ARCHER);
    Hold(near, {at.x + 1.0f, at.y, at.z});
    // The tap is 0.8 from one unit and 0.2 from the other. Both are within 2, so only the
    // comparison of distances can pick the right one.
    Tap(ScreenOf({at.x + 0.8f, at.y, at.z}));
    EXPECT_EQ(Ui().UnitSelected(), near);
    EXPECT_NE(Ui().UnitSelected(), far);

    Ui().DeselectUnit();
    Statue* statue = game->friendlyStatue.Get();
    ASSERT_NE(statue, nullptr);
    const Vector3 s = statue->transform()->position();
    // The view is moved to the statue, and a step is run, before the tap's screen position is
    // worked out from it.
    game->SetCameraPosition(s.x, 1.0f);
    Step(1);
    // The soldier stands 6 from the statue and so 5.5 from the tap, out of reach. That leaves the
    // statue as the only thing the tap could take.
    Alone(Unit::Type::ZAZUVEVERO, {s.x + 6.0f, s.y, s.y});
    Tap(ScreenOf({s.x + 0.5f, s.y, s.y}));
    EXPECT_EQ(Ui().UnitSelected(), nullptr) << "a statue is never taken";
}

TEST_F(TouchUiTest, TakingAUnitGivesItsFeedbackAndItsPanel) {
    StartSkirmish();
    const Vector3 at = FieldPoint();
    Unit* unit = Alone(Unit::Type::ZAZUVEVERO, at);
    Tap(ScreenOf(at));
    ASSERT_EQ(Ui().UnitSelected(), unit);
    // The panel and the release button are checked a couple of frames after the selection, not in
    // the same one.
    Steps(2);
    Controls* panel = TheHud().zazuveveroControls->GetComponent<Controls>();
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->gameObject()->activeInHierarchy());
    EXPECT_TRUE(TheHud().selectedUnit->activeSelf()) << "the release button shows";
    bool effect = false;
    // Matched by the start of the name, so a suffix on the effect's object doesn't matter. Only
    // direct children of the unit are looked at.
    for (engine::Transform* t : unit->transform()->Children())
        effect = effect || t->gameObject()->name().find("UnitSelect") == 0;
    EXPECT_TRUE(effect) << "the select effect rides on the unit";
}

// A touch that went down on a HUD button is the HUD's, wherever it ends.
TEST_F(TouchUiTest, ATouchThatBeganOnTheHudNeverSelects) {
    StartSkirmish();
    // With scrolling on, the drag could shift the view and the finger would no longer end on the
    // unit.
    game->backgroundScrollRect->SetEnabled(false);
    const Vector3 at = FieldPoint();
    Unit* unit = Alone(Unit::Type::ZAZUVEVERO, at);
    engine::GameObject* button = TheHud().defendButton->gameObject();
    const Vector2 start = ScreenCentreOf(button);
    // The second round is the control: the same slow path to the same end, but begun on the field.
    // It selects, so the refusal in the first round comes from where the touch went down.
    for (const bool fromHud : {true, false}) {
        Ui().DeselectUnit();
        const Vector2 from = fromHud ? start : ScreenOf({at.x + 0.5f, at.y + 1.5f, at.z});
        InputQueue::TouchBegan(2, from);
        Step(1);
        // Slowly over to the unit, so that no swipe is involved.
        const Vector2 to = ScreenOf(at);
        // Forty moves of 0.1 s spread the way over four seconds. The unit is put back after each
        // of them, since it could walk off in that time.
        for (int i = 1; i <= 40; ++i) {
            InputQueue::TouchMoved(2, from + (to - from) * (static_cast<float>(i) / 40.0f));
            Step(1, 0.1f);
            Hold(unit, at);
        }
        InputQueue::TouchEnded(2, to);
        Step(1);
        EXPECT_EQ(Ui().UnitSelected() == unit, !fromHud)
            << (fromHud ? "began on the HUD" : "began on the field");
    }
}

// The rows bracket the swipe speed from both directions: 3 and 4.5 world units per second still
// select, 6 does not.
TEST_F(TouchUiTest, AFastDragIsASwipeAndSelectsNothingButASlowOneDoes) {
    StartSkirmish();
    // The view stays put, so that the finger's end is on the unit.
    game->backgroundScrollRect->SetEnabled(false);
    const Vector3 at = FieldPoint();
    Unit* unit = Alone(Unit::Type::ZAZUVEVERO, at);
    const float pixelsPerUnit = engine::Camera::main()->pixelsPerUnit();
    struct Case {
        float worldUnitsPerSecond;
        float direction;
        bool selected;
    };
    const Case cases[] = {{3.0f, 1.0f, true}, {4.5f, -1.0f, true}, {6.0f, 1.0f, false}, {6.0f, -1.0f, false}};
    for (const Case& c : cases) {
        Ui().DeselectUnit();
        const int frames = 12;
        const float dt = 1.0f / 60.0f;
        const Vector2 end = ScreenOf(at);
        // Pixels per frame. At 6 world units per second and 60 frames that is 0.1 of a unit, so
        // the twelve frames cover 1.2 units.
        const float step = c.worldUnitsPerSecond * dt * pixelsPerUnit * c.direction;
        // The start is worked back from the end, so every drag lifts off right on the unit and
        // speed alone decides the outcome.
        Vector2 p = end - Vector2{step * frames, 0.0f};
        InputQueue::TouchBegan(3, p);
        // Lets the press be seen at its starting point before the first move arrives.
        Step(1);
        for (int i = 0; i < frames; ++i) {
            p.x += step;
            InputQueue::TouchMoved(3, p);
            Step(1, dt);
            Hold(unit, at);
        }
        // Lifts at the exact end point instead of the summed position, which carries the rounding
        // of twelve additions.
        InputQueue::TouchEnded(3, end);
        Step(1);
        EXPECT_EQ(Ui().UnitSelected() == unit, c.selected) << c.worldUnitsPerSecond << " x " << c.direction;
        EXPECT_FALSE(Ui().isScreenMoveSwipe) << "the swipe ends with its touch";
    }
}

TEST_F(TouchUiTest, ADoubleTapOnTheBackgroundSwitchesOrReleasesAndASlowOneDoesNothing) {
    StartSkirmish();
    const Vector3 at = FieldPoint();
    Unit* first = Alone(Unit::Type::ZAZUVEVERO, at);
    Unit* second = FirstSoldier(Unit::Type::ARCHER);
    const Vector3 secondAt{at.x - 4.0f, at.y, at.z};
    // Left of the unit and above the build buttons: only the background is there.
    const Vector3 empty{at.x - 8.0f, at.y + 1.0f, at.z};

    struct Case {
        float gap;
        bool onSecond;
        Unit* expected;
    };
    // A gap of 0.61 s is too long for a pair and leaves the first unit in hand. At 0.4 s the pair
    // releases it over empty ground, or switches when it lands on the other unit.
    const Case cases[] = {{0.61f, false, first}, {0.4f, false, nullptr}, {0.4f, true, second}};
    for (const Case& c : cases) {
        Hold(first, at);
        Hold(second, secondAt);
        Ui().SetUnitSelected(first);
        // Puts the previous tap far in the past, so the first tap of this row can't pair up with
        // the last one of the row before.
        Ui().lastTapTime = -10.0f;
        // The empty spot is 8 from the first unit and a little over 4 from the second, beyond the
        // two-unit reach of both.
        const Vector3 target = c.onSecond ? secondAt : empty;
        Tap(ScreenOf(target));
        // Two frames of 1/60 s are taken off the gap and left to the taps themselves, so a gap of
        // 0.4 becomes a single step of about 0.367 s.
        Step(1, c.gap - 2.0f / 60.0f);
        // The other unit may have moved during the long step, so it is put back before the second
        // tap aims at its place.
        Hold(second, secondAt);
        // The camera follows the steered unit: the second tap aims where the place is now.
        Tap(ScreenOf(target));
        EXPECT_EQ(Ui().UnitSelected(), c.expected)
            << c.gap << (c.onSecond ? " on the other unit" : " on nothing");
    }
}

TEST_F(TouchUiTest, WithSelectionOffTapsTakeNothingButADoubleTapStillReleases) {
    StartSkirmish();
    const Vector3 at = FieldPoint();
    Unit* unit = Alone(Unit::Type::ZAZUVEVERO, at);
    // The switch stops taps from taking a unit. Selecting from code, as done further down, still
    // works, and so does letting go.
    Ui().isUnitSelectionEnabled = false;
    Tap(ScreenOf(at));
    EXPECT_EQ(Ui().UnitSelected(), nullptr);

    Ui().SetUnitSelected(unit);
    const Vector3 empty{at.x - 8.0f, at.y + 1.0f, at.z};
    Tap(ScreenOf(empty));
    // A short pause, so that the two taps count as separate but still fall within the time of a
    // double tap.
    Step(6);
    Tap(ScreenOf(empty));
    EXPECT_EQ(Ui().UnitSelected(), nullptr);
}

TEST_F(TouchUiTest, WhileAUnitIsSteeredSingleTapsNeitherReleaseNorSwitch) {
    StartSkirmish();
    const Vector3 at = FieldPoint();
    Unit* unit = Alone(Unit::Type::ZAZUVEVERO, at);
    Unit* other = FirstSoldier(Unit::Type::ARCHER);
    // Three units away from the steered one, so the tap on it is clearly meant for this unit and
    // not for the other.
    Hold(other, {at.x - 3.0f, at.y, at.z});
    Ui().SetUnitSelected(unit);
    // Makes sure the one tap that follows stands alone and isn't read as the second half of a
    // pair.
    Ui().lastTapTime = -10.0f;
    Tap(ScreenOf(other->Position()));
    EXPECT_EQ(Ui().UnitSelected(), unit);
}

// On the desktop the mouse taps, unless it went down over the HUD.
TEST_F(MouseUiTest, AClickOnTheFieldTakesAUnitAndAClickOnTheHudDoesNot) {
    StartSkirmish();
    const Vector3 at = FieldPoint();
    Unit* unit = Alone(Unit::Type::ZAZUVEVERO, at);
    const TapCase cases[] = {{1.9f, true}, {2.0f, false}};
    for (const TapCase& c : cases) {
        Ui().DeselectUnit();
        Hold(unit, at);
        Click(ScreenOf({at.x + c.distance, at.y, at.z}));
        EXPECT_EQ(Ui().UnitSelected() == unit, c.selected) << c.distance;
    }

    Ui().DeselectUnit();
    // A stance toggle right over the unit: the click is the toggle's.
    engine::GameObject* toggle = TheHud().garrisonButton->gameObject();
    const Vector2 onHud = ScreenCentreOf(toggle);
    const Vector3 under = WorldOf(onHud);
    // The unit goes exactly under the toggle, well inside the selection distance, so only the
    // HUD's claim on the click can keep it from being taken. The world y is also used as the
    // depth.
    Hold(unit, {under.x, under.y, under.y});
    Click(onHud);
    EXPECT_EQ(Ui().UnitSelected(), nullptr);
}

// ---------------------------------------------------------------- camera follow

struct FollowCase {
    Unit::Type type;
    bool facingEnemy;
    float lead;  // how far ahead of the unit the camera settles
};

// The camera closes 6 % of the gap each frame and settles on the unit, 2.2 ahead of an archer
// only while it faces the enemy.
TEST_F(MouseUiTest, TheCameraFollowsTheSteeredUnitAndLeadsAnArcherFacingTheEnemy) {
    StartSkirmish();
    const float d = static_cast<float>(Friendly().direction);
    // The lead is multiplied by the side's direction, so it points towards the enemy whichever way
    // that side attacks.
    const FollowCase cases[] = {{Unit::Type::ARCHER, true, 2.2f * d},
                                {Unit::Type::ARCHER, false, 0.0f},
                                {Unit::Type::ZAZUVEVERO, true, 0.0f}};
    const float middle = game->cameraBounds.center.x;
    for (const FollowCase& c : cases) {
        Ui().DeselectUnit();
        // The camera starts 3 left of the middle and the unit stands 1 right of it, a gap of 4.
        // With a direction of +1 the archer's lead makes it 6.2, and the first frame then closes
        // 0.24 or 0.372.
        game->SetCameraPosition(middle - 3.0f, 1.0f);
        Step(1);
        const Vector3 at{middle + 1.0f, Game::MIDDLE_LINE, Game::MIDDLE_LINE};
        Unit* unit = Alone(c.type, at);
        ASSERT_NE(unit, nullptr);
        Ui().SetUnitSelected(unit);
        unit->directionFacing = c.facingEnemy ? d : -d;
        const float before = CameraX();
        Step(1);
        Hold(unit, at);
        const float goal = at.x + c.lead;
        EXPECT_NEAR(CameraX() - before, (goal - before) * 0.06f, 0.02f) << engine::EnumToString(c.type);
        // After 150 frames 0.94 to the power of 150 is left of the gap, about a ten-thousandth.
        // Even from 6.2 that is far below the tolerance of 0.05.
        for (int i = 0; i < 150; ++i) {
            // Set again before each step, because a unit that turned by itself would change the
            // lead in the middle of the approach.
            unit->directionFacing = c.facingEnemy ? d : -d;
            Step(1);
        }
        EXPECT_NEAR(CameraX(), goal, 0.05f)
            << engine::EnumToString(c.type) << " facing enemy " << c.facingEnemy;
    }
}

// While the follow button is held, the camera goes with the arrow instead of the archer.
TEST_F(MouseUiTest, TheCameraFollowsTheShotArrowWhileItsButtonIsHeld) {
    StartSkirmish();
    const float middle = game->cameraBounds.center.x;
    // The archer stands 2 left of the middle and the arrow goes 4 right of it, so the place where
    // the camera settles shows clearly which of the two it followed.
    const Vector3 at{middle - 2.0f, Game::MIDDLE_LINE, Game::MIDDLE_LINE};
    Unit* archer = Alone(Unit::Type::ARCHER, at);
    ASSERT_NE(archer, nullptr);
    Ui().SetUnitSelected(archer);
    Step(2);
    // The HUD holds the panel by a more general type, and the arrow belongs only to the archer's
    // own controls.
    auto* panel = dynamic_cast<ArcherControls*>(TheHud().archerControls.Get());
    ASSERT_NE(panel, nullptr);
    // A bare object with nothing but a position. It stays where it is put, so the camera has a
    // fixed goal to settle on.
    engine::GameObject* arrow = engine::GameObject::Create("FlyingArrow");
    arrow->transform()->SetPosition({middle + 4.0f, 2.0f, 0.0f});
    panel->arrow = arrow;
    EXPECT_EQ(panel->ArrowToFollow(), nullptr) << "only while the button is held";
    panel->OnPointerDown();
    EXPECT_EQ(panel->ArrowToFollow(), arrow);
    for (int i = 0; i < 150; ++i) {
        Hold(archer, at);
        Step(1);
    }
    EXPECT_NEAR(CameraX(), middle + 4.0f, 0.05f);
    panel->OnPointerUp();
    EXPECT_EQ(panel->ArrowToFollow(), nullptr);
}

// ---------------------------------------------------------------- developer keys

TEST_F(MouseUiTest, DeveloperKeysActOncePerPressAndTogether) {
    StartSkirmish();
    level->enemyAi.reset();  // the computer would choose its own stance
    const int gold = Friendly().gold;
    const int giants = Enemy().NumberOfUnitsOfType(Unit::Type::GIANT);
    // All three keys go down before any step, so one frame has to act on each of them and not just
    // on the first.
    InputQueue::KeyDown(engine::KeyCode::G);
    InputQueue::KeyDown(engine::KeyCode::ALPHA5);
    InputQueue::KeyDown(engine::KeyCode::U);
    Steps(10);
    EXPECT_EQ(Friendly().gold, gold + 500) << "held for ten steps, G gives once";
    EXPECT_EQ(Enemy().NumberOfUnitsOfType(Unit::Type::GIANT), giants + 1)
        << "5: the enemy builds a giant at once";
    EXPECT_EQ(Enemy().stance, Team::Stance::ATTACK);
    // G is up while the other two stay down, so the keys must not be ready again yet.
    InputQueue::KeyUp(engine::KeyCode::G);
    Steps(2);
    EXPECT_EQ(Friendly().gold, gold + 500) << "nothing acts until every key is up";
    InputQueue::KeyUp(engine::KeyCode::ALPHA5);
    InputQueue::KeyUp(engine::KeyCode::U);
    Steps(2);
    // The steps before this ran with no key down, which makes the keys ready again. The second
    // press of G therefore brings the total from 500 to 1000.
    InputQueue::KeyDown(engine::KeyCode::G);
    InputQueue::KeyDown(engine::KeyCode::O);
    Steps(2);
    EXPECT_EQ(Friendly().gold, gold + 1000);
    EXPECT_EQ(Enemy().stance, Team::Stance::GARRISON);
}

TEST_F(MouseUiTest, KillingASideEmptiesItsQueueAndGivesItsRoomBack) {
    StartSkirmish();
    // Enough to pay for both units, so that the queue really has something in it when the side is
    // killed.
    Friendly().gold = 5000;
    Friendly().QueueUnit(Unit::Type::ZAZUVEVERO);
    Friendly().QueueUnit(Unit::Type::ARCHER);
    // Read after queueing, so the price of both units is already gone. The same amount after the
    // kill shows that nothing was paid back.
    const int queuedGold = Friendly().gold;
    InputQueue::KeyTap(engine::KeyCode::K);
    Steps(3);
    EXPECT_TRUE(Soldiers(Friendly()).empty());
    EXPECT_TRUE(Friendly().buildQueue.empty());
    EXPECT_EQ(Friendly().numberOfUnitsInBuildQueues[Unit::Type::ARCHER], 0);
    EXPECT_EQ(Friendly().gold, queuedGold) << "no refund";
    // K reaches only the player's soldiers: the enemy's are still there, and the player's own
    // statue stands, so the battle isn't lost by it.
    EXPECT_FALSE(Soldiers(Enemy()).empty());
    EXPECT_FALSE(Friendly().statue->IsDead());

    InputQueue::KeyTap(engine::KeyCode::L);
    InputQueue::KeyTap(engine::KeyCode::N);
    Steps(3);
    EXPECT_TRUE(Soldiers(Enemy()).empty());
    EXPECT_EQ(game->winningTeam, &Friendly()) << "N wins the battle";
}

TEST_F(MouseUiTest, DeveloperKeysWaitWhileAUnitIsSteered) {
    StartSkirmish();
    const int gold = Friendly().gold;
    // In the test of the keys above, the same G gives 500 gold, so an unchanged purse here comes
    // from the steered unit.
    Ui().SetUnitSelected(FirstSoldier(Unit::Type::ZAZUVEVERO));
    InputQueue::KeyTap(engine::KeyCode::G);
    Steps(3);
    EXPECT_EQ(Friendly().gold, gold);
}

// ---------------------------------------------------------------- the card over the battle

TEST_F(TouchUiTest, WhileACardShowsTheBattleSeesNoTapsAndNoKeys) {
    StartSkirmish();
    const Vector3 at = FieldPoint();
    Unit* unit = Alone(Unit::Type::ZAZUVEVERO, at);
    engine::SimPublisher* publisher = engine::Services::SimulatedPublisher();
    ASSERT_NE(publisher, nullptr);
    publisher->SetReady("shop_mfzs", true);
    publisher->OpenAd("shop_mfzs");
    Step(2);
    // Without a card really covering the battle, the checks that nothing happens would prove
    // nothing, so the test stops here if it failed to open.
    ASSERT_NE(engine::AdvertCard::current(), nullptr);

    const int gold = Friendly().gold;
    // The key and the tap go in together under the card. Each would have an effect in an open
    // battle: 500 gold and a selected unit.
    InputQueue::KeyTap(engine::KeyCode::G);
    Tap(ScreenOf(at));
    Steps(2);
    EXPECT_EQ(Ui().UnitSelected(), nullptr);
    EXPECT_EQ(Friendly().gold, gold);
    EXPECT_FALSE(TheHud().pauseMenu->activeSelf());

    // The card still takes its own back key, and then the battle hears the player again.
    InputQueue::KeyTap(engine::KeyCode::ESCAPE);
    Step(3);
    EXPECT_EQ(engine::AdvertCard::current(), nullptr);
    EXPECT_FALSE(TheHud().pauseMenu->activeSelf()) << "the back key that closed the card is not the battle's";
    // The battle may have moved the unit in the meantime, so it is put back first. The same tap
    // now takes it, which shows that only the card had held it off before.
    Hold(unit, at);
    Tap(ScreenOf(at));
    EXPECT_EQ(Ui().UnitSelected(), unit);
}

}  // namespace
