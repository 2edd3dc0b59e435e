// Canvases: scale, placement in each render mode, and what they draw (checked on real pixels).

#include "engine/render/Camera.hpp"
#include "engine/ui/CanvasGroup.hpp"
#include "engine/ui/Mask.hpp"
#include "tests/engine/ui/UiTestSupport.hpp"

namespace uitest {
namespace {

// One row of the scale table. The constant matters to the constant mode, the reference and match
// to the mode that follows the screen; the values a mode should ignore are filled in all the same.
struct ScalerCase {
    const char* name;
    ScaleMode mode;
    float constant;
    Vector2 reference;
    float match;
    Vector2 screen;
    float expected;
};
// GoogleTest finds this overload through the argument's namespace and prints the case name on
// failure instead of the struct's raw bytes.
void PrintTo(const ScalerCase& c, std::ostream* os) { *os << c.name; }

class CanvasScalerTest : public UiTest, public ::testing::WithParamInterface<ScalerCase> {};

// Passes the screen size straight to ComputeScaleFactor(), so the formula is tested without
// running a frame or resizing the real screen.
TEST_P(CanvasScalerTest, ComputesTheScaleFactor) {
    const ScalerCase& c = GetParam();
    auto* scaler = GameObject::CreateUI("Canvas")->AddComponent<CanvasScaler>();
    scaler->uiScaleMode = c.mode;
    scaler->scaleFactor = c.constant;
    scaler->referenceResolution = c.reference;
    scaler->matchWidthOrHeight = c.match;
    EXPECT_NEAR(scaler->ComputeScaleFactor(c.screen), c.expected, 1e-4f);
}

// In the screen mode the factor blends two ratios. A 2560 x 1080 screen against 1280 x 720 gives 2
// by width and 1.5 by height; a match of 0 picks the first, 1 the second. A zero reference width,
// a negative constant and an unsized screen have no usable ratio and must give 1, as a factor of 0
// or infinity would break every layout below the canvas. The names become test name suffixes, so
// they must be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(
    Cases, CanvasScalerTest,
    ::testing::Values(
        ScalerCase{
            "ConstantPixelSize", ScaleMode::CONSTANT_PIXEL_SIZE, 2.0f, {1280, 720}, 0, {1920, 1080}, 2.0f},
        ScalerCase{
            "SameAsReference", ScaleMode::SCALE_WITH_SCREEN_SIZE, 1, {1280, 720}, 0.5f, {1280, 720}, 1.0f},
        ScalerCase{"FullHdByWidth", ScaleMode::SCALE_WITH_SCREEN_SIZE, 1, {1280, 720}, 0, {1920, 1080}, 1.5f},
        ScalerCase{
            "WiderScreenByWidth", ScaleMode::SCALE_WITH_SCREEN_SIZE, 1, {1280, 720}, 0, {2560, 1080}, 2.0f},
        ScalerCase{
            "WiderScreenByHeight", ScaleMode::SCALE_WITH_SCREEN_SIZE, 1, {1280, 720}, 1, {2560, 1080}, 1.5f},
        // Halfway in log space: sqrt(2 * 1.5).
        ScalerCase{"WiderScreenBlended",
                   ScaleMode::SCALE_WITH_SCREEN_SIZE,
                   1,
                   {1280, 720},
                   0.5f,
                   {2560, 1080},
                   1.7320508f},
        ScalerCase{"FourByThreeAgainst1024x768",
                   ScaleMode::SCALE_WITH_SCREEN_SIZE,
                   1,
                   {1024, 768},
                   0.5f,
                   {1024, 768},
                   1.0f},
        ScalerCase{"BadReferenceFallsBackToOne",
                   ScaleMode::SCALE_WITH_SCREEN_SIZE,
                   1,
                   {0, 720},
                   0.5f,
                   {1920, 1080},
                   1.0f},
        ScalerCase{"BadConstantFallsBackToOne",
                   ScaleMode::CONSTANT_PIXEL_SIZE,
                   -3.0f,
                   {1280, 720},
                   0,
                   {1920, 1080},
                   1.0f},
        ScalerCase{
            "UnsizedScreenKeepsOne", ScaleMode::SCALE_WITH_SCREEN_SIZE, 1, {1280, 720}, 0, {0, 0}, 1.0f}),
    [](const ::testing::TestParamInfo<ScalerCase>& info) { return std::string(info.param.name); });

class CanvasTest : public UiTest {};

// The screen is 1280 x 720 pixels, so a factor of 2 leaves 640 x 360 canvas units to lay out in.
TEST_F(CanvasTest, AnOverlayCanvasCoversTheScreenInReferenceUnits) {
    GameObject* canvas = MakeCanvas("Canvas");
    auto* scaler = canvas->AddComponent<CanvasScaler>();
    scaler->uiScaleMode = ScaleMode::CONSTANT_PIXEL_SIZE;
    scaler->scaleFactor = 2.0f;
    // The canvas gets its size and scale during a frame, so one has to run before they are read.
    Step();
    EXPECT_EQ(RT(canvas)->rect().size(), Vector2(640, 360));
    EXPECT_FLOAT_EQ(canvas->GetComponent<Canvas>()->scaleFactor(), 2.0f);
    // A child at the top-right corner in canvas units is at the screen's top-right in pixels.
    GameObject* corner = GameObject::CreateUI("Corner");
    RectTransform* rt = RT(corner);
    rt->SetParent(canvas->transform(), false);
    // Anchors and pivot all sit at the top right, so the rectangle grows left and down from that
    // corner: 10 units at factor 2 are 20 pixels, which puts the opposite corner at (1260, 700).
    rt->SetAnchors({1, 1}, {1, 1});
    rt->SetPivot({1, 1});
    rt->SetSizeDelta({10, 10});
    Vector3 corners[4];
    // Read without another Step(): corners have to reflect the setters called just above. Index 0
    // is the bottom left and index 2 the top right.
    rt->GetWorldCorners(corners);
    EXPECT_EQ(corners[2], Vector3(1280, 720, 0));
    EXPECT_EQ(corners[0], Vector3(1260, 700, 0));
}

TEST_F(CanvasTest, ACameraCanvasCoversTheCameraViewAtItsPlaneDistance) {
    GameObject* camGo = GameObject::Create("Camera");
    // Off centre in x and y, so a canvas that ignored the camera's position and stayed at the
    // origin would fail.
    camGo->transform()->SetPosition({3, 1, -10});
    auto* cam = camGo->AddComponent<Camera>();
    // Half the height of the view, so the camera sees 10 world units from bottom to top.
    cam->orthographicSize = 5;
    GameObject* canvasGo = MakeCanvas("Canvas");
    auto* canvas = canvasGo->GetComponent<Canvas>();
    canvas->renderMode = RenderMode::SCREEN_SPACE_CAMERA;
    canvas->worldCamera = cam;
    canvas->planeDistance = 4;
    Step();
    Vector3 corners[4];
    RT(canvasGo)->GetWorldCorners(corners);
    const Rect view = cam->ViewWorldRect();
    EXPECT_NEAR(corners[0].x, view.xMin(), 1e-3f);
    EXPECT_NEAR(corners[0].y, view.yMin(), 1e-3f);
    EXPECT_NEAR(corners[2].x, view.xMax(), 1e-3f);
    EXPECT_NEAR(corners[2].y, view.yMax(), 1e-3f);
    // The plane lies in front of the camera along +z: -10 + 4 = -6.
    EXPECT_FLOAT_EQ(corners[0].z, -6.0f);
    // Despite the mode's name this canvas lives in world units, so it does not count as screen
    // space the way an overlay does.
    EXPECT_FALSE(canvas->isScreenSpace());
    // Screen points go through the camera into the canvas's plane.
    Vector3 world;
    // The pixel (640, 360) is the middle of the screen, so it must map to the camera's own x and
    // y.
    ASSERT_TRUE(canvas->ScreenToWorldPoint({640, 360}, world));
    EXPECT_NEAR(world.x, 3.0f, 1e-3f);
    EXPECT_NEAR(world.y, 1.0f, 1e-3f);
}

// Two orders are checked together: siblings within a canvas, then canvases by sorting order. Each
// sampled pixel lies where the competing images overlap, apart from the first, which shows that
// red is drawn at all.
TEST_F(CanvasTest, LaterSiblingsDrawOverEarlierOnesAndCanvasesDrawBySortOrder) {
    GameObject* low = MakeCanvas("Low", 0);
    GameObject* high = MakeCanvas("High", 5);
    MakeImage("Red", low, 100, 100, 200, 200, Color::red());
    MakeImage("Green", low, 150, 150, 200, 200, Color::green());
    MakeImage("Blue", high, 300, 300, 100, 100, Color::blue());
    Step();
    // Capture() returns a copy of the frame's pixels, so after a change the test has to step and
    // capture again.
    PixelBuffer p = Capture();
    EXPECT_EQ(ScreenPixel(p, 120, 120), (Color32{255, 0, 0, 255}));  // only red
    EXPECT_EQ(ScreenPixel(p, 200, 200), (Color32{0, 255, 0, 255}));  // green over red
    EXPECT_EQ(ScreenPixel(p, 320, 320), (Color32{0, 0, 255, 255}));  // the higher canvas over green
    // Moving red last puts it on top.
    RT(GameObject::Find("Low/Red"))->SetAsLastSibling();
    Step();
    p = Capture();
    EXPECT_EQ(ScreenPixel(p, 200, 200), (Color32{255, 0, 0, 255}));
}

// Popup lies entirely beneath Cover, so the colour at one pixel tells which of the two was drawn
// later.
TEST_F(CanvasTest, ANestedCanvasDrawsWithItsParentUnlessItOverridesSorting) {
    GameObject* back = MakeCanvas("Back", 0);
    GameObject* front = MakeCanvas("Front", 1);
    GameObject* nested = MakeRect("Nested", back, 0, 0, 1280, 720);
    // Left at its defaults, the nested canvas belongs to Back with order 0 and so stays below
    // Front with order 1.
    auto* nestedCanvas = nested->AddComponent<Canvas>();
    MakeImage("Popup", nested, 100, 100, 100, 100, Color::red());
    MakeImage("Cover", front, 50, 50, 300, 300, Color::green());
    Step();
    EXPECT_EQ(ScreenPixel(Capture(), 150, 150), (Color32{0, 255, 0, 255}));

    // The order 10 takes effect through this flag; with it the popup is sorted against Front by
    // itself and beats its 1.
    nestedCanvas->overrideSorting = true;
    nestedCanvas->sortingOrder = 10;
    Step();
    EXPECT_EQ(ScreenPixel(Capture(), 150, 150), (Color32{255, 0, 0, 255}));
}

// The outer mask covers 100 to 400 both ways and the inner one 250 to 550 across, so the red image
// may show from x = 250 to 400. The four samples share y = 200 and test each combination of inside
// and outside.
TEST_F(CanvasTest, MasksClipTheirChildrenAndNestedMasksIntersect) {
    GameObject* canvas = MakeCanvas("Canvas");
    GameObject* outer = MakeImage("Outer", canvas, 100, 100, 300, 300, Color::white())->gameObject();
    outer->AddComponent<Mask>()->showMaskGraphic = false;
    GameObject* inner = MakeRect("Inner", outer, 150, 0, 300, 300);  // [250, 550] x [100, 400] on screen
    // This object has a rectangle but no image, so a mask must clip by its rectangle even with no
    // graphic of its own.
    inner->AddComponent<Mask>();
    MakeImage("Wide", inner, -200, 50, 700, 100, Color::red());  // [50, 750] x [150, 250] unclipped
    Step();
    PixelBuffer p = Capture();
    const Color32 red{255, 0, 0, 255};
    EXPECT_EQ(ScreenPixel(p, 300, 200), red);  // inside both masks
    EXPECT_NE(ScreenPixel(p, 200, 200), red);  // inside the outer mask only
    EXPECT_NE(ScreenPixel(p, 450, 200), red);  // inside the inner mask only
    EXPECT_NE(ScreenPixel(p, 80, 200), red);   // outside both
    // showMaskGraphic off: the outer mask's own white does not draw.
    EXPECT_NE(ScreenPixel(p, 120, 350), (Color32{255, 255, 255, 255}));
}

// Both groups halve the alpha, so white over black comes out at 255 x 0.5 x 0.5, about 64. The
// margin of 2 allows for rounding in blending.
TEST_F(CanvasTest, CanvasGroupAlphaMultipliesDownTheTree) {
    GameObject* canvas = MakeCanvas("Canvas");
    GameObject* panel = MakeRect("Panel", canvas, 0, 0, 1280, 720);
    panel->AddComponent<CanvasGroup>()->alpha = 0.5f;
    GameObject* inner = MakeRect("Inner", panel, 0, 0, 1280, 720);
    inner->AddComponent<CanvasGroup>()->alpha = 0.5f;
    MakeImage("White", inner, 100, 100, 100, 100, Color::white());
    GameObject* alone = MakeRect("Alone", panel, 0, 0, 1280, 720);
    auto* own = alone->AddComponent<CanvasGroup>();
    // The group's own alpha keeps its default; with both parents ignored, the image must reach the
    // full 255.
    own->ignoreParentGroups = true;
    MakeImage("Full", alone, 400, 100, 100, 100, Color::white());
    Step();
    PixelBuffer p = Capture();
    // Over a black clear: white at a quarter of its alpha, and at full alpha where the parents are ignored.
    EXPECT_NEAR(ScreenPixel(p, 150, 150).r, 64, 2);
    EXPECT_EQ(ScreenPixel(p, 450, 150).r, 255);
}

// Black after each change means the image is gone. The first check, with the image showing, proves
// that the sampled point is on it.
TEST_F(CanvasTest, AnInactiveObjectOrDisabledGraphicDrawsNothing) {
    GameObject* canvas = MakeCanvas("Canvas");
    Image* img = MakeImage("Red", canvas, 100, 100, 100, 100, Color::red());
    Step();
    EXPECT_EQ(ScreenPixel(Capture(), 150, 150).r, 255);
    img->SetEnabled(false);
    Step();
    EXPECT_EQ(ScreenPixel(Capture(), 150, 150).r, 0);
    // Switched back on first, so that the next check depends on the inactive object alone and not
    // on the component still being disabled.
    img->SetEnabled(true);
    img->gameObject()->SetActive(false);
    Step();
    EXPECT_EQ(ScreenPixel(Capture(), 150, 150).r, 0);
}

}  // namespace
}  // namespace uitest

namespace uitest {
namespace {

// Drawing and hit testing are checked at the same two pixels, since both must use the same mapping
// between screen and world.
TEST_F(CanvasTest, AWorldSpaceCanvasDrawsAndTakesPointersThroughTheCamera) {
    GameObject* camGo = GameObject::Create("Camera");
    // No worldCamera is assigned to this canvas, unlike in the camera canvas test; the camera
    // carries the main camera's tag instead.
    camGo->SetTag("MainCamera");
    camGo->transform()->SetPosition({0, 0, -10});
    camGo->AddComponent<Camera>()->orthographicSize = 5;  // 72 pixels a unit
    GameObject* canvasGo = MakeCanvas("Health");
    canvasGo->GetComponent<Canvas>()->renderMode = RenderMode::WORLD_SPACE;
    RT(canvasGo)->SetAnchoredPosition({0, 0});  // no longer placed over the screen
    RT(canvasGo)->SetSizeDelta({200, 100});
    RT(canvasGo)->SetLocalScale({0.01f, 0.01f, 1});                         // 2 x 1 units at the origin
    // In world units the bar covers x from -1 to 0. At 72 pixels a unit around the centre 640 that
    // is 568 to 640, so 600 is on it, while 680 is on the canvas's empty right half.
    Image* bar = MakeImage("Bar", canvasGo, 0, 0, 100, 100, Color::red());  // the left half
    Step();
    PixelBuffer p = Capture();
    EXPECT_EQ(ScreenPixel(p, 600, 360), (Color32{255, 0, 0, 255}));
    EXPECT_NE(ScreenPixel(p, 680, 360), (Color32{255, 0, 0, 255}));
    EXPECT_EQ(EventSystem::current()->Raycast({600, 360}).graphic, bar);
    // The point is within the canvas, but a canvas without a graphic there must not catch the
    // pointer.
    EXPECT_EQ(EventSystem::current()->Raycast({680, 360}).graphic, nullptr);
}

}  // namespace
}  // namespace uitest
