// Camera conversions between world, screen and viewport points, and which camera is main.

#include <gtest/gtest.h>

#include "tests/engine/render/RenderTestSupport.hpp"

using namespace engine;
using namespace rendertest;

namespace {

// Tests the camera's conversions between world, screen and viewport space, the choice of the main
// camera, and the letterboxed screen beneath them. Expected numbers follow from a 1280x720 screen
// and an orthographic size that is half the visible height in world units. Screen and viewport y
// point up, while window y points down.
class CameraTest : public RenderTest {};

// Compares each axis on its own with an absolute tolerance, since the conversions pick up float
// rounding.
void ExpectNear(Vector3 a, Vector3 b, float eps = 1e-3f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

}  // namespace

TEST_F(CameraTest, WorldAndScreenPointsRoundTrip) {
    // 1280x720, orthographic size 5: 72 pixels per unit, the centre at (640, 360).
    Camera* cam = MakeCamera({3, -2, -10}, 5.0f);
    EXPECT_FLOAT_EQ(cam->pixelsPerUnit(), 72.0f);
    EXPECT_FLOAT_EQ(cam->aspect(), 1280.0f / 720.0f);
    // The z of a screen point is the distance from the camera: world z 0 seen from -10 gives 10.
    ExpectNear(cam->WorldToScreenPoint({3, -2, 0}), {640, 360, 10});
    ExpectNear(cam->WorldToScreenPoint({4, -1, 0}), {712, 432, 10});  // y up on screen
    // The bottom-left pixel lies 640 / 72 units left of the camera and 360 / 72 = 5 below it.
    ExpectNear(cam->ScreenToWorldPoint({0, 0, 10}), {3 - 640.0f / 72, -2 - 5, 0});

    // The points vary in z and one lies far outside the view, so depth has to survive the trip and
    // nothing may be clamped to the screen.
    const Vector3 points[] = {{0, 0, 0}, {-7.5f, 3.25f, 2}, {100, -40, -1}, {3, -2, 5}};
    for (const Vector3& p : points) {
        SCOPED_TRACE(testing::Message() << p.x << "," << p.y << "," << p.z);
        ExpectNear(cam->ScreenToWorldPoint(cam->WorldToScreenPoint(p)), p);
        ExpectNear(cam->ViewportToWorldPoint(cam->WorldToViewportPoint(p)), p);
    }
}

TEST_F(CameraTest, ViewportCornersAreTheEdgesOfTheView) {
    Camera* cam = MakeCamera({0, 0, -10}, 2.5f);
    const Rect view = cam->ViewWorldRect();
    EXPECT_FLOAT_EQ(view.height, 5.0f);
    EXPECT_FLOAT_EQ(view.width, 5.0f * 16.0f / 9.0f);
    // The depth of 10 brings the result back to world z 0 for a camera at z -10.
    ExpectNear(cam->ViewportToWorldPoint({0, 0, 10}), {view.xMin(), view.yMin(), 0});
    ExpectNear(cam->ViewportToWorldPoint({1, 1, 10}), {view.xMax(), view.yMax(), 0});
    ExpectNear(cam->ViewportToWorldPoint({0.5f, 0.5f, 10}), {0, 0, 0});
    ExpectNear(cam->ViewportToScreenPoint({1, 1, 0}), {1280, 720, 0});
}

// Pixels per unit come from dividing by the size, so zero would give infinite results. Only
// finiteness is checked, not a particular value.
TEST_F(CameraTest, ANonPositiveSizeDoesNotDivideByZero) {
    Camera* cam = MakeCamera({0, 0, -10}, 0.0f);
    const Vector3 s = cam->WorldToScreenPoint({1, 1, 0});
    EXPECT_TRUE(std::isfinite(s.x) && std::isfinite(s.y));
    cam->orthographicSize = -3.0f;
    const Vector3 w = cam->ScreenToWorldPoint({10, 10, 0});
    EXPECT_TRUE(std::isfinite(w.x) && std::isfinite(w.y));
}

TEST_F(CameraTest, MainIsTheFirstEnabledCameraTaggedMainCamera) {
    EXPECT_EQ(Camera::main(), nullptr);
    Camera* other = MakeCamera({0, 0, -10}, 5, Color::black(), "Untagged");
    EXPECT_EQ(Camera::main(), nullptr);
    Camera* first = MakeCamera();
    Camera* second = MakeCamera();
    EXPECT_EQ(Camera::main(), first);
    // The count takes in the untagged camera too; the tag matters only for main.
    EXPECT_EQ(Camera::allCamerasCount(), 3);

    first->SetEnabled(false);
    EXPECT_EQ(Camera::main(), second);
    // Deactivating the object takes its camera out of the running just as disabling the component
    // does.
    second->gameObject()->SetActive(false);
    EXPECT_EQ(Camera::main(), nullptr);
    EXPECT_EQ(Camera::allCameras(), std::vector<Camera*>{other});

    first->SetEnabled(true);
    EXPECT_EQ(Camera::main(), first);
    Object::DestroyImmediate(first->gameObject());
    // What remains is an inactive tagged camera and an active untagged one, and neither qualifies.
    EXPECT_EQ(Camera::main(), nullptr);
    EXPECT_EQ(Camera::allCamerasCount(), 1);
}

TEST_F(CameraTest, LetterboxedScreenKeepsTheDesignAspect) {
    // A 1600x720 window: the view is 1280x720 with 160-pixel bars left and right.
    Screen::SetOutput(1600, 720, 1.0f, 96.0f);
    EXPECT_EQ(Screen::width(), 1280);
    EXPECT_EQ(Screen::height(), 720);
    EXPECT_EQ(Screen::viewport(), (RectInt{160, 0, 1280, 720}));
    // A window point in the view maps to the screen point, y flipped.
    Vector2 p = Screen::WindowToScreenPoint({160 + 10, 700});
    EXPECT_FLOAT_EQ(p.x, 10.0f);
    EXPECT_FLOAT_EQ(p.y, 20.0f);
    // A tall output gets bars above and below; high-density windows scale points to pixels.
    Screen::SetOutput(1280, 1000, 2.0f, 192.0f);
    EXPECT_EQ(Screen::viewport(), (RectInt{0, 140, 1280, 720}));
    // At density 2 the point (320, 250) is pixel (640, 500). Taking off the 140-pixel top bar
    // gives 360, and the flip gives 720 - 360 = 360.
    p = Screen::WindowToScreenPoint({320, 250});
    EXPECT_FLOAT_EQ(p.x, 640.0f);
    EXPECT_FLOAT_EQ(p.y, 720.0f - (500.0f - 140.0f));
    EXPECT_FLOAT_EQ(Screen::dpi(), 192.0f);
    // One bad dimension rejects the whole call, so the earlier width stays.
    Screen::SetDesignResolution(0, 10);
    EXPECT_EQ(Screen::designWidth(), 1280);
    EXPECT_TRUE(log->Contains("design resolution must be positive"));
}
