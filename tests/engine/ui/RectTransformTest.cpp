// Rect transforms: anchoring against the parent's rect, and the local position kept in step.

#include "engine/content/Instantiate.hpp"
#include "engine/content/internal/ObjectBuilder.hpp"
#include "engine/data/Json.hpp"
#include "tests/engine/ui/UiTestSupport.hpp"

#include <nlohmann/json.hpp>

namespace uitest {
namespace {

// A parent rect of 400 x 200 with its pivot at the centre: its rect runs [-200, 200] x [-100, 100].
struct AnchorCase {
    // Also becomes the test's name suffix, so it has to be unique among the cases and contain only
    // characters GoogleTest accepts in a name.
    const char* name;
    // Anchors are fractions of the parent's rect and the pivot is a fraction of the child's own.
    // The size is the span between the anchors plus sizeDelta, so sizeDelta is the full size when
    // both anchors coincide and a margin when they stretch. anchoredPosition is measured from the
    // anchor point to the pivot.
    Vector2 anchorMin, anchorMax, pivot, anchoredPosition, sizeDelta;
    Rect expectedRect;      // in the child's local space
    Vector2 expectedLocal;  // the child's local position in the parent
};
// GoogleTest finds this through the argument's namespace and prints the case name in failures;
// without it the struct would be shown as raw bytes.
void PrintTo(const AnchorCase& c, std::ostream* os) { *os << c.name; }

class RectAnchoringTest : public UiTest, public ::testing::WithParamInterface<AnchorCase> {};

TEST_P(RectAnchoringTest, PlacesTheRectAgainstItsParent) {
    const AnchorCase& c = GetParam();
    GameObject* parent = GameObject::CreateUI("Parent");
    RT(parent)->SetSizeDelta({400, 200});
    GameObject* child = GameObject::CreateUI("Child");
    RectTransform* rt = RT(child);
    // Passing false keeps the anchored values as they are and doesn't preserve the world position,
    // so the case's numbers are applied to an unadjusted child.
    rt->SetParent(parent->transform(), false);
    rt->SetAnchors(c.anchorMin, c.anchorMax);
    rt->SetPivot(c.pivot);
    rt->SetSizeDelta(c.sizeDelta);
    rt->SetAnchoredPosition(c.anchoredPosition);

    // The rect is relative to the child's pivot and so doesn't depend on anchoredPosition; the
    // local position checked next is where that offset shows.
    EXPECT_EQ(rt->rect(), c.expectedRect);
    EXPECT_FLOAT_EQ(rt->localPosition().x, c.expectedLocal.x);
    EXPECT_FLOAT_EQ(rt->localPosition().y, c.expectedLocal.y);
}

// Worked through for TopBarStretchedAcross: the width is 400 - 20 = 380 and the height 0 + 40 =
// 40. The pivot (0.5, 1) puts the rect's minimum at (-190, -40), and the parent's top edge at y =
// 100 less 10 gives a local position of (0, 90). For OffCentrePivot the minimum is -0.25 * 80 =
// -20 and -0.75 * 40 = -30.
INSTANTIATE_TEST_SUITE_P(
    Cases, RectAnchoringTest,
    ::testing::Values(
        AnchorCase{"Centred",
                   {0.5f, 0.5f},
                   {0.5f, 0.5f},
                   {0.5f, 0.5f},
                   {0, 0},
                   {100, 50},
                   {-50, -25, 100, 50},
                   {0, 0}},
        AnchorCase{
            "BottomLeftCorner", {0, 0}, {0, 0}, {0, 0}, {10, 20}, {100, 50}, {0, 0, 100, 50}, {-190, -80}},
        AnchorCase{"TopRightCornerInset",
                   {1, 1},
                   {1, 1},
                   {1, 1},
                   {-10, -5},
                   {60, 30},
                   {-60, -30, 60, 30},
                   {190, 95}},
        AnchorCase{
            "FullStretch", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}, {-200, -100, 400, 200}, {0, 0}},
        AnchorCase{"StretchWithMargins",
                   {0, 0},
                   {1, 1},
                   {0.5f, 0.5f},
                   {5, 0},
                   {-30, -20},
                   {-185, -90, 370, 180},
                   {5, 0}},
        AnchorCase{"TopBarStretchedAcross",
                   {0, 1},
                   {1, 1},
                   {0.5f, 1},
                   {0, -10},
                   {-20, 40},
                   {-190, -40, 380, 40},
                   {0, 90}},
        AnchorCase{
            "LeftColumn", {0, 0}, {0, 1}, {0, 0.5f}, {8, 0}, {120, -16}, {0, -92, 120, 184}, {-192, 0}},
        AnchorCase{"OffCentrePivot",
                   {0.5f, 0.5f},
                   {0.5f, 0.5f},
                   {0.25f, 0.75f},
                   {0, 0},
                   {80, 40},
                   {-20, -30, 80, 40},
                   {0, 0}}),
    [](const ::testing::TestParamInfo<AnchorCase>& info) { return std::string(info.param.name); });

class RectTransformTest : public UiTest {};

TEST_F(RectTransformTest, StretchedChildrenFollowAParentResizeAndCornerChildrenMoveWithTheirCorner) {
    GameObject* parent = GameObject::CreateUI("Parent");
    RT(parent)->SetSizeDelta({400, 200});
    GameObject* stretched = GameObject::CreateUI("Stretched");
    RectTransform* s = RT(stretched);
    s->SetParent(parent->transform(), false);
    s->SetAnchors({0, 0}, {1, 1});
    s->SetSizeDelta({-20, -20});
    GameObject* corner = GameObject::CreateUI("Corner");
    RectTransform* c = RT(corner);
    c->SetParent(stretched->transform(), false);
    c->SetAnchors({1, 0}, {1, 0});
    c->SetPivot({1, 0});
    c->SetSizeDelta({30, 30});

    // Resized only after the whole chain is set up, and with no Step afterwards, so the new size
    // has to reach both the child and the grandchild by the time they are read. The stretched rect
    // becomes 600 - 20 by 300 - 20.
    RT(parent)->SetSizeDelta({600, 300});

    EXPECT_EQ(s->rect().size(), Vector2(580, 280));
    // The corner child stays in the bottom-right corner of the grown rect.
    Vector3 corners[4];
    c->GetWorldCorners(corners);
    // The stretched rect is centred, so its bottom-right corner is at (580 / 2, -280 / 2) = (290,
    // -140). The child's pivot is that same corner, and its 30 x 30 size puts the top-left at
    // (260, -110).
    EXPECT_FLOAT_EQ(corners[3].x, 290.0f);
    EXPECT_FLOAT_EQ(corners[3].y, -140.0f);
    EXPECT_FLOAT_EQ(corners[1].x, 260.0f);
    EXPECT_FLOAT_EQ(corners[1].y, -110.0f);
}

TEST_F(RectTransformTest, OffsetsAndSizeWithCurrentAnchors) {
    GameObject* parent = GameObject::CreateUI("Parent");
    RT(parent)->SetSizeDelta({400, 200});
    RectTransform* rt = RT(GameObject::CreateUI("Child"));
    rt->SetParent(parent->transform(), false);
    rt->SetAnchors({0, 0}, {1, 1});
    rt->SetOffsetMin({10, 20});
    // Offsets are the distances of the rect's corners from their anchors, so sizeDelta becomes max
    // minus min: (-30 - 10, -40 - 20) = (-40, -60), which leaves 360 x 140 of the parent's 400 x
    // 200. Setting the upper offset must not disturb the lower one.
    rt->SetOffsetMax({-30, -40});
    EXPECT_EQ(rt->rect().size(), Vector2(360, 140));
    EXPECT_EQ(rt->offsetMin(), Vector2(10, 20));
    EXPECT_EQ(rt->offsetMax(), Vector2(-30, -40));
    // The rect's bottom-left corner sits 10 right and 20 up from the parent's.
    Vector3 corners[4];
    rt->GetWorldCorners(corners);
    EXPECT_FLOAT_EQ(corners[0].x, -190.0f);
    EXPECT_FLOAT_EQ(corners[0].y, -80.0f);

    // Reaches the requested width without touching the anchors: they still span 400, so
    // sizeDelta.x has to become 100 - 400 = -300.
    rt->SetSizeWithCurrentAnchors(RectAxis::HORIZONTAL, 100);
    EXPECT_FLOAT_EQ(rt->rect().width, 100.0f);
    EXPECT_FLOAT_EQ(rt->sizeDelta().x, -300.0f);
}

TEST_F(RectTransformTest, WorldCornersIncludeScaleAndRotation) {
    GameObject* go = GameObject::CreateUI("Box");
    RectTransform* rt = RT(go);
    rt->SetSizeDelta({100, 50});
    rt->SetAnchoredPosition({300, 200});
    rt->SetLocalScale({2, 2, 1});
    Vector3 corners[4];
    // With no parent, the anchored position is the world position. The scaled half size is 100 x
    // 50, so the corners run from 200 to 400 and from 150 to 250 around (300, 200).
    rt->GetWorldCorners(corners);
    EXPECT_EQ(corners[0], Vector3(200, 150, 0));  // bottom-left
    EXPECT_EQ(corners[1], Vector3(200, 250, 0));  // top-left
    EXPECT_EQ(corners[2], Vector3(400, 250, 0));  // top-right
    EXPECT_EQ(corners[3], Vector3(400, 150, 0));  // bottom-right

    // Scale goes back to 1 so the next check measures rotation alone. A positive angle turns
    // counter-clockwise: the bottom-left offset (-50, -25) becomes (25, -50), which lands at (325,
    // 150). The tolerance absorbs rounding in the trigonometry.
    rt->SetLocalScale({1, 1, 1});
    rt->SetLocalRotation(90.0f);
    rt->GetWorldCorners(corners);
    EXPECT_NEAR(corners[0].x, 325.0f, 1e-3f);
    EXPECT_NEAR(corners[0].y, 150.0f, 1e-3f);
}

TEST_F(RectTransformTest, MovingThroughTransformUpdatesTheAnchoredPosition) {
    GameObject* parent = GameObject::CreateUI("Parent");
    RT(parent)->SetSizeDelta({400, 200});
    RectTransform* rt = RT(GameObject::CreateUI("Child"));
    rt->SetParent(parent->transform(), false);
    rt->SetAnchors({0, 0}, {0, 0});
    rt->SetPivot({0, 0});

    // The anchor is the parent's bottom-left corner at (-200, -100), so this world position must
    // be turned back into an anchored offset of (50, 50). Were only the local position changed,
    // the resize below would place the child from a stale offset.
    rt->SetPosition({-150, -50, 0});
    EXPECT_EQ(rt->anchoredPosition(), Vector2(50, 50));
    // A later resize of the parent keeps the child at its anchored offset from the corner.
    RT(parent)->SetSizeDelta({600, 200});
    // The parent's left edge moves to -300, and 50 to the right of it is -250.
    EXPECT_FLOAT_EQ(rt->position().x, -250.0f);
}

TEST_F(RectTransformTest, ReparentingKeepsTheWorldPositionOrTheAnchoredPosition) {
    GameObject* a = GameObject::CreateUI("A");
    RT(a)->SetSizeDelta({200, 200});
    GameObject* b = GameObject::CreateUI("B");
    RT(b)->SetSizeDelta({100, 100});
    RT(b)->SetAnchoredPosition({500, 0});
    RectTransform* child = RT(GameObject::CreateUI("Child"));
    child->SetParent(a->transform(), false);
    child->SetAnchoredPosition({10, 0});

    // Passing true keeps the world position, so the anchored offset is recomputed against b's
    // centre at x = 500: 10 - 500 = -490.
    child->SetParent(b->transform(), true);
    EXPECT_FLOAT_EQ(child->position().x, 10.0f);
    EXPECT_FLOAT_EQ(child->anchoredPosition().x, -490.0f);

    // Passing false does the opposite: the offset of -490 is kept and now counts from a's centre
    // at x = 0, so the child jumps in the world.
    child->SetParent(a->transform(), false);
    EXPECT_FLOAT_EQ(child->anchoredPosition().x, -490.0f);
    EXPECT_FLOAT_EQ(child->position().x, -490.0f);
}

TEST_F(RectTransformTest, ContentAndCopiesPlaceTheirRectsFromTheAnchoredValues) {
    GameObject* canvas = MakeCanvas("Canvas");
    Step();
    // A template whose child is stretched with margins; the authored localPosition is ignored.
    auto doc = json::Parse(R"({"name": "Card", "transform": {"type": "RectTransform", "sizeDelta": [300, 100],
        "anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0], "anchoredPosition": [40, 60]},
        "children": [{"name": "Inner", "transform": {"type": "RectTransform", "anchorMin": [0, 0],
            "anchorMax": [1, 1], "sizeDelta": [-20, -20], "localPosition": [999, 999, 3]}}]})");
    ASSERT_TRUE(doc);
    GameObject* proto = content::BuildPrototype(*doc, "test/Card");
    ASSERT_TRUE(proto);
    GameObject* card = Instantiate(proto, canvas->transform());
    RectTransform* inner = RT(card->transform()->Find("Inner")->gameObject());
    EXPECT_EQ(inner->rect().size(), Vector2(280, 80));
    Vector3 corners[4];
    inner->GetWorldCorners(corners);
    // The card's corner is at (40, 60), and a sizeDelta of -20 around a central pivot leaves a
    // margin of 10 on each side, giving (50, 70). The z of 3 does come from the authored
    // localPosition: anchoring replaces x and y only.
    EXPECT_EQ(corners[0], Vector3(50, 70, 3));
    EXPECT_EQ(RT(card)->anchoredPosition(), Vector2(40, 60));
}

TEST_F(RectTransformTest, FieldsWrittenThroughReflectionTakeEffectBeforeTheNextDraw) {
    GameObject* canvas = MakeCanvas("Canvas");
    GameObject* box = MakeRect("Box", canvas, 0, 0, 50, 50);
    GameObject* inner = GameObject::CreateUI("Inner");
    RT(inner)->SetParent(box->transform(), false);
    RT(inner)->SetAnchors({0, 0}, {1, 1});
    RT(inner)->SetSizeDelta({0, 0});
    // Lets a frame pass with the original 50 x 50 values, so the writes below have to be noticed
    // as a change and can't be picked up by the first layout.
    Step();
    // As an animation clip keys a rect: straight into the reflected fields.
    const TypeInfo& type = RT(box)->GetType();
    *static_cast<Vector2*>(type.FindField("anchoredPosition")->Address(RT(box))) = {300, 200};
    *static_cast<Vector2*>(type.FindField("sizeDelta")->Address(RT(box))) = {80, 40};
    // Writing through the field addresses bypasses the setters, so the frame has to detect the new
    // values itself.
    Step();
    Vector3 corners[4];
    RT(inner)->GetWorldCorners(corners);
    // Read from the stretched child, whose rect equals the box's, so the check also covers passing
    // the change down. The far corner is (300 + 80, 200 + 40) = (380, 240).
    EXPECT_EQ(corners[0], Vector3(300, 200, 0));
    EXPECT_EQ(corners[2], Vector3(380, 240, 0));
}

TEST_F(RectTransformTest, NonFiniteValuesDoNotPoisonTheHierarchy) {
    GameObject* parent = GameObject::CreateUI("Parent");
    // Only the width is NaN. The child stretches across the parent, so its own width and position
    // are derived from that value and would become NaN too if it were let through.
    RT(parent)->SetSizeDelta({std::nanf(""), 100});
    RectTransform* child = RT(GameObject::CreateUI("Child"));
    child->SetParent(parent->transform(), false);
    child->SetAnchors({0, 0}, {1, 1});
    // Asks only for finite results and doesn't fix which value replaces the NaN.
    EXPECT_TRUE(std::isfinite(child->rect().width));
    EXPECT_TRUE(std::isfinite(child->localPosition().x));
}

}  // namespace
}  // namespace uitest
