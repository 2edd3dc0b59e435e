// The render batch: device-space mapping, merging of draws, clip commands and bad input.

#include <gtest/gtest.h>

#include "engine/render/RenderBatch.hpp"
#include "tests/engine/render/RenderTestSupport.hpp"

using namespace engine;
using namespace rendertest;

namespace {

// Tests how the batch turns quads and triangles into vertices, indices and commands. A test calls
// Begin with a world-to-device transform, adds draws or clips, and inspects the queued commands
// before Flush empties them. Draw and triangle counts are read after Flush. Order matters
// throughout, since only neighbouring draws can share a command.
class BatchTest : public RenderTest {
protected:
    // Corners, uv rect and colour are fixed, so texture and blend mode are all that can keep two
    // of these quads apart.
    static void Quad(RenderBatch& b, const Texture* t, BlendMode blend = BlendMode::ALPHA) {
        Vector2 c[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
        b.AddQuad(t, c, Rect{0, 0, 1, 1}, Color::white(), blend);
    }
};

}  // namespace

TEST_F(BatchTest, ConsecutiveDrawsWithTheSameTextureAndBlendMerge) {
    auto a = Texture::CreateSolid(2, 2, RED);
    auto b = Texture::CreateSolid(2, 2, BLUE);
    RenderBatch batch;
    batch.Begin(nullptr, Affine2D{}, nullptr);
    Quad(batch, a.get());
    Quad(batch, a.get());
    Quad(batch, a.get(), BlendMode::ADDITIVE);
    Quad(batch, b.get());
    Quad(batch, nullptr);
    Quad(batch, nullptr);
    // Six quads give four commands: two with texture a, one additive, one with b and two without a
    // texture. A merged pair holds 2 x 4 = 8 vertices and 2 x 6 = 12 indices.
    ASSERT_EQ(batch.commands().size(), 4u);
    EXPECT_EQ(batch.commands()[0].indexCount, 12);
    EXPECT_EQ(batch.commands()[0].vertexCount, 8);
    EXPECT_EQ(batch.commands()[1].blend, BlendMode::ADDITIVE);
    EXPECT_EQ(batch.commands()[2].texture, b.get());
    EXPECT_EQ(batch.commands()[3].texture, nullptr);
    EXPECT_EQ(batch.commands()[3].indexCount, 12);
    // Indices count from the command's first vertex.
    for (const auto& c : batch.commands())
        for (int i = 0; i < c.indexCount; ++i) {
            // firstIndex locates the command within the shared index list, while the values found
            // there restart at 0 for each command, so a merged pair uses 0 to 7.
            const int index = batch.indices()[static_cast<std::size_t>(c.firstIndex + i)];
            EXPECT_GE(index, 0);
            EXPECT_LT(index, c.vertexCount);
        }
    batch.Flush();
    EXPECT_EQ(batch.drawCallCount(), 4);
    // Six quads of two triangles each; merging lowers the draw calls but not this count.
    EXPECT_EQ(batch.triangleCount(), 12);
    EXPECT_TRUE(batch.commands().empty());
}

TEST_F(BatchTest, PositionsMapToDevicePixelsAndSnap) {
    Affine2D m;  // 10 pixels per unit, y down, origin at (100, 50)
    m.a = 10;
    m.d = -10;
    m.tx = 100;
    m.ty = 50;
    RenderBatch batch;
    batch.Begin(nullptr, m, nullptr);
    EXPECT_FLOAT_EQ(batch.pixelsPerUnit(), 10.0f);
    // The matrix sends (x, y) to (100 + 10x, 50 - 10y), so these corners land on x 100 and 120, y
    // 50 and 40.
    Vector2 c[4] = {{0, 0}, {2, 0}, {2, 1}, {0, 1}};
    batch.AddQuad(nullptr, c, Rect{0.25f, 0.5f, 0.5f, 0.25f}, Color(1, 0.5f, 0, 0.25f));
    ASSERT_EQ(batch.vertices().size(), 4u);
    // The device's top-left corner comes first (the software backend copies such quads
    // texel for texel); find the others by place.
    auto corner = [&](float x, float y) -> const RenderVertex& {
        // Exact comparison works because the expected corners are whole numbers. If none matches,
        // the test is marked failed and the first vertex stands in, so the lines after it still
        // have something to read.
        for (const RenderVertex& v : batch.vertices())
            if (v.x == x && v.y == y) return v;
        ADD_FAILURE() << "no vertex at " << x << "," << y;
        return batch.vertices()[0];
    };
    // The corner (0, 1) was passed last but is stored first, since it maps to the top-left at
    // (100, 40).
    EXPECT_FLOAT_EQ(batch.vertices()[0].x, 100);
    EXPECT_FLOAT_EQ(batch.vertices()[0].y, 40);
    const RenderVertex& bl = corner(100, 50);
    const RenderVertex& tr = corner(120, 40);
    EXPECT_FLOAT_EQ(bl.x, 100);
    EXPECT_FLOAT_EQ(bl.y, 50);
    EXPECT_FLOAT_EQ(tr.x, 120);
    EXPECT_FLOAT_EQ(tr.y, 40);
    EXPECT_FLOAT_EQ(bl.u, 0.25f);  // bottom-left takes the uv rect's bottom (v down)
    // The bottom edge is the rect's y plus its height, 0.5 + 0.25, and the top edge is 0.5.
    EXPECT_FLOAT_EQ(bl.v, 0.75f);
    EXPECT_FLOAT_EQ(tr.v, 0.5f);
    // Channels are rounded, not cut off: 0.5 x 255 = 127.5 becomes 128 and 0.25 x 255 = 63.75
    // becomes 64.
    EXPECT_EQ(bl.g, 128);
    EXPECT_EQ(bl.a, 64);
    // Unsnapped, the point maps to (101.23, 45.44), and snapping moves it to the nearest whole
    // device pixel.
    const Vector2 snapped = batch.ToDevice(batch.SnapToPixel({0.123f, 0.456f}));
    EXPECT_FLOAT_EQ(snapped.x, 101.0f);
    EXPECT_FLOAT_EQ(snapped.y, 45.0f);
}

TEST_F(BatchTest, ClipsNestAndOpenOnesCloseAtFlush) {
    RenderBatch batch;
    Affine2D screen;  // screen pixels to a 100-pixel-tall device
    screen.d = -1;
    screen.ty = 100;
    batch.Begin(nullptr, screen, nullptr);
    batch.PopClipRect();  // nothing open: ignored
    batch.PushClipRect(Rect{10, 20, 30, 40});
    Quad(batch, nullptr);
    batch.PushClipRect(Rect{0, 0, 5, 5});
    // Push, quad, push. The pop with nothing open must not leave a command behind.
    ASSERT_EQ(batch.commands().size(), 3u);
    EXPECT_EQ(batch.commands()[0].kind, RenderBatch::Command::Kind::PUSH_CLIP);
    // Rows 20 to 60 counted from the bottom become 40 to 80 from the top, so the device rect
    // starts at 100 - 60 = 40.
    EXPECT_EQ(batch.commands()[0].clip, (RectInt{10, 40, 30, 40}));  // y flipped into device rows
    batch.Flush();
    EXPECT_TRUE(batch.commands().empty());
}

TEST_F(BatchTest, TrianglesWithBadIndicesAreDroppedAndLogged) {
    DrawVertex v[3] = {
        {{0, 0}, {0, 0}, Color::white()}, {{1, 0}, {1, 0}, Color::white()}, {{0, 1}, {0, 1}, Color::white()}};
    const int good[3] = {0, 1, 2};
    const int bad[3] = {0, 1, 3};
    RenderBatch batch;
    batch.Begin(nullptr, Affine2D{}, nullptr);
    batch.AddTriangles(nullptr, v, 3, bad, 3);
    // One index out of range rejects the whole call, and the vertices are not kept either.
    EXPECT_TRUE(batch.vertices().empty());
    EXPECT_TRUE(log->Contains(LogLevel::Error, "index outside its 3 vertices"));
    batch.AddTriangles(nullptr, v, 3, good, 3);
    batch.AddTriangles(nullptr, v, 3, nullptr, 0);  // three at a time
    batch.AddTriangles(nullptr, v, 2, nullptr, 0);  // not a whole triangle: no indices
    ASSERT_EQ(batch.commands().size(), 1u);
    // The indexed triangle and the one without indices merge into one command of 3 + 3 indices;
    // the call with two vertices adds nothing.
    EXPECT_EQ(batch.commands()[0].indexCount, 6);
    batch.Flush();
    EXPECT_EQ(batch.triangleCount(), 2);
}
