// Layout groups, layout elements, the content size fitter and when layouts rebuild.

#include <functional>
#include <limits>

#include "engine/ui/ContentSizeFitter.hpp"
#include "engine/ui/GridLayoutGroup.hpp"
#include "engine/ui/HorizontalOrVerticalLayoutGroup.hpp"
#include "engine/ui/LayoutElement.hpp"
#include "engine/ui/LayoutRebuilder.hpp"
#include "engine/ui/LayoutUtility.hpp"
#include "engine/ui/Text.hpp"
#include "tests/engine/ui/UiTestSupport.hpp"

namespace uitest {
namespace {

// Where a child sits in its group: from the group's left and top edges.
struct Placed {
    // top grows downwards while world y grows upwards: a child whose upper edge is 5 below the
    // group's has top 5.
    float left, top, width, height;
};

// One layout to build and check. build fills the group before the first step; expected has an
// entry for each child in order, hidden and ignored ones too, since the counts are compared.
struct LayoutCase {
    const char* name;
    Vector2 groupSize;
    std::function<void(GameObject* group)> build;
    std::vector<Placed> expected;
    // The content errors logged (each once); none for a layout without bad values.
    std::vector<const char*> errors = {};
};
void PrintTo(const LayoutCase& c, std::ostream* os) { *os << c.name; }

// A group rect at the bottom-left of the canvas, of the case's size.
class LayoutGroupTest : public UiTest, public ::testing::WithParamInterface<LayoutCase> {};

GameObject* Child(GameObject* group, float w, float h) {
    return UiTest::MakeRect("Child", group, 0, 0, w, h);
}

// The cases pass -1 for a value the element leaves unset. The child starts at 10 x 10, so other
// sizes in the expectations come from the group, while a child the group leaves out keeps its 10 x
// 10.
LayoutElement* Element(GameObject* group, float minW, float prefW, float flexW, float minH, float prefH,
                       float flexH) {
    auto* e = Child(group, 10, 10)->AddComponent<LayoutElement>();
    e->minWidth = minW;
    e->preferredWidth = prefW;
    e->flexibleWidth = flexW;
    e->minHeight = minH;
    e->preferredHeight = prefH;
    e->flexibleHeight = flexH;
    return e;
}

// T is one of the two line groups, row or column. All five fields are set here so that no case
// leans on a default for them.
template <class T>
T* Group(GameObject* go, bool forceW, bool forceH, bool controlW, bool controlH, float spacing) {
    auto* g = go->AddComponent<T>();
    g->childForceExpandWidth = forceW;
    g->childForceExpandHeight = forceH;
    g->childControlWidth = controlW;
    g->childControlHeight = controlH;
    g->spacing = spacing;
    return g;
}

TEST_P(LayoutGroupTest, PlacesTheChildren) {
    const LayoutCase& c = GetParam();
    GameObject* canvas = MakeCanvas("Canvas");
    GameObject* group = MakeRect("Group", canvas, 0, 0, c.groupSize.x, c.groupSize.y);
    c.build(group);
    Step();
    const auto& kids = group->transform()->Children();
    ASSERT_EQ(kids.size(), c.expected.size());
    // Corners are 0 bottom left, 1 top left, 2 top right. Measuring between world corners keeps
    // the result independent of the anchors and pivot a child ends up with.
    Vector3 g[4];
    RT(group)->GetWorldCorners(g);
    for (std::size_t i = 0; i < kids.size(); ++i) {
        Vector3 k[4];
        RT(kids[i]->gameObject())->GetWorldCorners(k);
        const Placed& e = c.expected[i];
        EXPECT_NEAR(k[0].x - g[0].x, e.left, 0.01f) << "child " << i;
        EXPECT_NEAR(g[1].y - k[1].y, e.top, 0.01f) << "child " << i;
        EXPECT_NEAR(k[2].x - k[0].x, e.width, 0.01f) << "child " << i;
        EXPECT_NEAR(k[1].y - k[0].y, e.height, 0.01f) << "child " << i;
    }
    if (c.errors.empty()) {
        EXPECT_FALSE(log->Contains(LogLevel::Error, "")) << "no content errors";
    }
    Step(2);  // laid out again: still logged once
    // An entry may be only part of a message, yet it must turn up exactly once over all the steps.
    for (const char* e : c.errors) EXPECT_EQ(log->Count(e), 1) << e;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LayoutGroupTest,
    ::testing::Values(
        LayoutCase{"RowWithPaddingAndSpacing", {400, 200},
                   [](GameObject* g) {
                       auto* h = Group<HorizontalLayoutGroup>(g, false, false, true, true, 4);
                       // Padding is left, right, top, bottom. The second child starts at 10 + 50 +
                       // 4 = 64 and the third at 64 + 60 + 4 = 128.
                       h->padding = {10, 0, 5, 0};
                       Element(g, -1, 50, -1, -1, 30, -1);
                       Element(g, -1, 60, -1, -1, 30, -1);
                       Element(g, -1, 70, -1, -1, 30, -1);
                   },
                   {{10, 5, 50, 30}, {64, 5, 60, 30}, {128, 5, 70, 30}}},
        LayoutCase{"RowForceExpandSharesTheSurplus", {400, 200},
                   [](GameObject* g) {
                       // Forced expansion shares the surplus equally, whatever the preferred
                       // widths. The 198 in use are 10 of padding, 180 of children and 8 of
                       // spacing, and the last child ends at the right edge, 400.
                       auto* h = Group<HorizontalLayoutGroup>(g, true, false, true, true, 4);
                       h->padding = {10, 0, 0, 0};
                       Element(g, -1, 50, -1, -1, 30, -1);
                       Element(g, -1, 60, -1, -1, 30, -1);
                       Element(g, -1, 70, -1, -1, 30, -1);
                   },
                   // (400 - 198) / 3 = 67.33 more each
                   {{10, 0, 117.333f, 30}, {131.333f, 0, 127.333f, 30}, {262.667f, 0, 137.333f, 30}}},
        LayoutCase{"RowCentred", {400, 200},
                   [](GameObject* g) {
                       auto* h = Group<HorizontalLayoutGroup>(g, false, false, true, true, 4);
                       // The children and gaps take 188, so the row starts at (400 - 188) / 2 =
                       // 106, and each child is centred in the height at (200 - 30) / 2 = 85.
                       h->childAlignment = TextAnchor::MIDDLE_CENTER;
                       Element(g, -1, 50, -1, -1, 30, -1);
                       Element(g, -1, 60, -1, -1, 30, -1);
                       Element(g, -1, 70, -1, -1, 30, -1);
                   },
                   {{106, 85, 50, 30}, {160, 85, 60, 30}, {224, 85, 70, 30}}},
        LayoutCase{"RowLowerRight", {400, 200},
                   [](GameObject* g) {
                       auto* h = Group<HorizontalLayoutGroup>(g, false, false, true, true, 4);
                       h->childAlignment = TextAnchor::LOWER_RIGHT;
                       Element(g, -1, 50, -1, -1, 30, -1);
                       Element(g, -1, 60, -1, -1, 30, -1);
                       Element(g, -1, 70, -1, -1, 30, -1);
                   },
                   {{212, 170, 50, 30}, {266, 170, 60, 30}, {330, 170, 70, 30}}},
        LayoutCase{"RowForceExpandHeightFillsTheRow", {400, 200},
                   [](GameObject* g) {
                       // Height is forced and width is not: the child fills 200 - 10 - 10 = 180
                       // between the paddings but keeps its 50 across.
                       auto* h = Group<HorizontalLayoutGroup>(g, false, true, true, true, 0);
                       h->padding = {0, 0, 10, 10};
                       Element(g, -1, 50, -1, -1, 30, -1);
                   },
                   {{0, 10, 50, 180}}},
        LayoutCase{"RowSqueezedBetweenMinimumAndPreferred", {100, 50},
                   [](GameObject* g) {
                       Group<HorizontalLayoutGroup>(g, false, false, true, true, 0);
                       // Each child first gets its minimum, 60 in all. The 40 left cover 40 / 90
                       // of the way to the preferred sizes, so each grows by 13.333.
                       for (int i = 0; i < 3; ++i) Element(g, 20, 50, -1, -1, 30, -1);
                   },
                   // 20 + 30 * (100 - 60) / (150 - 60)
                   {{0, 0, 33.333f, 30}, {33.333f, 0, 33.333f, 30}, {66.667f, 0, 33.333f, 30}}},
        LayoutCase{"ColumnKeepingChildSizesCentred", {400, 200},
                   [](GameObject* g) {
                       // Nothing is controlled or expanded, so the group only positions. Each
                       // child is centred by its own width, (400 - 80) / 2 = 160 for the first,
                       // and the tops are 0, 20 + 10 = 30 and 30 + 30 + 10 = 70.
                       auto* v = Group<VerticalLayoutGroup>(g, false, false, false, false, 10);
                       v->childAlignment = TextAnchor::UPPER_CENTER;
                       Child(g, 80, 20);
                       Child(g, 100, 30);
                       Child(g, 60, 40);
                   },
                   {{160, 0, 80, 20}, {150, 30, 100, 30}, {170, 70, 60, 40}}},
        LayoutCase{"ColumnByFlexibleHeights", {400, 200},
                   [](GameObject* g) {
                       // The preferred heights use 60 of 200, and the 140 left are shared by
                       // weight: 46.667 for weight 1 and 93.333 for weight 2. The last has no
                       // weight and stays at 20. Widths are forced to the full 400.
                       Group<VerticalLayoutGroup>(g, true, false, true, true, 0);
                       Element(g, -1, -1, -1, -1, 20, 1);
                       Element(g, -1, -1, -1, -1, 20, 2);
                       Element(g, -1, -1, -1, -1, 20, -1);
                   },
                   {{0, 0, 400, 66.667f}, {0, 66.667f, 400, 113.333f}, {0, 180, 400, 20}}},
        LayoutCase{"ColumnSkipsIgnoredAndInactiveChildren", {400, 200},
                   [](GameObject* g) {
                       // Hidden and ignored children keep their place and take no spacing, so the
                       // last item follows the first at 20 + 5 = 25. The hidden one still lies at
                       // the group's bottom left, its top at 200 - 10 = 190; the ignored one has
                       // its top at 200 - 150 - 10 = 40.
                       Group<VerticalLayoutGroup>(g, true, false, true, true, 5);
                       Element(g, -1, -1, -1, -1, 20, -1);
                       Element(g, -1, -1, -1, -1, 20, -1)->gameObject()->SetActive(false);
                       LayoutElement* ignored = Element(g, -1, -1, -1, -1, 20, -1);
                       ignored->ignoreLayout = true;
                       UiTest::RT(ignored)->SetAnchoredPosition({300, 150});  // stays where it was put
                       Element(g, -1, -1, -1, -1, 20, -1);
                   },
                   {{0, 0, 400, 20}, {0, 190, 10, 10}, {300, 40, 10, 10}, {0, 25, 400, 20}}},
        LayoutCase{"GridWithFixedColumns", {400, 200},
                   [](GameObject* g) {
                       auto* grid = g->AddComponent<GridLayoutGroup>();
                       // The cell replaces each child's 10 x 10. Steps are 50 + 10 = 60 across and
                       // 40 + 5 = 45 down, and with two columns the fifth child opens a third row
                       // at 90.
                       grid->cellSize = {50, 40};
                       grid->spacing = {10, 5};
                       grid->constraint = GridConstraint::FIXED_COLUMN_COUNT;
                       grid->constraintCount = 2;
                       for (int i = 0; i < 5; ++i) Child(g, 10, 10);
                   },
                   {{0, 0, 50, 40}, {60, 0, 50, 40}, {0, 45, 50, 40}, {60, 45, 50, 40}, {0, 90, 50, 40}}},
        LayoutCase{"GridFlexibleFillsTheWidthFirst", {400, 200},
                   [](GameObject* g) {
                       auto* grid = g->AddComponent<GridLayoutGroup>();
                       grid->cellSize = {50, 40};
                       grid->spacing = {10, 5};
                       // Without a constraint the width decides: six cells with gaps take 6 * 50 +
                       // 5 * 10 = 350 of 400, so three children share one row.
                       for (int i = 0; i < 3; ++i) Child(g, 10, 10);
                   },
                   {{0, 0, 50, 40}, {60, 0, 50, 40}, {120, 0, 50, 40}}},
        LayoutCase{"GridFromTheUpperRightCorner", {400, 200},
                   [](GameObject* g) {
                       auto* grid = g->AddComponent<GridLayoutGroup>();
                       grid->cellSize = {50, 40};
                       grid->constraint = GridConstraint::FIXED_COLUMN_COUNT;
                       grid->constraintCount = 2;
                       // The corner only reverses the order within the block; the two columns, 100
                       // wide, still sit at the group's left. The first child is therefore at 50,
                       // the second at 0 and the third at 50 in the next row.
                       grid->startCorner = GridCorner::UPPER_RIGHT;
                       for (int i = 0; i < 3; ++i) Child(g, 10, 10);
                   },
                   {{50, 0, 50, 40}, {0, 0, 50, 40}, {50, 40, 50, 40}}},
        LayoutCase{"GridCentredWithPadding", {400, 200},
                   [](GameObject* g) {
                       auto* grid = g->AddComponent<GridLayoutGroup>();
                       grid->cellSize = {50, 40};
                       grid->spacing = {10, 5};
                       // Left padding shifts the centring: 20 + (380 - 110) / 2 = 155 across and
                       // (200 - 85) / 2 = 57.5 down. The second column and row follow 60 and 45
                       // further.
                       grid->padding = {20, 0, 0, 0};
                       grid->childAlignment = TextAnchor::MIDDLE_CENTER;
                       grid->constraint = GridConstraint::FIXED_COLUMN_COUNT;
                       grid->constraintCount = 2;
                       for (int i = 0; i < 4; ++i) Child(g, 10, 10);
                   },
                   // block 110 x 85 centred in the padded 380 x 200
                   {{155, 57.5f, 50, 40},
                    {215, 57.5f, 50, 40},
                    {155, 102.5f, 50, 40},
                    {215, 102.5f, 50, 40}}}),
    [](const ::testing::TestParamInfo<LayoutCase>& info) { return std::string(info.param.name); });

constexpr int INT_LIMIT = std::numeric_limits<int>::max();

GridLayoutGroup* Grid(GameObject* g, Vector2 cell, GridConstraint constraint, int count, int children) {
    auto* grid = g->AddComponent<GridLayoutGroup>();
    grid->cellSize = cell;
    grid->constraint = constraint;
    grid->constraintCount = count;
    for (int i = 0; i < children; ++i) Child(g, 10, 10);
    return grid;
}

// Content values that once overflowed int arithmetic or misread an enum: each is clamped or
// replaced by its default, the layout stays where a sane value puts it, and it is logged once.
INSTANTIATE_TEST_SUITE_P(
    Guarded, LayoutGroupTest,
    ::testing::Values(
        LayoutCase{"GridWithFixedColumnsAtTheIntLimit",
                   {400, 200},
                   [](GameObject* g) {
                       // Clamped to 10000 columns, the grid still has more than its three children
                       // need, so they stay in one row.
                       Grid(g, {50, 50}, GridConstraint::FIXED_COLUMN_COUNT, INT_LIMIT, 3);
                   },
                   {{0, 0, 50, 50}, {50, 0, 50, 50}, {100, 0, 50, 50}},
                   {"GridLayoutGroup on 'Canvas/Group': constraintCount 2147483647 is out of range (1 to "
                    "10000); using 10000"}},
        LayoutCase{"GridWithFixedRowsAtTheIntLimit",
                   {400, 200},
                   [](GameObject* g) {
                       // With 10000 rows allowed, three children need only one column, so they run
                       // downwards.
                       Grid(g, {50, 50}, GridConstraint::FIXED_ROW_COUNT, INT_LIMIT, 3);
                   },
                   {{0, 0, 50, 50}, {0, 50, 50, 50}, {0, 100, 50, 50}},
                   {"constraintCount 2147483647 is out of range"}},
        // More columns fit than an int can count: one per child is all a row needs.
        LayoutCase{"FlexibleGridWithATinyCell",
                   {400, 200},
                   [](GameObject* g) {
                       // 400 / 1e-9 is 4e11, far beyond the limit of a 32-bit int, about 2.1e9.
                       // The block has next to no size, so centring puts it at the middle, (200,
                       // 100).
                       Grid(g, {1e-9f, 1e-9f}, GridConstraint::FLEXIBLE, 2, 3);
                       g->GetComponent<GridLayoutGroup>()->childAlignment = TextAnchor::MIDDLE_CENTER;
                   },
                   {{200, 100, 0, 0}, {200, 100, 0, 0}, {200, 100, 0, 0}}},
        LayoutCase{"RowWithPaddingNearTheIntLimit",
                   {400, 200},
                   [](GameObject* g) {
                       auto* h = Group<HorizontalLayoutGroup>(g, false, false, true, true, 0);
                       h->padding = {10, INT_LIMIT, 5, 0};
                       // With the right padding clamped to a million no room is left, and the
                       // minimum of 50 is what keeps the child's width.
                       Element(g, 50, 50, -1, -1, 30, -1);
                   },
                   {{10, 5, 50, 30}},
                   {"HorizontalLayoutGroup on 'Canvas/Group': padding.right 2147483647 is out of range "
                    "(-1000000 to 1000000); using 1000000"}},
        LayoutCase{
            "GridWithPaddingNearTheIntLimit",
            {400, 200},
            [](GameObject* g) {
                Grid(g, {50, 50}, GridConstraint::FLEXIBLE, 2, 2)->padding = {INT_LIMIT, INT_LIMIT, 0, 0};
            },
            // No room is left across: one column, a million units in.
            {{1000000, 0, 50, 50}, {1000000, 50, 50, 50}},
            {"GridLayoutGroup on 'Canvas/Group': padding.left 2147483647 is out of range",
             "padding.right 2147483647 is out of range"}},
        LayoutCase{
            "RowWithAnUnknownChildAlignment",
            {400, 200},
            [](GameObject* g) {
                auto* h = Group<HorizontalLayoutGroup>(g, false, false, true, true, 0);
                h->childAlignment = static_cast<TextAnchor>(99);
                Element(g, -1, 50, -1, -1, 30, -1);
            },
            {{0, 0, 50, 30}},
            {"HorizontalLayoutGroup on 'Canvas/Group': childAlignment 99 is not a known TextAnchor; using "
             "UPPER_LEFT"}},
        LayoutCase{"GridWithAnUnknownCornerAxisAndConstraint",
                   {400, 200},
                   [](GameObject* g) {
                       // The count of 1 must go unused once the constraint falls back to FLEXIBLE:
                       // read as one fixed column it would stack the children instead of setting
                       // them side by side.
                       auto* grid = Grid(g, {50, 50}, static_cast<GridConstraint>(9), 1, 3);
                       grid->startCorner = static_cast<GridCorner>(42);
                       grid->startAxis = static_cast<GridAxis>(-1);
                   },
                   {{0, 0, 50, 50}, {50, 0, 50, 50}, {100, 0, 50, 50}},
                   {"startCorner 42 is not a known GridCorner; using UPPER_LEFT",
                    "startAxis -1 is not a known GridAxis; using HORIZONTAL",
                    "constraint 9 is not a known GridConstraint; using FLEXIBLE"}}),
    [](const ::testing::TestParamInfo<LayoutCase>& info) { return std::string(info.param.name); });

// A vertical list of three items, each 40 high, with a fitter on the same object: the group works
// out the preferred height and the fitter applies it to the rect. The list is made 10 high, and
// the step that ends set-up brings it to 150 before a test begins.
class LayoutTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        canvas = MakeCanvas("Canvas");
        list = MakeRect("List", canvas, 0, 0, 300, 10);
        auto* v = Group<VerticalLayoutGroup>(list, true, false, true, true, 10);
        v->padding = {5, 5, 5, 5};
        fitter = list->AddComponent<ContentSizeFitter>();
        fitter->verticalFit = FitMode::PREFERRED_SIZE;
        for (int i = 0; i < 3; ++i) Element(list, -1, -1, -1, -1, 40, -1);
        Step();
    }
    // Reads the rect as it stands and rebuilds nothing, so a change shows only after a step or a
    // forced rebuild.
    float ListHeight() const { return RT(list)->rect().height; }

    GameObject* canvas = nullptr;
    GameObject* list = nullptr;
    ContentSizeFitter* fitter = nullptr;
};

TEST_F(LayoutTest, AContentSizeFitterSizesTheListToItsItems) {
    EXPECT_FLOAT_EQ(ListHeight(), 5 + 40 * 3 + 10 * 2 + 5);
    EXPECT_FLOAT_EQ(LayoutUtility::GetPreferredHeight(RT(list)), 150.0f);
}

TEST_F(LayoutTest, AddingRemovingAndHidingItemsRebuildsBeforeTheNextHitTest) {
    // A new item adds its height and one spacing of 10: 150 + 40 + 10 = 200, and later, at 90
    // high, 150 + 90 + 10 = 250.
    LayoutElement* extra = Element(list, -1, -1, -1, -1, 40, -1);
    Step();
    EXPECT_FLOAT_EQ(ListHeight(), 200.0f);
    extra->gameObject()->SetActive(false);
    Step();
    EXPECT_FLOAT_EQ(ListHeight(), 150.0f);
    extra->gameObject()->SetActive(true);
    extra->preferredHeight = 90;
    Step();
    EXPECT_FLOAT_EQ(ListHeight(), 250.0f);
    Object::Destroy(extra->gameObject());
    Step(2);
    EXPECT_FLOAT_EQ(ListHeight(), 150.0f);
}

TEST_F(LayoutTest, ReorderingChildrenReordersTheLayout) {
    GameObject* first = list->transform()->GetChild(0)->gameObject();
    // The two items that pass the first one move it down by 2 * (40 + 10) = 100. The list is
    // equally high before and after, so its top edge does not shift.
    first->GetComponent<LayoutElement>()->preferredHeight = 80;
    Step();
    Vector3 before[4];
    RT(first)->GetWorldCorners(before);
    first->transform()->SetAsLastSibling();
    Step();
    Vector3 after[4];
    RT(first)->GetWorldCorners(after);
    EXPECT_FLOAT_EQ(before[1].y - after[1].y, 100.0f);  // moved below the other two
}

TEST_F(LayoutTest, ForceRebuildLayoutImmediateAppliesChangesWithinTheFrame) {
    list->transform()->GetChild(1)->gameObject()->GetComponent<LayoutElement>()->preferredHeight = 100;
    EXPECT_FLOAT_EQ(ListHeight(), 150.0f);
    LayoutRebuilder::ForceRebuildLayoutImmediate(RT(list));
    EXPECT_FLOAT_EQ(ListHeight(), 210.0f);
}

TEST_F(LayoutTest, AnEmptyGroupIsJustItsPadding) {
    // DestroyImmediate drops the child from the count at once, which is what ends this loop;
    // nothing is stepped inside it.
    while (list->transform()->childCount() > 0)
        Object::DestroyImmediate(list->transform()->GetChild(0)->gameObject());
    Step();
    EXPECT_FLOAT_EQ(ListHeight(), 10.0f);
}

TEST_F(LayoutTest, AFitterOnATextFollowsTheTextAndItsPreferredSize) {
    GameObject* go = MakeRect("Label", canvas, 400, 400, 10, 10);
    auto* text = go->AddComponent<Text>();
    text->fontSize = 20;
    // Kept on one line, the text prefers a width that grows with its length. Changing the text
    // alone must then be enough for the fitter to run again.
    text->horizontalOverflow = HorizontalWrapMode::OVERFLOW;
    text->text = "Short";
    auto* f = go->AddComponent<ContentSizeFitter>();
    f->horizontalFit = FitMode::PREFERRED_SIZE;
    f->verticalFit = FitMode::PREFERRED_SIZE;
    Step();
    const float shortWidth = RT(go)->rect().width;
    EXPECT_NEAR(shortWidth, text->preferredWidth(), 0.01f);
    EXPECT_GT(shortWidth, 20.0f);
    text->text = "A much longer label";
    Step();
    EXPECT_GT(RT(go)->rect().width, shortWidth * 2.0f);
    EXPECT_NEAR(RT(go)->rect().height, text->preferredHeight(), 0.01f);
}

TEST_F(LayoutTest, BadGridValuesAreGuarded) {
    GameObject* g = MakeRect("Grid", canvas, 0, 0, 400, 200);
    auto* grid = g->AddComponent<GridLayoutGroup>();
    // NaN would spread into any position computed from it, which the finite checks below look for.
    // A width of 0 is in range, while the NaN height becomes 0 and the count of 0 becomes one row.
    grid->cellSize = {0, std::nanf("")};
    grid->constraint = GridConstraint::FIXED_ROW_COUNT;
    grid->constraintCount = 0;
    for (int i = 0; i < 3; ++i) Child(g, 10, 10);
    Step();
    for (Transform* t : g->transform()->Children()) {
        EXPECT_TRUE(std::isfinite(t->position().x));
        EXPECT_TRUE(std::isfinite(t->position().y));
    }
    EXPECT_TRUE(log->Contains(LogLevel::Error, "constraintCount 0 is out of range (1 to 10000); using 1"));
    EXPECT_TRUE(log->Contains(LogLevel::Error, "cellSize.y nan is out of range (0 or more); using 0"));
}

TEST_F(LayoutTest, AnUnknownFitModeLeavesTheSizeAlone) {
    fitter->verticalFit = static_cast<FitMode>(5);
    // A working fitter would take the list to 200 with this item.
    Element(list, -1, -1, -1, -1, 40, -1);
    Step();
    EXPECT_FLOAT_EQ(ListHeight(), 150.0f);  // as left, not fitted to the new item
    EXPECT_TRUE(log->Contains(LogLevel::Error,
                              "ContentSizeFitter on 'Canvas/List': verticalFit 5 is not a known "
                              "FitMode; using UNCONSTRAINED"));
}

}  // namespace
}  // namespace uitest
