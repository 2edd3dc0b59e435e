// The event system: what a pointer hits, which object gets which event, and per-finger state.

#include <functional>

#include "engine/render/Camera.hpp"
#include "engine/ui/CanvasGroup.hpp"
#include "engine/ui/ScrollRect.hpp"
#include "engine/ui/Toggle.hpp"
#include "tests/engine/ui/UiTestSupport.hpp"

namespace uitest {
namespace {

// ---------------------------------------------------------------- hit-testing order

// Camera canvas "World" (full screen image "Far"); overlay "Back" (order 0) with A, B (over A),
// C, an inactive "Hidden" and "Grouped" inside a CanvasGroup; overlay "Front" (order 2) with F.
class HitTestScene : public UiTest {
public:
    // The base SetUp() has to run first, since objects are created right after it. The images
    // overlap on purpose, so each sampled point has a winner and something beneath it that a wrong
    // order would return.
    void SetUp() override {
        UiTest::SetUp();
        GameObject* camGo = GameObject::Create("Camera");
        camGo->transform()->SetPosition({0, 0, -10});
        auto* cam = camGo->AddComponent<Camera>();
        world = MakeCanvas("World");
        world->GetComponent<Canvas>()->renderMode = RenderMode::SCREEN_SPACE_CAMERA;
        world->GetComponent<Canvas>()->worldCamera = cam;
        world->GetComponent<Canvas>()->planeDistance = 5;
        MakeImage("Far", world, 0, 0, 1280, 720);
        back = MakeCanvas("Back", 0);
        MakeImage("A", back, 100, 100, 200, 200);
        MakeImage("B", back, 200, 200, 200, 200);
        MakeImage("C", back, 900, 100, 100, 100);
        MakeImage("Hidden", back, 500, 100, 100, 100)->gameObject()->SetActive(false);
        GameObject* group = MakeRect("Group", back, 0, 0, 1280, 720);
        group->AddComponent<CanvasGroup>();
        MakeImage("Grouped", group, 700, 100, 100, 100);
        front = MakeCanvas("Front", 2);
        MakeImage("F", front, 900, 100, 100, 100);
        // Lays the canvases out, so that the first raycast meets rectangles in their final places.
        Step();
    }

    // Turns a miss into "(none)", so that a case can expect nothing in the same way as it expects
    // a name.
    std::string HitName(Vector2 p) {
        RaycastResult r = EventSystem::current()->Raycast(p);
        return r.gameObject ? r.gameObject->name() : "(none)";
    }

    // Public, like the rest of the fixture, because the cases' change functions are lambdas
    // outside the class and reach these through it.
    GameObject* world = nullptr;
    GameObject* back = nullptr;
    GameObject* front = nullptr;
};

// One hit test: an optional change to the scene, then a point and the name of the object expected
// there.
struct HitCase {
    const char* name;
    std::function<void(HitTestScene&)> change;
    Vector2 point;
    const char* expected;
};
void PrintTo(const HitCase& c, std::ostream* os) { *os << c.name; }

class HitTestOrderTest : public HitTestScene, public ::testing::WithParamInterface<HitCase> {};

// There is no Step() between the change and the raycast, so a new sibling order, sorting order or
// switched off raycaster must count at once, not from the next frame.
TEST_P(HitTestOrderTest, FindsTheTopmostRaycastTarget) {
    const HitCase& c = GetParam();
    // Cases that test the scene as built pass nullptr, which makes an empty function; calling that
    // would throw.
    if (c.change) c.change(*this);
    EXPECT_EQ(HitName(c.point), c.expected);
}

GameObject* Named(const char* path) { return GameObject::Find(path); }

// A covers 100 to 300 and B 200 to 400, so (250, 250) is on both. C and F share one rectangle, so
// (950, 150) is decided by canvas order: 2 beats 0 until Back is raised to 3. Where the target is
// hidden, not blocking or on a canvas that takes no pointers, the hit must fall through to the
// next object, in the end the camera canvas's "Far".
INSTANTIATE_TEST_SUITE_P(
    Cases, HitTestOrderTest,
    ::testing::Values(
        HitCase{"EarlierSiblingAlone", nullptr, {150, 150}, "A"},
        HitCase{"LaterSiblingOnTop", nullptr, {250, 250}, "B"},
        HitCase{"ReorderedSiblings",
                [](HitTestScene&) { Named("Back/A")->transform()->SetAsLastSibling(); },
                {250, 250},
                "A"},
        HitCase{"HigherSortOrderOnTop", nullptr, {950, 150}, "F"},
        HitCase{"RaisedSortOrderWins",
                [](HitTestScene& s) { s.back->GetComponent<Canvas>()->sortingOrder = 3; },
                {950, 150},
                "C"},
        HitCase{"OverlayAboveCameraCanvas", nullptr, {150, 150}, "A"},
        HitCase{"CameraCanvasWhereNoOverlayIs", nullptr, {640, 600}, "Far"},
        HitCase{"InactiveObjectIgnored", nullptr, {550, 150}, "Far"},
        HitCase{"GroupThatBlocksIsHit", nullptr, {750, 150}, "Grouped"},
        HitCase{
            "GroupNotBlockingPassesThrough",
            [](HitTestScene&) { Named("Back/Group")->GetComponent<CanvasGroup>()->blocksRaycasts = false; },
            {750, 150},
            "Far"},
        HitCase{"DisabledRaycasterIgnoresTheCanvas",
                [](HitTestScene& s) { s.back->GetComponent<GraphicRaycaster>()->SetEnabled(false); },
                {250, 250},
                "Far"},
        HitCase{"RaycastTargetOffPassesThrough",
                [](HitTestScene&) { Named("Back/B")->GetComponent<Image>()->raycastTarget = false; },
                {250, 250},
                "A"},
        HitCase{"NothingWithoutRaycasters",
                [](HitTestScene& s) {
                    // Front keeps its raycaster, but its one image is at (900, 100), so nothing is
                    // left at the tested point.
                    s.world->GetComponent<GraphicRaycaster>()->SetEnabled(false);
                    s.back->GetComponent<GraphicRaycaster>()->SetEnabled(false);
                },
                {250, 250},
                "(none)"}),
    [](const ::testing::TestParamInfo<HitCase>& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- events

// Records the events that reach its object.
class EventLog : public Behaviour,
                 public IPointerDownHandler,
                 public IPointerUpHandler,
                 public IPointerClickHandler,
                 public IPointerEnterHandler,
                 public IPointerExitHandler {
    ENGINE_TYPE(EventLog, Behaviour)

public:
    std::string events;
    void OnPointerDown(PointerEventData& e) override { Add("down", e); }
    void OnPointerUp(PointerEventData& e) override { Add("up", e); }
    void OnPointerClick(PointerEventData& e) override { Add("click", e); }
    void OnPointerEnter(PointerEventData& e) override { Add("enter", e); }
    void OnPointerExit(PointerEventData& e) override { Add("exit", e); }

private:
    // Each entry ends in a space, so the whole sequence, with order, repeats and pointer ids, can
    // be compared as one string.
    void Add(const char* what, const PointerEventData& e) {
        events += std::string(what) + "(" + std::to_string(e.pointerId) + ") ";
    }
};

// Two buttons side by side with a click counter each, so a test sees a missing click as well as
// one that went to the wrong button. Button covers x from 100 to 300 and Other from 500 to 700,
// both y from 100 to 200. The members are public for the failure cases' lambdas further down.
class EventSystemTest : public UiTest {
public:
    void SetUp() override {
        UiTest::SetUp();
        canvas = MakeCanvas("Canvas");
        button = MakeButton("Button", canvas, 100, 100, 200, 100);
        other = MakeButton("Other", canvas, 500, 100, 200, 100);
        button->onClick.AddListener([this] { ++clicks; });
        other->onClick.AddListener([this] { ++otherClicks; });
        Step();
    }

    GameObject* canvas = nullptr;
    Button* button = nullptr;
    Button* other = nullptr;
    int clicks = 0;
    int otherClicks = 0;
};

// The press alone must change the look but not click; the click belongs to the release.
TEST_F(EventSystemTest, AMouseClickFiresOnClickOnceAndShowsThePressedState) {
    InputQueue::MouseDown(0, {150, 150});
    Step();
    EXPECT_EQ(button->currentStateName(), "Pressed");
    EXPECT_EQ(clicks, 0);
    InputQueue::MouseUp(0, {150, 150});
    Step();
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(button->currentStateName(), "Highlighted");  // the mouse still hovers it
    // Extra frames without input: a click that was repeated every frame would show up in the
    // counter.
    Step(5);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(otherClicks, 0);
    EXPECT_EQ(EventSystem::current()->currentSelectedGameObject(), button->gameObject());
}

// The press starts on one button and the release comes over the other. A click needs both on the
// same object, so neither may fire.
TEST_F(EventSystemTest, AReleaseElsewhereDoesNotClick) {
    InputQueue::MouseDown(0, {150, 150});
    Step();
    InputQueue::MouseMove({600, 150});
    Step();
    EXPECT_EQ(button->currentStateName(), "Normal");  // pressed, but the pointer left it
    InputQueue::MouseUp(0, {600, 150});
    Step();
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(otherClicks, 0);
}

// A disabled button still takes the hit. It must swallow the click and keep its disabled look.
TEST_F(EventSystemTest, ANonInteractableButtonNeitherClicksNorLetsTheClickThrough) {
    button->interactable = false;
    Step();
    EXPECT_EQ(button->currentStateName(), "Disabled");
    Click({150, 150});
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(button->currentStateName(), "Disabled");
}

// Both touches begin in the same frame and end in different ones, so state kept for just one
// pointer would mix up the two buttons.
TEST_F(EventSystemTest, EachFingerIsItsOwnPointerAndEachButtonItsOwnState) {
    InputQueue::TouchBegan(1, {150, 150});
    InputQueue::TouchBegan(2, {600, 150});
    Step();
    EXPECT_EQ(button->currentStateName(), "Pressed");
    EXPECT_EQ(other->currentStateName(), "Pressed");
    InputQueue::TouchEnded(2, {600, 150});
    Step();
    EXPECT_EQ(otherClicks, 1);
    EXPECT_EQ(other->currentStateName(), "Normal");  // a lifted finger is over nothing
    EXPECT_EQ(button->currentStateName(), "Pressed");
    InputQueue::TouchEnded(1, {150, 150});
    Step();
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(button->currentStateName(), "Normal");
}

// The mouse has the id -1 and touches use their own ids. Hits are judged per pointer, so one
// finger on the UI must not answer for another on the game world.
TEST_F(EventSystemTest, PointerOverUiIsAnsweredPerFinger) {
    EventSystem* es = EventSystem::current();
    EXPECT_FALSE(es->IsPointerOverGameObject(-1));  // the mouse has not moved
    InputQueue::TouchBegan(3, {150, 150});          // on the button
    InputQueue::TouchBegan(4, {900, 600});          // on nothing
    Step();
    EXPECT_TRUE(es->IsPointerOverGameObject(3));
    EXPECT_FALSE(es->IsPointerOverGameObject(4));
    EXPECT_FALSE(es->IsPointerOverGameObject(5));  // no such finger
    InputQueue::TouchMoved(4, {600, 150});         // slides onto the other button
    Step();
    EXPECT_TRUE(es->IsPointerOverGameObject(4));
    InputQueue::TouchEnded(3, {150, 150});
    // The frame that handles the release still answers for the finger, so game code that runs in
    // this frame can tell that the tap was on the UI. One frame later the id is forgotten.
    Step();
    EXPECT_TRUE(es->IsPointerOverGameObject(3));  // still known in the frame it ends
    Step();
    EXPECT_FALSE(es->IsPointerOverGameObject(3));
    InputQueue::MouseMove({150, 150});
    Step();
    EXPECT_TRUE(es->IsPointerOverGameObject(-1));
}

// The icon covers (850, 350) to (950, 450), so the tap at (900, 400) hits it. As it has no
// handlers, the events go up to the panel, which has no graphic of its own and gets them just
// through its child.
TEST_F(EventSystemTest, EventsBubbleToTheFirstParentThatHandlesThem) {
    GameObject* panel = MakeRect("Panel", canvas, 800, 300, 300, 300);
    auto* logger = panel->AddComponent<EventLog>();
    MakeImage("Icon", panel, 50, 50, 100, 100);  // handles nothing itself
    Step();
    InputQueue::TouchTap(7, {900, 400});
    Step(3);
    // The exit comes last, since a lifted finger is over nothing any more.
    EXPECT_EQ(logger->events, "enter(7) down(7) up(7) click(7) exit(7) ");
}

// The fixture's listener runs before the throwing one and another is added after it, so a count of
// 2 proves that both sides ran. The exception must end up as an error in the log.
TEST_F(EventSystemTest, AHandlerThatThrowsIsContainedAndOthersStillRun) {
    button->onClick.AddListener([] { throw std::runtime_error("broken listener"); });
    button->onClick.AddListener([this] { ++clicks; });
    Click({150, 150});
    EXPECT_EQ(clicks, 2);
    EXPECT_TRUE(log->Contains(LogLevel::Error, "broken listener"));
}

// Clears the selection in two ways: by code with nullptr, and by a press where there is no UI.
TEST_F(EventSystemTest, SelectingNothingClearsTheSelection) {
    Click({150, 150});
    ASSERT_EQ(EventSystem::current()->currentSelectedGameObject(), button->gameObject());
    EventSystem::current()->SetSelectedGameObject(nullptr);
    EXPECT_EQ(EventSystem::current()->currentSelectedGameObject(), nullptr);
    Click({900, 600});  // a press on nothing selects nothing too
    EXPECT_EQ(EventSystem::current()->currentSelectedGameObject(), nullptr);
}

// ---------------------------------------------------------------- presses by path

TEST_F(EventSystemTest, APressByPathClicksThroughHitTesting) {
    // The call returns before the click has happened: it reports whether the press could be made,
    // and the frames that follow deliver press and release.
    EXPECT_TRUE(EventSystem::current()->PressObjectAtPath("Canvas/Button"));
    Step(2);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(otherClicks, 0);
    // A toggle is a selectable too, and a label inside a button does not get in the way.
    auto* toggle = MakeImage("Toggle", canvas, 900, 400, 100, 100)->gameObject()->AddComponent<Toggle>();
    // The label covers (150, 125) to (250, 175), right over the button's centre (200, 150), so the
    // press hits the label first and has to be accepted as one on its parent.
    MakeImage("Label", button->gameObject(), 50, 25, 100, 50);
    Step();
    EXPECT_TRUE(EventSystem::current()->PressObjectAtPath("Canvas/Toggle"));
    Step(2);
    // The toggle was on before, so a single press leaves it off; a press delivered twice would
    // turn it on again.
    EXPECT_FALSE(toggle->isOn);
    EXPECT_TRUE(EventSystem::current()->PressObjectAtPath("Canvas/Button"));
    Step(2);
    EXPECT_EQ(clicks, 2);
    EXPECT_FALSE(log->Contains(LogLevel::Error, "UI press"));
}

// One reason why a press by path is refused: how to bring it about, the path to press and the text
// that must follow the path in the log.
struct PressFailure {
    const char* name;
    std::function<void(EventSystemTest&)> change;
    const char* path;
    const char* message;
};
void PrintTo(const PressFailure& c, std::ostream* os) { *os << c.name; }

class PressByPathFailureTest : public EventSystemTest, public ::testing::WithParamInterface<PressFailure> {};

// A refused press must return false, log its reason and send no input at all.
TEST_P(PressByPathFailureTest, IsALoggedErrorNamingThePath) {
    const PressFailure& c = GetParam();
    if (c.change) c.change(*this);
    // Lets the change take effect, such as a new cover being laid out, before the press is tried.
    Step();
    EXPECT_FALSE(EventSystem::current()->PressObjectAtPath(c.path));
    // Gives a wrongly queued press the frames it would need to arrive, so that the counters below
    // would show it.
    Step(2);
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(otherClicks, 0);
    EXPECT_TRUE(log->Contains(LogLevel::Error, std::string("UI press '") + c.path + "': " + c.message))
        << "expected: " << c.message;
}

// The messages name the most specific cause, so a script's author can tell a missing object from a
// covered or disabled one. The button's centre is (100 + 200 / 2, 100 + 100 / 2) = (200, 150), the
// point quoted in two of the texts. Cover spans 0 to 400 both ways and so hides it.
INSTANTIATE_TEST_SUITE_P(
    Cases, PressByPathFailureTest,
    ::testing::Values(
        PressFailure{"Missing", nullptr, "Canvas/Nope", "there is no such object"},
        PressFailure{"Inactive", [](EventSystemTest& t) { t.button->gameObject()->SetActive(false); },
                     "Canvas/Button", "the object is inactive"},
        PressFailure{
            "Covered",
            [](EventSystemTest& t) { UiTest::MakeImage("Cover", t.canvas, 0, 0, 400, 400, Color::black()); },
            "Canvas/Button", "it is covered by 'Canvas/Cover'"},
        PressFailure{
            "NoRaycaster",
            [](EventSystemTest& t) { t.canvas->GetComponent<GraphicRaycaster>()->SetEnabled(false); },
            "Canvas/Button", "nothing takes pointer input at its centre (200, 150)"},
        // A panel is not pressed through to the button in its middle.
        PressFailure{"APanelAroundTheButton",
                     [](EventSystemTest& t) {
                         // The panel gets the same rectangle as the button, so their centres
                         // coincide. A press sent there would click the button, yet the path names
                         // the panel, and that must be refused.
                         GameObject* panel = UiTest::MakeRect("Panel", t.canvas, 100, 100, 200, 100);
                         t.button->transform()->SetParent(panel->transform(), true);
                     },
                     "Canvas/Panel", "it is not a Button, Toggle or other selectable"},
        PressFailure{"AnImageWithoutAControl",
                     [](EventSystemTest& t) { UiTest::MakeImage("Picture", t.canvas, 0, 400, 100, 100); },
                     "Canvas/Picture", "it is not a Button, Toggle or other selectable"},
        PressFailure{"NotInteractable", [](EventSystemTest& t) { t.button->interactable = false; },
                     "Canvas/Button", "its Button is not interactable"},
        PressFailure{"InAGroupThatForbidsInteraction",
                     [](EventSystemTest& t) { t.canvas->AddComponent<CanvasGroup>()->interactable = false; },
                     "Canvas/Button", "its Button is not interactable (a CanvasGroup above it forbids it)"},
        PressFailure{"ComponentDisabled", [](EventSystemTest& t) { t.button->SetEnabled(false); },
                     "Canvas/Button", "its Button is disabled"},
        PressFailure{"ASelectableInItsMiddle",
                     [](EventSystemTest& t) {
                         // Inner covers (150, 125) to (250, 175), so the outer button's centre
                         // falls on it. Unlike the label above, it is selectable itself and would
                         // take the press.
                         auto* inner = UiTest::MakeButton("Inner", t.button->gameObject(), 50, 25, 100, 50);
                         // Counts into otherClicks, so the test fails if the refused press reaches
                         // the inner button after all.
                         inner->onClick.AddListener([&t] { ++t.otherClicks; });
                     },
                     "Canvas/Button", "a press at its centre (200, 150) would go to 'Canvas/Button/Inner'"}),
    [](const ::testing::TestParamInfo<PressFailure>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace uitest
