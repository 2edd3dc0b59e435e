// The controlled archer's bow on a 1000 x 500 screen: a drag's power and facing, where a drag
// may start, the follow-the-arrow button holding a shot back and the camera on the arrow, and
// the mouse's draw and release.

#include <cmath>

#include "engine/render/LineRenderer.hpp"
#include "engine/render/Screen.hpp"
#include "game/units/Archer.hpp"
#include "tests/game/battle/ControlFixture.hpp"

using battletest::ControlFixture;
using engine::InputQueue;
using engine::Vector2;
using engine::Vector3;

namespace {

class ArcherControlsTest : public ControlFixture {
protected:
    ArcherControlsTest() {
        options.width = 1000;
        options.height = 500;
    }
    void SetUp() override {
        ControlFixture::SetUp();
        // The whole 1000 x 500 output is the game view, without letterbox bars.
        engine::Screen::SetDesignResolution(1000, 500);
    }
    void StartSkirmish() {
        ControlFixture::StartSkirmish();
        ASSERT_EQ(engine::Input::screenWidth(), 1000);
        ASSERT_EQ(engine::Input::screenHeight(), 500);
    }

    // The first archer, standing free in front of its wall and under control, with its panel up.
    Archer& SteerArcher() {
        Unit* unit = FirstSoldier(Unit::Type::ARCHER);
        archer = dynamic_cast<Archer*>(unit);
        EXPECT_NE(archer, nullptr);
        Hold(archer, FieldPoint(0.0f));
        Ui().SetUnitSelected(archer);
        Steps(2);
        panel = dynamic_cast<ArcherControls*>(TheHud().archerControls->GetComponent<Controls>());
        EXPECT_TRUE(panel && panel->gameObject()->activeInHierarchy());
        return *archer;
    }

    // Waits until the bow is idle again after a shot or a cancel, and long enough that the next
    // touch on the background is no double tap (which would end control).
    void AwaitIdleBow() {
        for (int i = 0; i < 300 && archer->IsAttacking(false); ++i) Steps(1);
        Steps(40);
    }

    Archer* archer = nullptr;
    ArcherControls* panel = nullptr;
};

class TouchArcherTest : public ArcherControlsTest {
protected:
    TouchArcherTest() { options.touch = true; }
};

struct DragCase {
    Vector2 drag;  // pixels
    float power;   // the draw it settles on
    float facing;  // after the drag
    float aim;     // targetAim, degrees
};

TEST_F(TouchArcherTest, TheDragsLengthIsThePowerAndTheArcherFacesAwayFromThePull) {
    StartSkirmish();
    SteerArcher();
    const DragCase cases[] = {
        {{-200.0f, 0.0f}, 1.0f, 1.0f, 0.0f},         // a fifth of the width: full power
        {{-300.0f, 0.0f}, 1.0f, 1.0f, 0.0f},         // more is still full
        {{-100.0f, 0.0f}, 0.5f, 1.0f, 0.0f},         // half of that, half the power
        {{100.0f, 0.0f}, 0.5f, -1.0f, 0.0f},         // pulled toward the enemy: faces home
        {{-100.0f, -100.0f}, 0.7071f, 1.0f, 45.0f},  // pulled down and back: aims up
        {{100.0f, -100.0f}, 0.7071f, -1.0f, 45.0f}, {{-100.0f, 100.0f}, 0.7071f, 1.0f, -45.0f},
    };
    // Far enough right that the longest pull stays in the drawing area.
    const Vector2 start{700.0f, 250.0f};
    for (const DragCase& c : cases) {
        AwaitIdleBow();
        InputQueue::TouchBegan(1, start);
        Step(1);
        EXPECT_TRUE(panel->isABowDraw);
        InputQueue::TouchMoved(1, start + c.drag);
        Step(60);
        EXPECT_NEAR(archer->drawPower, c.power, 0.01f) << c.drag.x << "," << c.drag.y;
        EXPECT_EQ(archer->directionFacing, c.facing) << c.drag.x << "," << c.drag.y;
        EXPECT_NEAR(archer->targetAim, c.aim, 0.01f) << c.drag.x << "," << c.drag.y;
        EXPECT_TRUE(panel->pullBackLine->enabled()) << "the pull shows " << c.drag.x << "," << c.drag.y;
        // The lifted finger is still seen in the frame it ends; the shot leaves in the next.
        InputQueue::TouchEnded(1, start + c.drag);
        Step(2);
        EXPECT_FALSE(panel->isABowDraw);
        EXPECT_TRUE(archer->hasReleased) << "letting go shoots";
    }
}

TEST_F(TouchArcherTest, ADragShorterThanTenPixelsKeepsTheFacing) {
    StartSkirmish();
    SteerArcher();
    for (const float facing : {1.0f, -1.0f}) {
        AwaitIdleBow();
        archer->directionFacing = facing;
        const Vector2 start{600.0f, 250.0f};
        InputQueue::TouchBegan(1, start);
        Step(1);
        InputQueue::TouchMoved(1, start + Vector2{8.0f * facing, 0.0f});
        Step(10);
        EXPECT_EQ(archer->directionFacing, facing);
        EXPECT_NEAR(archer->drawPower, 0.04f, 0.01f) << "8 of 1000 pixels is a weak pull";
        InputQueue::TouchEnded(1, start);
        Step(2);
    }
}

TEST_F(TouchArcherTest, ADrawStartsOnlyRightOfTheJoystickAndBelowTheHudsTenth) {
    StartSkirmish();
    SteerArcher();
    struct Case {
        Vector2 at;
        bool draws;
        bool stick;
    };
    const Case cases[] = {{{300.0f, 200.0f}, false, true},   // the joystick's share
                          {{351.0f, 200.0f}, true, false},   // just right of it
                          {{600.0f, 460.0f}, false, false},  // the top tenth
                          {{600.0f, 440.0f}, true, false},
                          {{340.0f, 300.0f}, false, false}};  // left, but above the stick's half
    for (const Case& c : cases) {
        AwaitIdleBow();
        InputQueue::TouchBegan(1, c.at);
        Step(1);
        EXPECT_EQ(panel->isABowDraw, c.draws) << c.at.x << "," << c.at.y;
        EXPECT_EQ(panel->isTouchingJoystick, c.stick) << c.at.x << "," << c.at.y;
        InputQueue::TouchEnded(1, c.at);
        Step(2);
    }
}

TEST_F(TouchArcherTest, AShotLetGoWhileTheArrowIsFollowedWaitsForTheButton) {
    StartSkirmish();
    SteerArcher();
    const Vector2 start{700.0f, 250.0f};
    InputQueue::TouchBegan(1, start);
    Step(1);
    InputQueue::TouchMoved(1, start + Vector2{-200.0f, 0.0f});
    Step(30);
    ASSERT_FALSE(archer->hasReleased);

    // An earlier arrow still flies, and the player holds the view on it.
    engine::GameObject* flying = engine::GameObject::Create("FlyingArrow");
    flying->transform()->SetPosition({CameraX() + 6.0f, -1.0f, 0.0f});
    panel->arrow = flying;
    panel->OnPointerDown();
    Steps(1);
    EXPECT_TRUE(panel->arrowCam->activeSelf()) << "the follow button shows while an arrow flies";
    EXPECT_EQ(panel->ArrowToFollow(), flying);

    InputQueue::TouchEnded(1, start + Vector2{-200.0f, 0.0f});
    Step(3);
    EXPECT_FALSE(archer->hasReleased) << "the shot waits";
    EXPECT_TRUE(panel->isABowDraw);

    // The camera closes 6 % of the gap to the arrow per frame.
    const float camera = CameraX();
    const float gap = flying->transform()->position().x - camera;
    Ui().LateUpdate();
    EXPECT_NEAR(CameraX() - camera, 0.06f * gap, 0.01f);

    panel->OnPointerUp();
    Step(1);
    EXPECT_TRUE(archer->hasReleased) << "the button let go, the shot leaves";
    EXPECT_FALSE(panel->isABowDraw);

    // The new arrow is the one to follow now; once it is back in its pool it is forgotten.
    for (int i = 0; i < 60 && panel->arrow.Get() == flying; ++i) Steps(1);
    engine::GameObject* shot = panel->arrow.Get();
    ASSERT_NE(shot, nullptr);
    EXPECT_NE(shot, flying);
    EXPECT_TRUE(panel->arrowCam->activeSelf());
    shot->SetActive(false);
    Steps(2);
    EXPECT_EQ(panel->arrow.Get(), nullptr) << "a landed arrow is forgotten";
    EXPECT_FALSE(panel->arrowCam->activeSelf());
}

TEST_F(ArcherControlsTest, TheMouseDrawsTowardThePointerAndReleasingAlwaysShoots) {
    StartSkirmish();
    // A held button would otherwise drag the view along with the pointer.
    game->backgroundScrollRect->SetEnabled(false);
    SteerArcher();
    Steps(10);
    const Vector3 at = archer->Position();
    const Vector2 pointer = ScreenOf({at.x + 5.0f, at.y + 5.0f, at.z});
    InputQueue::MouseDown(0, pointer);
    Step(40);
    EXPECT_TRUE(archer->IsAttacking(false));
    EXPECT_FALSE(archer->hasReleased);
    EXPECT_GT(archer->drawPower, 0.5f);
    EXPECT_EQ(archer->directionFacing, 1.0f);
    // The view has followed the archer meanwhile: the pointer's place is read where it is now.
    const auto aimAt = [&](Vector2 screen) {
        const Vector3 p = WorldOf(screen);
        const Vector3 a = archer->Position();
        return std::atan2(p.y - a.y, std::fabs(p.x - a.x)) * engine::Rad2Deg;
    };
    EXPECT_NEAR(archer->targetAim, aimAt(pointer), 1.0f) << "up and ahead";
    EXPECT_GT(archer->targetAim, 20.0f);

    // Behind and below: faces home and aims down from there.
    const Vector2 behind = ScreenOf({at.x - 4.0f, at.y - 4.0f, at.z});
    InputQueue::MouseMove(behind);
    Step(1);
    EXPECT_EQ(archer->directionFacing, -1.0f);
    EXPECT_NEAR(archer->targetAim, aimAt(behind), 1.0f);
    EXPECT_LT(archer->targetAim, -20.0f);

    InputQueue::MouseUp(0, pointer);
    Step(1);
    EXPECT_TRUE(archer->hasReleased);
    Step(1);
    EXPECT_EQ(archer->targetAim, 0.0f) << "no button, no aim";
}

}  // namespace
