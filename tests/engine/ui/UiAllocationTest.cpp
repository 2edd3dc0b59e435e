// A menu has hundreds of graphics and a HUD sets its texts every frame: once warmed up, the UI's
// part of a frame (pointer events, canvas updates, drawing) must not touch the heap. Counts every
// operator new of this test binary while those run.

#include "engine/render/RenderBatch.hpp"
#include "engine/ui/ContentSizeFitter.hpp"
#include "engine/ui/HorizontalOrVerticalLayoutGroup.hpp"
#include "engine/ui/LayoutElement.hpp"
#include "engine/ui/Mask.hpp"
#include "engine/ui/ScrollRect.hpp"
#include "engine/ui/Text.hpp"
#include "tests/engine/ui/UiTestSupport.hpp"
#include "tests/support/CountingAllocator.hpp"

namespace uitest {
namespace {

// Draw is the render system's to call; the test calls it into a batch of its own.
class DrawableCanvas : public Canvas {
public:
    using Canvas::Draw;
};

TEST(UiAllocationTest, AWarmedUpUiFrameAllocatesNothing) {
    testsupport::TempDir data;
    EngineOptions options;
    options.headless = true;
    options.seeded = true;
    options.contentDir = testsupport::ContentDir();
    options.dataDir = data.path().string();
    Log::SetConsoleLevel(LogLevel::Error);
    Engine::Init(options);
    {
        GameObject* canvasGo = GameObject::CreateUI("Canvas");
        auto* canvas = canvasGo->AddComponent<DrawableCanvas>();
        canvasGo->AddComponent<GraphicRaycaster>();
        auto* scaler = canvasGo->AddComponent<CanvasScaler>();
        scaler->uiScaleMode = ScaleMode::SCALE_WITH_SCREEN_SIZE;
        Text* hud = UiTest::MakeRect("Hud", canvasGo, 20, 660, 300, 40)->AddComponent<Text>();
        hud->text = "Gold: 0";
        // A gliding list of 30 labelled buttons in a mask, and a row of sliced, filled images.
        GameObject* view = UiTest::MakeImage("View", canvasGo, 800, 100, 300, 400)->gameObject();
        view->AddComponent<Mask>();
        auto* scroll = view->AddComponent<ScrollRect>();
        GameObject* content = UiTest::MakeRect("Content", view, 0, 0, 300, 10);
        UiTest::RT(content)->SetAnchors({0, 1}, {1, 1});
        UiTest::RT(content)->SetPivot({0.5f, 1});
        UiTest::RT(content)->SetSizeDelta({0, 0});
        content->AddComponent<VerticalLayoutGroup>()->childForceExpandHeight = false;
        content->AddComponent<ContentSizeFitter>()->verticalFit = FitMode::PREFERRED_SIZE;
        for (int i = 0; i < 30; ++i) {
            Button* b = UiTest::MakeButton("Item", content, 0, 0, 10, 10);
            b->gameObject()->AddComponent<LayoutElement>()->preferredHeight = 48;
            auto* label = UiTest::MakeRect("Label", b->gameObject(), 0, 0, 200, 40)->AddComponent<Text>();
            label->text = "Item " + std::to_string(i);
        }
        scroll->content = UiTest::RT(content);
        scroll->horizontal = false;
        scroll->movementType = MovementType::CLAMPED;
        scroll->decelerationRate = 0.9f;
        for (int i = 0; i < 8; ++i) {
            Image* meter = UiTest::MakeImage("Meter", canvasGo, 20.0f + 60.0f * i, 20, 50, 50);
            meter->imageType = i % 2 ? ImageType::FILLED : ImageType::SLICED;
            meter->fillMethod = FillMethod::RADIAL_360;
            meter->fillAmount = 0.6f;
        }
        InputQueue::MouseMove({900, 300});  // hovering a list button all along

        RenderBatch batch;
        EventSystem* events = EventSystem::current();
        auto frame = [&](bool count) {
            Engine::Tick(1.0f / 60.0f);
            hud->SetText("Gold: 12");  // the same text each frame, as a HUD does
            testsupport::countingAllocations = count;
            events->EarlyUpdate();
            events->Render();
            batch.Begin(nullptr, Affine2D{}, nullptr);
            canvas->Draw(batch);
            batch.Flush();
            testsupport::countingAllocations = false;
        };
        for (int i = 0; i < 10; ++i) frame(false);
        scroll->SetVelocity({0, 300});
        frame(false);
        testsupport::allocationCount = 0;
        for (int i = 0; i < 30; ++i) frame(true);
        EXPECT_EQ(testsupport::allocationCount.load(), 0);
        EXPECT_GT(UiTest::RT(content)->anchoredPosition().y, 50.0f) << "the list glided while counted";
        EXPECT_GT(batch.triangleCount(), 100);
    }
    Engine::Shutdown();
}

}  // namespace
}  // namespace uitest
