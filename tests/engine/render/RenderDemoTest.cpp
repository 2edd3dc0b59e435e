// The RenderDemo scene: it loads without errors, draws in the order its content asks for,
// and makes a screenshot. Set VORNHAL_RENDER_DEMO_PNG to keep the picture somewhere.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "engine/content/SceneManager.hpp"
#include "engine/render/ParticleSystem.hpp"
#include "engine/render/Texture.hpp"
#include "tests/engine/render/RenderTestSupport.hpp"

using namespace engine;
using namespace rendertest;

namespace {

class RenderDemoTest : public OffscreenTest {
protected:
    RenderDemoTest() {
        options.width = 1280;
        options.height = 720;
    }

    int IndexOf(const std::vector<Renderer*>& order, const std::string& name) {
        for (std::size_t i = 0; i < order.size(); ++i)
            if (order[i]->gameObject()->name() == name) return static_cast<int>(i);
        ADD_FAILURE() << name << " is not drawn";
        return -1;
    }
};

}  // namespace

TEST_F(RenderDemoTest, LoadsDrawsInOrderAndMakesAScreenshot) {
    ASSERT_TRUE(SceneManager::LoadSceneNow("RenderDemo"));
    Step(45);
    for (const LogLine& l : log->Lines()) EXPECT_NE(l.level, LogLevel::Error) << l.text;

    Camera* cam = Camera::main();
    ASSERT_NE(cam, nullptr);
    const auto order = render().DrawOrder(*cam);
    auto before = [&](const char* a, const char* b) {
        EXPECT_LT(IndexOf(order, a), IndexOf(order, b)) << a << " / " << b;
    };
    before("Far Hills", "Near Hills");    // order within Background
    before("Near Hills", "Sign");         // Background under Default
    before("Sign", "English");            // order within Default
    before("Blue Square", "Red Square");  // order beats z
    before("Back Tree", "Front Tree");    // the lower one in front
    before("Crate High", "Crate Middle");
    before("Crate Middle", "Crate Low");
    before("Red Square", "Crate High");  // Default under Stage
    before("Coin", "Rope");              // order within Foreground
    before("Rope", "Sparks");            // Effects over Foreground
    auto* sparks = GameObject::Find("Sparks")->GetComponent<ParticleSystem>();
    EXPECT_GT(sparks->particleCount(), 20);

    PixelBuffer px = Capture();
    EXPECT_EQ(PixelAtWorld(px, *cam, {-8.5f, 4.6f}), (Color32{0x9f, 0xd3, 0xf0, 255}));  // sky
    EXPECT_EQ(PixelAtWorld(px, *cam, {-3.0f, -0.1f}), RED);  // red square over the blue one
    EXPECT_EQ(PixelAtWorld(px, *cam, {-3.7f, 0.6f}), BLUE);

    const char* keep = std::getenv("VORNHAL_RENDER_DEMO_PNG");
    const std::string file = keep && *keep ? keep : (dataDir->path() / "RenderDemo.png").string();
    ASSERT_TRUE(render().SaveScreenshot(file));
    auto image = Texture::LoadFile(file);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->width(), 1280);
    EXPECT_EQ(image->height(), 720);
}
