// Scroll views: dragging (also from the buttons inside), inertia, bounds and normalised position.

#include "engine/ui/ContentSizeFitter.hpp"
#include "engine/ui/HorizontalOrVerticalLayoutGroup.hpp"
#include "engine/ui/LayoutElement.hpp"
#include "engine/ui/Mask.hpp"
#include "engine/ui/ScrollRect.hpp"
#include "tests/engine/ui/UiTestSupport.hpp"

namespace uitest {
namespace {

// A 300 x 400 viewport at (100, 100) on screen holding a list of 10 buttons, 100 tall, 10 apart
// (content 1090 tall), scrolled to the top.
class ScrollRectTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        GameObject* canvas = MakeCanvas("Canvas");
        GameObject* view =
            MakeImage("View", canvas, 100, 100, 300, 400, Color{0.1f, 0.1f, 0.1f, 1})->gameObject();
        view->AddComponent<Mask>();
        scroll = view->AddComponent<ScrollRect>();
        GameObject* contentGo = GameObject::CreateUI("Content");
        content = RT(contentGo);
        content->SetParent(view->transform(), false);
        content->SetAnchors({0, 1}, {1, 1});
        content->SetPivot({0.5f, 1});
        content->SetSizeDelta({0, 0});
        auto* layout = contentGo->AddComponent<VerticalLayoutGroup>();
        layout->spacing = 10;
        layout->childForceExpandHeight = false;
        contentGo->AddComponent<ContentSizeFitter>()->verticalFit = FitMode::PREFERRED_SIZE;
        for (int i = 0; i < 10; ++i) {
            Button* b = MakeButton("Item" + std::to_string(i), contentGo, 0, 0, 10, 10);
            b->gameObject()->AddComponent<LayoutElement>()->preferredHeight = 100;
            b->onClick.AddListener([this, i] { clicked.push_back(i); });
            items.push_back(b);
        }
        scroll->content = content;
        scroll->horizontal = false;
        Step();
    }

    float ContentY() const { return content->anchoredPosition().y; }

    // A finger swiping from `from` by `delta` over `frames` frames, then lifted.
    void Swipe(int finger, Vector2 from, Vector2 delta, int frames) {
        InputQueue::TouchBegan(finger, from);
        Step();
        for (int i = 1; i <= frames; ++i) {
            InputQueue::TouchMoved(finger,
                                   from + delta * (static_cast<float>(i) / static_cast<float>(frames)));
            Step();
        }
        InputQueue::TouchEnded(finger, from + delta);
        Step();
    }

    ScrollRect* scroll = nullptr;
    RectTransform* content = nullptr;
    std::vector<Button*> items;
    std::vector<int> clicked;
};

TEST_F(ScrollRectTest, TheContentIsSizedByItsLayout) {
    EXPECT_FLOAT_EQ(content->rect().height, 1090.0f);
    EXPECT_FLOAT_EQ(ContentY(), 0.0f);
    EXPECT_NEAR(scroll->verticalNormalizedPosition(), 1.0f, 1e-4f);  // top in view
}

TEST_F(ScrollRectTest, ATapOnAButtonInsideClicksIt) {
    Tap(1, {250, 450});  // item 0: the top 100 of the viewport
    EXPECT_EQ(clicked, std::vector<int>{0});
    EXPECT_FLOAT_EQ(ContentY(), 0.0f);
}

TEST_F(ScrollRectTest, AMoveWithinTheThresholdStillClicks) {
    Swipe(1, {250, 450}, {0, 6}, 3);
    EXPECT_EQ(clicked, std::vector<int>{0});
}

TEST_F(ScrollRectTest, ADragStartedOnAButtonScrollsAndCancelsTheClick) {
    scroll->inertia = false;
    InputQueue::TouchBegan(1, {250, 250});  // item 2
    Step();
    EXPECT_EQ(items[2]->currentStateName(), "Pressed");
    InputQueue::TouchMoved(1, {250, 280});
    Step();
    EXPECT_EQ(items[2]->currentStateName(), "Normal");  // handed over to the scroll view
    EXPECT_TRUE(scroll->isDragging());
    InputQueue::TouchMoved(1, {250, 400});
    Step();
    // The content follows the finger from where the drag began (30 px up), not from the press.
    EXPECT_NEAR(ContentY(), 120.0f, 0.01f);
    InputQueue::TouchEnded(1, {250, 400});
    Step();
    EXPECT_TRUE(clicked.empty());
    EXPECT_FALSE(scroll->isDragging());
    EXPECT_NEAR(ContentY(), 120.0f, 0.01f);
}

// Hears the pointer-up that the scroll view's object receives.
class UpListener : public Behaviour, public IPointerUpHandler {
    ENGINE_TYPE(UpListener, Behaviour)

public:
    int ups = 0;
    void OnPointerUp(PointerEventData&) override { ++ups; }
};

TEST_F(ScrollRectTest, TheScrollViewReceivesThePointerUpOfADragThatBeganOnAButton) {
    auto* listener = scroll->gameObject()->AddComponent<UpListener>();
    Swipe(1, {250, 250}, {0, 100}, 5);
    EXPECT_EQ(listener->ups, 1);
    EXPECT_TRUE(clicked.empty());
}

TEST_F(ScrollRectTest, InertiaGlidesOnDeceleratingAndStopsAtTheClampedEdge) {
    scroll->movementType = MovementType::CLAMPED;
    Swipe(1, {250, 150}, {0, 300}, 5);  // a quick flick upwards: 60 px a frame
    const float released = ContentY();
    float speed = scroll->velocity().y;
    ASSERT_GT(speed, 1000.0f);
    float last = released;
    float lastStep = 1e9f;
    for (int frame = 0; frame < 30 && scroll->velocity().y > 0; ++frame) {
        Step();
        const float stepped = ContentY() - last;
        EXPECT_GT(stepped, 0.0f) << "frame " << frame;
        EXPECT_LE(stepped, lastStep + 1e-3f) << "frame " << frame;  // each step shorter than the last
        lastStep = stepped;
        last = ContentY();
    }
    EXPECT_GT(ContentY(), released);
    // Long enough to reach the end: the content stops with its bottom on the view's bottom.
    StepSeconds(5);
    EXPECT_NEAR(ContentY(), 1090.0f - 400.0f, 0.01f);
    EXPECT_FLOAT_EQ(scroll->velocity().y, 0.0f);
    EXPECT_NEAR(scroll->verticalNormalizedPosition(), 0.0f, 1e-4f);
}

TEST_F(ScrollRectTest, WithoutInertiaTheContentStopsWhereItWasReleased) {
    scroll->inertia = false;
    Swipe(1, {250, 150}, {0, 300}, 5);
    const float released = ContentY();
    Step(10);
    EXPECT_FLOAT_EQ(ContentY(), released);
}

TEST_F(ScrollRectTest, ElasticContentPulledPastTheEdgeSpringsBack) {
    scroll->movementType = MovementType::ELASTIC;
    scroll->inertia = false;
    InputQueue::TouchBegan(1, {250, 450});
    Step();
    for (int y = 430; y >= 250; y -= 20) {  // pull the top down, past the edge
        InputQueue::TouchMoved(1, {250, static_cast<float>(y)});
        Step();
    }
    const float stretched = ContentY();
    EXPECT_LT(stretched, 0.0f);
    EXPECT_GT(stretched, -200.0f);  // resisted: less than the finger moved
    InputQueue::TouchEnded(1, {250, 250});
    StepSeconds(2);
    EXPECT_NEAR(ContentY(), 0.0f, 1.0f);
}

TEST_F(ScrollRectTest, NormalizedPositionMovesTheContentAndReportsChanges) {
    std::vector<Vector2> reported;
    scroll->onValueChanged.AddListener([&](const Vector2& v) { reported.push_back(v); });
    scroll->SetVerticalNormalizedPosition(0.0f);
    EXPECT_NEAR(ContentY(), 690.0f, 0.01f);
    scroll->SetVerticalNormalizedPosition(0.5f);
    EXPECT_NEAR(ContentY(), 345.0f, 0.01f);
    EXPECT_NEAR(scroll->verticalNormalizedPosition(), 0.5f, 1e-4f);
    Step();
    ASSERT_FALSE(reported.empty());
    EXPECT_NEAR(reported.back().y, 0.5f, 1e-4f);
}

TEST_F(ScrollRectTest, AButtonScrolledOutOfTheViewportCannotBeHit) {
    scroll->SetVerticalNormalizedPosition(0.0f);  // the bottom of the list in view
    Step();
    // Item 0 is far above the viewport, clipped away: the point above the view hits nothing of it.
    RaycastResult r = EventSystem::current()->Raycast({250, 550});
    EXPECT_FALSE(r.gameObject && r.gameObject->transform()->IsChildOf(content));
}

}  // namespace
}  // namespace uitest
