// Lines: geometry through the points, widths and colours along the line, local space, and
// what reaches the pixels.

#include <gtest/gtest.h>

#include "engine/render/LineRenderer.hpp"
#include "tests/engine/render/RenderTestSupport.hpp"

using namespace engine;
using namespace rendertest;

namespace {

// Tests the line renderer at three depths. The geometry tests call Draw straight into a
// RenderBatch and read back the vertices, which come as one pair for each distinct point along the
// line. A bounds test switches between local and world space without drawing. The pixel test
// renders a frame through a camera and samples colours at world positions. A batch has to be begun
// before each Draw, and beginning it again drops the geometry of the draw before.
class LineProbe : public LineRenderer {
public:
    using LineRenderer::Draw;
};

class LineRendererTest : public RenderTest {
protected:
    LineProbe* Make() { return GameObject::Create("line")->AddComponent<LineProbe>(); }
    // Vertices 2n and 2n+1 are the two sides of the line at point n, so half their distance is the
    // half width. The index counts points after repeats are dropped, and it is unchecked, so
    // assert the vertex count first.
    static float HalfWidthAt(const RenderBatch& b, int point) {
        const RenderVertex& l = b.vertices()[static_cast<std::size_t>(2 * point)];
        const RenderVertex& r = b.vertices()[static_cast<std::size_t>(2 * point + 1)];
        return 0.5f * std::hypot(l.x - r.x, l.y - r.y);
    }
};

class LinePixelTest : public OffscreenTest {};

}  // namespace

TEST_F(LineRendererTest, WidthAndColourRunFromStartToEndByDistance) {
    LineProbe* line = Make();
    line->positions = {{0, 0, 0}, {1, 0, 0}, {4, 0, 0}};
    line->startWidth = 1.0f;
    line->endWidth = 0.0f;
    line->startColor = Color(1, 0, 0, 1);
    line->endColor = Color(0, 0, 1, 1);
    RenderBatch batch;
    batch.Begin(nullptr, Affine2D{}, nullptr);
    line->Draw(batch);
    // Three points give 3 x 2 vertices, and two segments give 2 x 2 triangles of 3 indices.
    ASSERT_EQ(batch.vertices().size(), 6u);
    ASSERT_EQ(batch.indices().size(), 12u);
    EXPECT_NEAR(HalfWidthAt(batch, 0), 0.5f, 1e-4f);
    EXPECT_NEAR(HalfWidthAt(batch, 1), 0.5f * 0.75f, 1e-4f);  // a quarter of the way along
    EXPECT_NEAR(HalfWidthAt(batch, 2), 0.0f, 1e-4f);
    EXPECT_EQ(batch.vertices()[0].r, 255);
    // The middle point lies 1 unit along a length of 4, so blue is 0.25 x 255, about 64. Blending
    // by point index would give 128.
    EXPECT_NEAR(batch.vertices()[2].b, 64, 1);
    EXPECT_EQ(batch.vertices()[4].b, 255);
}

TEST_F(LineRendererTest, CornersKeepTheWidthAndRepeatedPointsAreSkipped) {
    LineProbe* line = Make();
    line->positions = {{0, 0, 0}, {2, 0, 0}, {2, 0, 0}, {2, 2, 0}};
    line->startWidth = line->endWidth = 0.2f;
    RenderBatch batch;
    batch.Begin(nullptr, Affine2D{}, nullptr);
    line->Draw(batch);
    ASSERT_EQ(batch.vertices().size(), 6u);
    // A right-angle corner: the mitre reaches sqrt(2) times the half width.
    EXPECT_NEAR(HalfWidthAt(batch, 1), 0.1f * std::sqrt(2.0f), 1e-4f);
    // One point has no segment, so the draw must add nothing to the freshly begun batch.
    line->positions = {{1, 1, 0}};
    batch.Begin(nullptr, Affine2D{}, nullptr);
    line->Draw(batch);
    EXPECT_TRUE(batch.vertices().empty());
    line->SetPosition(5, {0, 0, 0});
    EXPECT_TRUE(log->Contains("position 5 is out of range (1 points)"));
    // Growing the list to three makes index 2 valid; reading past the end gives zero.
    line->SetPositionCount(3);
    line->SetPosition(2, {4, 4, 0});
    EXPECT_EQ(line->GetPosition(2), (Vector3{4, 4, 0}));
    EXPECT_EQ(line->GetPosition(9), (Vector3{0, 0, 0}));
}

TEST_F(LineRendererTest, LocalSpaceFollowsTheTransform) {
    LineProbe* line = Make();
    line->useWorldSpace = false;
    line->positions = {{0, 0, 0}, {1, 0, 0}};
    line->startWidth = line->endWidth = 0.5f;
    line->transform()->SetPosition({10, 5, 0});
    line->transform()->SetLocalScale({2, 2, 1});
    const Bounds b = line->bounds();
    // The points land at x 10 and 12, then half the width, 0.25, is added at each end. The scale
    // of 2 stretches the points but not the width.
    EXPECT_NEAR(b.min().x, 9.75f, 1e-4f);
    EXPECT_NEAR(b.max().x, 12.25f, 1e-4f);
    EXPECT_NEAR(b.center.y, 5.0f, 1e-4f);
    line->useWorldSpace = true;
    EXPECT_NEAR(line->bounds().center.x, 0.5f, 1e-4f);
}

TEST_F(LinePixelTest, ALineDrawsAlongItsPointsAndNowhereElse) {
    Camera* cam = MakeCamera({0, 0, -10}, 2.0f, Color::black());
    auto* line = GameObject::Create("line")->AddComponent<LineRenderer>();
    line->positions = {{-2, 0, 0}, {2, 0, 0}, {2, 1.5f, 0}};
    line->startWidth = line->endWidth = 0.4f;
    line->startColor = line->endColor = Color::white();
    line->material.color = Color(0, 1, 0, 1);
    PixelBuffer px = Capture();
    EXPECT_EQ(PixelAtWorld(px, *cam, {0, 0}), GREEN);
    // The half width is 0.2, so 0.15 off the centre line is still covered, while 0.5 is not.
    EXPECT_EQ(PixelAtWorld(px, *cam, {-1.5f, 0.15f}), GREEN);
    EXPECT_EQ(PixelAtWorld(px, *cam, {2.1f, 1.0f}), GREEN);
    EXPECT_EQ(PixelAtWorld(px, *cam, {0, 0.5f}), BLACK);
    EXPECT_EQ(PixelAtWorld(px, *cam, {-2.5f, 0}), BLACK);
}
