// Draw order within a camera: sorting layer, then order, then larger z first, then creation;
// and how renderers join and leave the render system.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/content/Resources.hpp"
#include "engine/render/SortingLayer.hpp"
#include "tests/engine/render/RenderTestSupport.hpp"

using namespace engine;
using namespace rendertest;

namespace {

// Names and sort keys stand in for renderers all through these tests: Make turns a Spec into a
// live sprite renderer, Order asks the render system what the camera would draw, and the resulting
// names are compared with a literal list. No frame has to be captured, so the null device is
// enough. Most changes are queried straight away; Step is called only where the end of a frame
// matters.
struct Spec {
    std::string name;
    std::string layer;
    int order;
    float z;
};

// The names in `expected` run from the first drawn to the last, so the last one ends up on top.
struct OrderCase {
    const char* title;
    std::vector<Spec> renderers;  // made in this order
    std::vector<std::string> expected;
};

std::vector<std::string> Names(const std::vector<Renderer*>& rs) {
    std::vector<std::string> out;
    for (auto* r : rs) out.push_back(r->gameObject()->name());
    return out;
}

// Every sprite from Make sits at x = y = 0, in the middle of the camera's view, so a name missing
// from Order was left out for a reason the test itself set up.
class SortingTest : public RenderTest {
protected:
    // The base SetUp has to come first: it starts the engine in which the camera and the sprite
    // are then made.
    void SetUp() override {
        RenderTest::SetUp();
        cam = MakeCamera();
        sprite = SolidSprite(WHITE);
    }
    SpriteRenderer* Make(const Spec& s) { return MakeSprite(s.name, sprite, {0, 0, s.z}, s.layer, s.order); }
    std::vector<std::string> Order() { return Names(render().DrawOrder(*cam)); }

    Camera* cam = nullptr;
    std::shared_ptr<Sprite> sprite;
};

// The last case needs every key: "bg" leads despite order 9 because its layer is earliest, "s0far"
// (z 3) comes before "s0near" (z -4) at order 0, and "s1" and "s1twin" tie on all but creation.
const std::vector<OrderCase> ORDER_CASES = {
    {"a later layer draws over any order",
     {{"stage", "Stage", -100, 0}, {"default", "Default", 100, 0}},
     {"default", "stage"}},
    {"the order decides within a layer, whatever z says",
     {{"front", "Default", 1, 5}, {"back", "Default", 0, -5}},
     {"back", "front"}},
    {"larger z draws first (lower units in front)",
     {{"low", "Stage", 0, -3.5f}, {"high", "Stage", 0, 2.0f}, {"middle", "Stage", 0, -1.0f}},
     {"high", "middle", "low"}},
    {"a full tie goes to the renderer made first",
     {{"a", "Default", 0, 1}, {"b", "Default", 0, 1}, {"c", "Default", 0, 1}},
     {"a", "b", "c"}},
    {"layers draw in the file's order",
     {{"ui", "UI", 0, 0},
      {"effects", "Effects", 0, 0},
      {"foreground", "Foreground", 0, 0},
      {"stage", "Stage", 0, 0},
      {"default", "Default", 0, 0},
      {"background", "Background", 0, 0}},
     {"background", "default", "stage", "foreground", "effects", "ui"}},
    {"negative orders come before zero",
     {{"zero", "Default", 0, 0}, {"minus", "Default", -2, 0}, {"minusOne", "Default", -1, 0}},
     {"minus", "minusOne", "zero"}},
    {"all keys at once",
     {{"s1", "Stage", 1, -2},
      {"s0far", "Stage", 0, 3},
      {"s0near", "Stage", 0, -4},
      {"bg", "Background", 9, -9},
      {"s1twin", "Stage", 1, -2}},
     {"bg", "s0far", "s0near", "s1", "s1twin"}},
};

}  // namespace

TEST_F(SortingTest, DrawOrderFollowsLayerThenOrderThenDepthThenCreation) {
    for (const OrderCase& c : ORDER_CASES) {
        SCOPED_TRACE(c.title);
        std::vector<GameObject*> made;
        for (const Spec& s : c.renderers) made.push_back(Make(s)->gameObject());
        EXPECT_EQ(Order(), c.expected);
        // Destroy would wait for the end of a frame, and this loop never steps, so the renderers
        // of one case would still be listed in the next.
        for (auto* go : made) Object::DestroyImmediate(go);
    }
}

// Checks the comparison by itself, without objects or a camera. A key holds the layer's value, the
// order, z and the creation number, in that sequence.
TEST_F(SortingTest, SortKeysCompareLikeTheDrawOrder) {
    using K = Renderer::SortKey;
    struct KeyCase {
        K a, b;
        bool aFirst;
    };
    // In the first row, a has the higher order (50 against -50) and was made later (9 against 1),
    // so only its layer value of -1 can put it first.
    const KeyCase cases[] = {
        {{-1, 50, 0, 9}, {0, -50, 0, 1}, true},  // layer first
        {{0, 1, 9, 1}, {0, 2, -9, 2}, true},     // then order
        {{0, 0, 2, 5}, {0, 0, 1, 1}, true},      // then larger z
        {{0, 0, 1, 1}, {0, 0, 1, 2}, true},      // then creation
        {{0, 0, 1, 2}, {0, 0, 1, 2}, false},     // never before itself
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Renderer::DrawsBefore(c.a, c.b), c.aFirst);
        // When a comes first the reverse must be false, as a strict ordering demands. The row of
        // equal keys needs no second check, since both directions are the same question.
        if (c.aFirst) {
            EXPECT_FALSE(Renderer::DrawsBefore(c.b, c.a));
        }
    }
}

// "lost" has order 1, so falling back to Default places it after "default" with order 0, while
// "background" still precedes both.
TEST_F(SortingTest, AnUnknownLayerDrawsInDefaultAndIsLoggedOnce) {
    Make({"lost", "NoSuchLayer", 1, 0});
    Make({"default", "Default", 0, 0});
    Make({"background", "Background", 0, 0});
    EXPECT_EQ(Order(), (std::vector<std::string>{"background", "default", "lost"}));
    // A second query meets the unknown name again; the count below covers both queries and must
    // stay at 1.
    Order();
    EXPECT_EQ(log->Count("sorting layer 'NoSuchLayer' does not exist"), 1);
}

TEST_F(SortingTest, LayerByIdAndByNameAgree) {
    auto* r = Make({"r", "Default", 0, 0});
    const int stage = SortingLayer::NameToID("Stage");
    // Default has id 0 and an unknown name gives -1, so a positive id proves that Stage is a real
    // layer of its own.
    ASSERT_GT(stage, 0);
    r->SetSortingLayerID(stage);
    EXPECT_EQ(r->sortingLayerName, "Stage");
    EXPECT_EQ(r->sortingLayerID(), stage);
    EXPECT_EQ(r->sortingLayerValue(), SortingLayer::GetLayerValueFromName("Stage"));
    // Only the name is assigned here; the id and the value read afterwards have to follow it.
    r->sortingLayerName = "Background";
    EXPECT_EQ(r->sortingLayerID(), SortingLayer::NameToID("Background"));
    EXPECT_LT(r->sortingLayerValue(), 0);  // before Default
    // An id that no layer has sends the renderer back to Default rather than leaving it in
    // Background, and logs the id.
    r->SetSortingLayerID(12345);
    EXPECT_EQ(r->sortingLayerName, "Default");
    EXPECT_TRUE(log->Contains("no sorting layer has id 12345"));
}

TEST_F(SortingTest, MovingInDepthReordersOnTheNextQuery) {
    auto* a = Make({"a", "Stage", 0, 0});
    auto* b = Make({"b", "Stage", 0, 0});
    EXPECT_EQ(Order(), (std::vector<std::string>{"a", "b"}));
    b->transform()->SetPosition({0, 0, 1});  // b moved up the field: farther, so drawn first
    EXPECT_EQ(Order(), (std::vector<std::string>{"b", "a"}));
    // The order outranks depth: a at -1 now draws before b at 0, although b is still the farther
    // one.
    a->sortingOrder = -1;
    EXPECT_EQ(Order(), (std::vector<std::string>{"a", "b"}));
}

TEST_F(SortingTest, ChangingTheLayerListReordersRenderers) {
    Make({"stage", "Stage", 0, 0});
    Make({"default", "Default", 0, 0});
    EXPECT_EQ(Order(), (std::vector<std::string>{"default", "stage"}));
    // A layer's value is its place in the list counted from Default, so with Stage directly before
    // Default it becomes -1.
    SortingLayer::SetLayers({{2, "Stage", 0}, {0, "Default", 0}});
    EXPECT_EQ(Order(), (std::vector<std::string>{"stage", "default"}));
    EXPECT_EQ(SortingLayer::GetLayerValueFromName("Stage"), -1);
    // Reading the layers again drops the list set above and brings back the file's, where Default
    // precedes Stage.
    SortingLayer::Reload();
    EXPECT_EQ(Order(), (std::vector<std::string>{"default", "stage"}));
}

TEST_F(SortingTest, RenderersLeaveWhenDisabledDeactivatedOrDestroyed) {
    auto* a = Make({"a", "Default", 0, 0});
    auto* b = Make({"b", "Default", 0, 0});
    auto* c = Make({"c", "Default", 0, 0});
    auto* d = Make({"d", "Default", 0, 0});
    EXPECT_EQ(render().rendererCount(), 4);

    // Three ways of leaving: a and b stay alive and can return later, while c is gone for good.
    a->SetEnabled(false);
    b->gameObject()->SetActive(false);
    Object::Destroy(c->gameObject());
    Step();  // the destroy happens at the end of the frame
    EXPECT_EQ(Order(), (std::vector<std::string>{"d"}));
    EXPECT_EQ(render().rendererCount(), 1);

    // The handle turns false once its object is destroyed; the raw pointer d cannot tell and must
    // not be used after that.
    Handle<SpriteRenderer> kept = d;
    Object::DestroyImmediate(d->gameObject());
    EXPECT_FALSE(kept);
    EXPECT_TRUE(Order().empty());
    EXPECT_EQ(render().rendererCount(), 0);
    Step();  // a frame with renderers gone and back is fine

    a->SetEnabled(true);
    b->gameObject()->SetActive(true);
    EXPECT_EQ(Order(), (std::vector<std::string>{"a", "b"}));
}

// The child's own active flag is never touched, so it leaves and returns purely through its
// parent's state.
TEST_F(SortingTest, RenderersUnderAnInactiveParentAreNotDrawn) {
    auto* parent = GameObject::Create("parent");
    auto* child = Make({"child", "Default", 0, 0});
    child->transform()->SetParent(parent->transform());
    parent->SetActive(false);
    EXPECT_TRUE(Order().empty());
    parent->SetActive(true);
    EXPECT_EQ(Order(), (std::vector<std::string>{"child"}));
}

TEST_F(SortingTest, CamerasSkipRenderersOutOfViewAndOnMaskedLayers) {
    Make({"inside", "Default", 0, 0});
    auto* far = Make({"far", "Default", 0, 0});
    // At x = 50 this is far beyond the right edge of the view, until the camera moves there at the
    // end.
    far->transform()->SetPosition({50, 0, 0});
    auto* edge = Make({"edge", "Default", 0, 0});
    // The view is 5 * 16/9 = 8.9 units each side; this sprite's left half pokes into it.
    edge->transform()->SetPosition({9.2f, 0, 0});
    auto* masked = Make({"masked", "Default", 0, 0});
    // This is the game object's layer, which the culling mask tests; it has nothing to do with the
    // sorting layer, which stays Default.
    masked->gameObject()->layer = 5;
    EXPECT_EQ(Order(), (std::vector<std::string>{"inside", "edge", "masked"}));
    // Clears bit 5 and keeps all the others, so only "masked" drops out.
    cam->cullingMask = ~(1 << 5);
    EXPECT_EQ(Order(), (std::vector<std::string>{"inside", "edge"}));
    // The view now spans about 41.1 to 58.9 in x, which leaves out "edge", whose right side ends
    // at 9.7.
    cam->transform()->SetPosition({50, 0, -10});
    EXPECT_EQ(Order(), (std::vector<std::string>{"far"}));
}

namespace {

// A renderer that draws in screen pixels, as the UI's overlay canvases do.
class OverlayProbe : public Renderer {
    ENGINE_TYPE(OverlayProbe, Renderer)

public:
    // Being in screen space is what moves a renderer out of the camera's DrawOrder and into
    // ScreenDrawOrder.
    OverlayProbe() { SetScreenSpace(true); }

protected:
    // Nothing is drawn because the tests only ask for the order.
    void Draw(RenderBatch&) override {}
};

}  // namespace

TEST_F(SortingTest, ScreenSpaceRenderersDrawOnlyInTheScreenPassInTheirOwnOrder) {
    Make({"world", "Default", 0, 0});
    auto* top = GameObject::Create("top")->AddComponent<OverlayProbe>();
    top->sortingOrder = 5;
    // Made after "top" but with the lower order, so it must be listed first: the order beats
    // creation here too.
    auto* under = GameObject::Create("under")->AddComponent<OverlayProbe>();
    under->sortingOrder = 1;
    under->transform()->SetPosition({0, 0, -50});  // z means nothing on screen
    EXPECT_EQ(Order(), (std::vector<std::string>{"world"}));
    EXPECT_EQ(Names(render().ScreenDrawOrder()), (std::vector<std::string>{"under", "top"}));
}

TEST_F(SortingTest, DefaultLayersComeFromTheSettingsFile) {
    std::vector<std::string> names;
    for (const auto& l : SortingLayer::layers()) names.push_back(l.name);
    EXPECT_EQ(names,
              (std::vector<std::string>{"Background", "Default", "Stage", "Foreground", "Effects", "UI"}));
    EXPECT_EQ(SortingLayer::NameToID("Default"), 0);
    // The value is 0 even though Default is second in the list; the layers before it get negative
    // values.
    EXPECT_EQ(SortingLayer::GetLayerValueFromName("Default"), 0);
    EXPECT_EQ(SortingLayer::NameToID("Nope"), -1);
    EXPECT_EQ(SortingLayer::IDToName(SortingLayer::NameToID("Stage")), "Stage");
}

TEST_F(SortingTest, ABrokenLayersFileIsLoggedWithItsPathAndLeavesDefault) {
    testsupport::TempDir dir;
    std::filesystem::create_directories(dir.path() / "Settings");
    {
        // The inner block closes the stream, so the text is on disk before the layers are read.
        std::ofstream out(dir.path() / "Settings" / "SortingLayers.json");
        out << "{\"layers\": [{\"name\": \"Stage\"}";  // cut short
    }
    // Changing the content root makes the next query read the layers from the new folder; the root
    // is shared state, so the test points it back at the end.
    Resources::SetContentRoot(dir.path());
    const auto& layers = SortingLayer::layers();
    ASSERT_EQ(layers.size(), 1u);
    EXPECT_EQ(layers[0].name, "Default");
    EXPECT_TRUE(log->Contains(LogLevel::Error, (dir.path() / "Settings" / "SortingLayers.json").string()));
    Resources::SetContentRoot(testsupport::ContentDir());
    EXPECT_EQ(SortingLayer::layers().size(), 6u);
}
