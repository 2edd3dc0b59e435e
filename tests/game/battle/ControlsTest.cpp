// The control panel that steers the player's unit: the stick's direction stamps and quarter
// circles, the joystick zone on a phone, the keyboard on the desktop, the own-wall rule and the
// block button per kind.

#include <cmath>

#include "engine/ui/RectTransform.hpp"
#include "game/battle/HealthBar.hpp"
#include "tests/game/battle/ControlFixture.hpp"

using battletest::ControlFixture;
using engine::InputQueue;
using engine::KeyCode;
using engine::Vector2;
using engine::Vector3;

namespace {

// Steers one unit through the battle's control panel and checks both what the panel records and
// what the unit then does. A test starts the skirmish, takes a unit with FreeUnit and usually
// hands it to the panel with Steer, which needs the battle's HUD to exist. Input arrives either as
// queued keys and touches, which take effect when steps are run, or as values written straight
// into the panel's fields and read back in the same frame. The touch fixture runs the same helpers
// with the phone option set.
class ControlsTest : public ControlFixture {
protected:
    // The zazuvevero panel with the unit under control and the panel shown.
    Controls& Steer(Unit* unit) {
        Ui().SetUnitSelected(unit);
        Steps(1);
        Controls* panel = TheHud().zazuveveroControls->GetComponent<Controls>();
        EXPECT_TRUE(panel && panel->gameObject()->activeInHierarchy());
        return *panel;
    }

    // A unit free to move, standing in front of its own wall.
    Unit* FreeUnit() {
        Unit* unit = FirstSoldier(Unit::Type::ZAZUVEVERO);
        const float wallX = Friendly().wall->transform()->position().x;
        // Four units right of the wall is the field side for the friendly team, whose direction is
        // 1. The rigidbody is moved along with the transform so that the two agree on where the
        // unit is; unlike in Hold, it stays simulated, so the unit can run.
        unit->SetPosition({wallX + 4.0f, Game::MIDDLE_LINE, Game::MIDDLE_LINE});
        if (auto* body = unit->rigidbody2d.Get()) body->SetPosition({wallX + 4.0f, Game::MIDDLE_LINE});
        return unit;
    }
};

class TouchControlsTest : public ControlsTest {
protected:
    // GoogleTest constructs the fixture before it runs SetUp and the test body, so the option is
    // set before any battle is loaded.
    TouchControlsTest() { options.touch = true; }
};

struct StampCase {
    // Counted counter-clockwise from straight right, so negative angles point below the
    // horizontal: -90 is straight down.
    float degrees;
    const char* stamp;  // "" for none
};

TEST_F(ControlsTest, TheStickStampsTheFourDirectionsOfAQuarterCircle) {
    StartSkirmish();
    Controls& panel = Steer(FreeUnit());
    // The down-right band takes -45 and -50 but neither -60 nor -25, and the right band takes 0
    // and -10 but not 10. The gaps between the bands stamp nothing, and neither does straight
    // down.
    const StampCase cases[] = {{-90.0f, ""},      {-45.0f, "downRight"}, {-135.0f, "downLeft"},
                               {180.0f, "left"},  {-170.0f, "left"},     {10.0f, ""},
                               {-10.0f, "right"}, {45.0f, ""},           {-25.0f, ""},
                               {0.0f, "right"},   {-50.0f, "downRight"}, {-60.0f, ""}};
    for (const StampCase& c : cases) {
        // No step runs inside the loop, so the clock reads the same for each case. Without this
        // reset a stamp from an earlier case would still equal now and pass for a new one.
        panel.lastJoystickDownRightTime = panel.lastJoystickRightTime = 0.0f;
        panel.lastJoystickDownLeftTime = panel.lastJoystickLeftTime = 0.0f;
        const float a = c.degrees * engine::Deg2Rad;
        panel.DetectJoystickPositions({std::cos(a), std::sin(a)});
        const float now = engine::Time::time();
        const std::string stamp = c.stamp;
        // These lines check both ways: the named stamp must equal now and the others must not.
        // With an empty name all four must have stayed at 0.
        EXPECT_EQ(panel.lastJoystickDownRightTime == now, stamp == "downRight") << c.degrees;
        EXPECT_EQ(panel.lastJoystickDownLeftTime == now, stamp == "downLeft") << c.degrees;
        EXPECT_EQ(panel.lastJoystickLeftTime == now, stamp == "left") << c.degrees;
        EXPECT_EQ(panel.lastJoystickRightTime == now, stamp == "right") << c.degrees;
    }
}

TEST_F(ControlsTest, AQuarterCircleWithAttackHeldCountsOnceWithinItsWindow) {
    StartSkirmish();
    Controls& panel = Steer(FreeUnit());
    const float now = engine::Time::time();
    struct Case {
        bool attackHeld;
        float downAgo;
        float sideAgo;
        bool right;
        bool fireball;
    };
    // The motion wants the down diagonal first and the side after it. With the side 0.1 ago, a
    // diagonal 0.5 ago still counts and one 0.8 ago does not, so the limit lies between the two.
    const Case cases[] = {
        {true, 0.5f, 0.1f, true, true},    // down-right, then right
        {true, 0.5f, 0.1f, false, true},   // down-left, then left
        {true, 0.8f, 0.1f, true, false},   // the first stamp is too old
        {true, 0.1f, 0.5f, true, false},   // right came first
        {false, 0.5f, 0.1f, true, false},  // the attack is not held
    };
    for (const Case& c : cases) {
        panel.lastJoystickDownRightTime = panel.lastJoystickRightTime = 0.0f;
        panel.lastJoystickDownLeftTime = panel.lastJoystickLeftTime = 0.0f;
        panel.primaryButtonIsDown = c.attackHeld;
        (c.right ? panel.lastJoystickDownRightTime : panel.lastJoystickDownLeftTime) = now - c.downAgo;
        (c.right ? panel.lastJoystickRightTime : panel.lastJoystickLeftTime) = now - c.sideAgo;
        EXPECT_EQ(panel.IsFireBall(), c.fireball)
            << c.downAgo << " " << c.sideAgo << (c.right ? " right" : " left");
        // Asking changes the panel's state: a call that reports the fireball also spends the
        // motion, so code that asks twice gets true and then false.
        if (c.fireball) {
            EXPECT_FALSE(panel.IsFireBall()) << "the motion is used up";
        }
    }
}

TEST_F(ControlsTest, TheKeyboardSteersFlatOutAndTheLaterKeyOfAPairWins) {
    StartSkirmish();
    struct Case {
        std::vector<KeyCode> keys;
        float x;  // expected sign of the run, 0 for none
        float y;
    };
    // With both keys of a pair down, A beats D and S beats W. It is not the key pressed last that
    // wins: in the second case D is queued after A, yet the unit must run left. Keys of different
    // axes combine, as W and D do.
    const Case cases[] = {{{KeyCode::D}, 1.0f, 0.0f},
                          {{KeyCode::A, KeyCode::D}, -1.0f, 0.0f},
                          {{KeyCode::W, KeyCode::S}, 0.0f, -1.0f},
                          {{KeyCode::W, KeyCode::D}, 1.0f, 1.0f}};
    for (const Case& c : cases) {
        Unit* unit = FreeUnit();
        Steer(unit);
        Steps(10);  // standing still first
        const Vector3 from = unit->Position();
        for (KeyCode k : c.keys) InputQueue::KeyDown(k);
        Steps(15);
        const Vector3 to = unit->Position();
        // The keys go up only after the end position is read, and the step lets the release take
        // effect before the next case starts.
        for (KeyCode k : c.keys) InputQueue::KeyUp(k);
        Steps(1);
        if (c.x != 0.0f) {
            // Multiplying by the expected sign turns both directions into one check: a run from
            // 4.0 to 3.8 with sign -1 gives 0.2, which is above 0.05.
            EXPECT_GT((to.x - from.x) * c.x, 0.05f) << "x";
        } else {
            EXPECT_LT(std::fabs(to.x - from.x), 0.05f) << "x";
        }
        if (c.y != 0.0f) {
            EXPECT_GT((to.y - from.y) * c.y, 0.02f) << "y";
        } else {
            EXPECT_LT(std::fabs(to.y - from.y), 0.02f) << "y";
        }
    }
}

TEST_F(ControlsTest, SpaceAttacksAndQBlocks) {
    StartSkirmish();
    Unit* unit = FreeUnit();
    Steer(unit);
    Steps(5);
    ASSERT_FALSE(unit->IsAttacking(false));
    InputQueue::KeyTap(KeyCode::SPACE);
    Steps(2);
    EXPECT_TRUE(unit->IsAttacking(false));
    Steps(80);  // the swing ends
    InputQueue::KeyDown(KeyCode::Q);
    Steps(3);
    EXPECT_TRUE(unit->IsBlocking());
    InputQueue::KeyUp(KeyCode::Q);
}

// Behind its own wall the unit base pushes the unit out; the controls add nothing.
// The run's log tells what each steered unit was asked to do, one line per unit, even when control
// passes straight to another unit of the same kind under the same panel.
TEST_F(ControlsTest, TheLogTellsWhatEachSteeredUnitWasAskedToDo) {
    StartSkirmish();
    Unit* first = FreeUnit();
    Unit* second = nullptr;
    for (Unit* u : Soldiers(Friendly()))
        if (u != first && u->type == Unit::Type::ZAZUVEVERO) second = u;
    ASSERT_NE(second, nullptr);
    log->Clear();
    Steer(first);
    InputQueue::KeyDown(KeyCode::D);
    Steps(10);
    InputQueue::KeyUp(KeyCode::D);
    Steps(1);
    // Control passes on without a DeselectUnit in between, so the first unit's release and summary
    // have to come from this switch; the second unit's come from the DeselectUnit further down.
    Ui().SetUnitSelected(second);
    InputQueue::KeyDown(KeyCode::Q);
    Steps(5);
    InputQueue::KeyUp(KeyCode::Q);
    Steps(1);
    Ui().DeselectUnit();
    Steps(2);

    EXPECT_EQ(log->Count("Take control: ZAZUVEVERO"), 2);
    EXPECT_EQ(log->Count("Release control: ZAZUVEVERO"), 2);
    std::vector<std::string> steered;
    for (const engine::LogLine& line : log->Lines())
        if (line.text.rfind("Steered ZAZUVEVERO: ", 0) == 0) steered.push_back(line.text);
    ASSERT_EQ(steered.size(), 2u);
    // The first unit only ran, so its line must not say that it moved 0 steps. A count such as 10
    // cannot match by accident, because the 0 has to follow the word and its space directly.
    EXPECT_EQ(steered[0].find("moved 0 steps"), std::string::npos) << steered[0];
    EXPECT_NE(steered[0].find("attacked 0, blocked 0, shot 0"), std::string::npos) << steered[0];
    EXPECT_NE(steered[1].find("moved 0 steps, attacked 0"), std::string::npos) << steered[1];
    EXPECT_EQ(steered[1].find("blocked 0"), std::string::npos) << steered[1];
}

TEST_F(ControlsTest, BehindItsOwnWallTheUnitIsNotSteered) {
    StartSkirmish();
    Unit* unit = FreeUnit();
    Steer(unit);
    const float wallX = Friendly().wall->transform()->position().x;
    for (const bool behind : {false, true}) {
        const float x = behind ? wallX - 1.5f : wallX + 4.0f;
        unit->SetPosition({x, Game::MIDDLE_LINE, Game::MIDDLE_LINE});
        if (auto* body = unit->rigidbody2d.Get()) {
            body->SetPosition({x, Game::MIDDLE_LINE});
            body->SetVelocity({0.0f, 0.0f});
        }
        // The same key is held on both sides of the wall: in front it moves the unit left, while
        // behind the unit must end up further right although the key says left.
        InputQueue::KeyDown(KeyCode::A);
        Steps(10);
        InputQueue::KeyUp(KeyCode::A);
        Steps(1);
        const float moved = unit->Position().x - x;
        if (behind) {
            EXPECT_GT(moved, 0.05f) << "behind the wall the key does not hold it against being pushed out";
        } else {
            EXPECT_LT(moved, -0.05f) << "in front of the wall it runs back";
        }
    }
}

struct BlockCase {
    Unit::Type type;
    bool shown;
};

TEST_F(ControlsTest, TheBlockButtonHidesForGiantsAndHealersWhenThePanelComesUp) {
    StartSkirmish();
    Unit* unit = FreeUnit();
    const BlockCase cases[] = {{Unit::Type::ZAZUVEVERO, true},
                               {Unit::Type::GIANT, false},
                               {Unit::Type::GIANT_LEADER, false},
                               {Unit::Type::ZUVUV, false},
                               {Unit::Type::GIANT_BOSS, true}};
    Controls* panel = TheHud().zazuveveroControls->GetComponent<Controls>();
    for (const BlockCase& c : cases) {
        // The panel has to go down before each case, because the block button is set when the
        // panel comes up. The assertion makes sure that the next selection really brings it up
        // anew.
        Ui().DeselectUnit();
        Steps(1);
        Step(1);
        ASSERT_FALSE(panel->gameObject()->activeSelf());
        unit->type = c.type;
        Ui().SetUnitSelected(unit);
        Steps(1);
        EXPECT_TRUE(panel->gameObject()->activeSelf()) << engine::EnumToString(c.type);
        EXPECT_EQ(panel->blockButton->activeSelf(), c.shown) << engine::EnumToString(c.type);
    }
    // Straight from one kind to another: the panel stays up and its enabling work is not redone.
    unit->type = Unit::Type::ZAZUVEVERO;
    Ui().DeselectUnit();
    Step(1);
    Ui().SetUnitSelected(unit);
    Steps(1);
    ASSERT_TRUE(panel->blockButton->activeSelf());
    unit->type = Unit::Type::GIANT;
    Steps(2);
    EXPECT_TRUE(panel->blockButton->activeSelf());
    unit->type = Unit::Type::ZAZUVEVERO;
}

// ---------------------------------------------------------------- the phone's stick

TEST_F(TouchControlsTest, AFingerInTheLowerLeftQuarterMovesTheKnobAtMostSeventyFiveAndSteers) {
    StartSkirmish();
    Unit* unit = FreeUnit();
    Controls& panel = Steer(unit);
    engine::Transform* knob = panel.joystick->transform();
    const auto* parent = dynamic_cast<const engine::RectTransform*>(knob->parent());
    ASSERT_NE(parent, nullptr);
    const Vector3 rest = panel.joystickOrigin;
    ASSERT_EQ(knob->localPosition(), rest);

    // 30 to the left of rest, then far down-left: the knob follows, then stops at 75.
    const Vector3 restWorld = parent->transform()->position();
    engine::Canvas* canvas = engine::Canvas::FindCanvasOf(knob);
    const Vector2 restScreen = canvas->WorldToScreenPoint(knob->position());
    (void)restWorld;
    // Touches are given in screen pixels and the knob moves in canvas units. At a scale factor of
    // 2, for example, 60 pixels of finger travel would move the knob by 30.
    const float scale = canvas->scaleFactor();
    const Vector3 from = unit->Position();
    InputQueue::TouchBegan(1, restScreen + Vector2{-30.0f * scale, 0.0f});
    Step(1);
    EXPECT_TRUE(panel.isTouchingJoystick);
    EXPECT_NEAR(knob->localPosition().x - rest.x, -30.0f, 0.5f);
    EXPECT_NEAR(knob->localPosition().y - rest.y, 0.0f, 0.5f);
    // The finger is now about 424 units from rest, so the knob stops at 75 along the same
    // diagonal, which is about -53 on each axis.
    InputQueue::TouchMoved(1, restScreen + Vector2{-300.0f * scale, -300.0f * scale});
    Steps(15);
    const Vector3 offset = knob->localPosition() - rest;
    EXPECT_NEAR(std::sqrt(offset.x * offset.x + offset.y * offset.y), 75.0f, 0.5f);
    EXPECT_NEAR(offset.x, offset.y, 0.5f) << "in the finger's direction";
    EXPECT_LT(unit->Position().x, from.x - 0.05f) << "the unit runs the stick's way";
    EXPECT_NE(panel.lastJoystickDownLeftTime, 0.0f) << "the stick stamped down-left";

    // Let go: the knob drifts home, 10 % of the way each frame.
    InputQueue::TouchEnded(1, restScreen + Vector2{-300.0f * scale, -300.0f * scale});
    Step(2);
    EXPECT_FALSE(panel.isTouchingJoystick);
    const Vector3 before = knob->localPosition() - rest;
    Step(1);
    const Vector3 after = knob->localPosition() - rest;
    EXPECT_NEAR(after.x, before.x * 0.9f, 0.05f);
    // After 60 more frames 0.9 to the 60th, about 0.002, of the distance is left: from 53 units
    // that is about 0.1, well inside the tolerance.
    Step(60);
    EXPECT_NEAR((knob->localPosition() - rest).x, 0.0f, 0.5f);
}

TEST_F(TouchControlsTest, TheAttackButtonHeldAttacksAndTheBlockButtonHeldBlocks) {
    StartSkirmish();
    Unit* unit = FreeUnit();
    Controls& panel = Steer(unit);
    const Vector2 attack = ScreenCentreOf(panel.attackButton.Get());
    const Vector2 block = ScreenCentreOf(panel.blockButton.Get());

    InputQueue::TouchBegan(2, attack);
    Steps(3);
    EXPECT_TRUE(panel.primaryButtonIsDown);
    EXPECT_TRUE(unit->IsAttacking(false));
    InputQueue::TouchEnded(2, attack);
    // Long enough for the swing to end, so that it cannot stand in the way of the block.
    Steps(90);
    EXPECT_FALSE(panel.primaryButtonIsDown);

    InputQueue::TouchBegan(3, block);
    Steps(3);
    EXPECT_TRUE(panel.secondaryButtonIsDown);
    EXPECT_TRUE(unit->IsBlocking());
    InputQueue::TouchEnded(3, block);
    Steps(2);
    EXPECT_FALSE(panel.secondaryButtonIsDown);
}

// On a phone the keyboard does nothing: the two paths exclude each other.
TEST_F(TouchControlsTest, KeysDoNotSteerOnAPhone) {
    StartSkirmish();
    Unit* unit = FreeUnit();
    Steer(unit);
    // A marker: a run to the right would replace it, so a value still below zero shows that no
    // such command came.
    unit->lastRunCommand = -1.0f;
    InputQueue::KeyDown(KeyCode::D);
    InputQueue::KeyDown(KeyCode::SPACE);
    Steps(5);
    EXPECT_LT(unit->lastRunCommand, 0.0f);
    EXPECT_FALSE(unit->IsAttacking(false));
}

}  // namespace
