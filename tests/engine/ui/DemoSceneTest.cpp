// The EngineDemo scene: it loads without a content error and its UI is laid out.

#include <filesystem>

#include "engine/content/SceneManager.hpp"
#include "engine/ui/ScrollRect.hpp"
#include "engine/ui/Text.hpp"
#include "tests/engine/ui/UiTestSupport.hpp"

namespace uitest {

class DemoSceneTest : public UiTest {};

TEST_F(DemoSceneTest, LoadsCleanlyAndLaysOutItsList) {
    // Fatal, as the later checks would look for objects in a scene that never loaded.
    ASSERT_TRUE(SceneManager::LoadSceneNow("EngineDemo"));
    Step(30);
    // Scans the lines logged through loading and all 30 frames, so a content error that appears
    // after the load counts as well.
    for (const auto& line : log->Lines()) EXPECT_NE(line.level, LogLevel::Error) << line.text;
    GameObject* content = GameObject::Find("Canvas/RightPanel/ScrollView/Content");
    ASSERT_TRUE(content);
    // The height below adds up as 2 x 10 padding + 20 x 52 items + 19 x 8 gaps = 20 + 1040 + 152 =
    // 1212.
    EXPECT_EQ(content->transform()->childCount(), 20);
    // Padding 10 at each end, 20 items of 52 with 8 between them.
    EXPECT_FLOAT_EQ(RT(content)->rect().height, 1212.0f);
    PixelBuffer p = Capture();
    const Color32 titleBar = ScreenPixel(p, 200, 668), sky = ScreenPixel(p, 640, 560);
    EXPECT_LT(titleBar.r, 60) << "the title bar's panel is dark";
    EXPECT_GT(sky.b, 200) << "the world shows between the panels";
}

}  // namespace uitest

namespace uitest {

class DemoSceneAt1080pTest : public UiTest {
protected:
    // Set in the constructor, because GoogleTest runs it before SetUp(), where the base fixture
    // does its preparation.
    DemoSceneAt1080pTest() {
        options.width = 1920;
        options.height = 1080;
    }
};

TEST_F(DemoSceneAt1080pTest, TheUiScalesWithTheScreen) {
    ASSERT_TRUE(SceneManager::LoadSceneNow("EngineDemo"));
    Step(10);
    auto* canvas = GameObject::Find("Canvas")->GetComponent<Canvas>();
    EXPECT_FLOAT_EQ(canvas->scaleFactor(), 1.5f);
    Vector3 corners[4];
    RT(GameObject::Find("Canvas/LeftPanel"))->GetWorldCorners(corners);
    // The panel is 380 units wide, so at a factor of 1.5 it has to span 570 pixels.
    EXPECT_NEAR(corners[2].x - corners[0].x, 380.0f * 1.5f, 0.01f);
    const auto out = dataDir->path() / "demo1080.png";
    ASSERT_TRUE(RenderSystem::instance()->SaveScreenshot(out.string()));
    // The size stands in for content: a picture of one flat colour compresses far better than one
    // with panels and text. file_size() throws if the file is missing.
    EXPECT_GT(std::filesystem::file_size(out), 10000u);
}

}  // namespace uitest
