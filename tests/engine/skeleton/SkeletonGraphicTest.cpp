// A skeleton drawn in a canvas: it animates on unscaled time, draws in canvas order and is
// clipped by masks.

#include <gtest/gtest.h>

#include "engine/content/Resources.hpp"
#include "engine/skeleton/SkeletonGraphic.hpp"
#include "engine/ui/Mask.hpp"
#include "tests/engine/ui/UiTestSupport.hpp"

using namespace engine;

namespace {

class SkeletonGraphicTest : public uitest::UiTest {
protected:
    SkeletonGraphicTest() { options.offscreenRenderer = true; }

    // A humanoid in a canvas rect at (x, y), standing on the rect's pivot.
    SkeletonGraphic* MakeSoldier(GameObject* parent, float x, float y) {
        GameObject* go = MakeRect("Soldier", parent, x, y, 200, 300);
        uitest::UiTest::RT(go)->SetPivot({0.5f, 0.0f});
        go->SetActive(false);
        auto* g = go->AddComponent<SkeletonGraphic>();
        g->skeletonDataAsset = Resources::Load<SkeletonDataAsset>("Skeletons/humanoid");
        g->initialSkinName = "friendly";
        g->startingAnimation = "run";
        g->scale = 1.5f;
        go->SetActive(true);
        return g;
    }

    static int Painted(const PixelBuffer& p, int x0, int y0, int x1, int y1) {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                if (p.GetPixel(x, y).a > 0 && (p.GetPixel(x, y).r > 20 || p.GetPixel(x, y).g > 20)) ++n;
        return n;
    }
};

}  // namespace

TEST_F(SkeletonGraphicTest, IsReadyAndKeepsAnimatingWhileTheGameIsPaused) {
    GameObject* canvas = MakeCanvas("Canvas");
    SkeletonGraphic* g = MakeSoldier(canvas, 300, 100);
    ASSERT_TRUE(g->IsValid());
    Time::SetTimeScale(0.0f);
    float before = g->state()->GetCurrent(0)->GetTrackTime();
    Step(30);
    EXPECT_NEAR(g->state()->GetCurrent(0)->GetTrackTime() - before, 0.5f, 1e-3f);
}

TEST_F(SkeletonGraphicTest, DrawsInsideItsCanvasAndAMaskClipsIt) {
    GameObject* canvas = MakeCanvas("Canvas");
    // Black backdrop so that only the soldier paints.
    MakeImage("Backdrop", canvas, 0, 0, 1280, 720, Color::black());
    MakeSoldier(canvas, 300, 100);
    Step(2);
    PixelBuffer full = Capture();
    // Screen rows run from the top: the soldier stands on y = 100 (from the bottom), ~230 px tall.
    const int top = 720 - 100 - 240, bottom = 720 - 100;
    const int whole = Painted(full, 200, top, 400, bottom);
    EXPECT_GT(whole, 4000) << "the soldier is drawn where its rect is";
    EXPECT_EQ(Painted(full, 600, 0, 1280, 720), 0) << "and nowhere else";

    // Under a mask that covers only its lower half, the upper half is clipped away.
    GameObject* maskObject = MakeImage("Mask", canvas, 150, 100, 300, 100)->gameObject();
    maskObject->AddComponent<Mask>()->showMaskGraphic = false;
    GameObject* masked = MakeSoldier(maskObject, 150, 0)->gameObject();
    (void)masked;
    Object::DestroyImmediate(GameObject::Find("Canvas/Soldier"));
    Step(2);
    PixelBuffer clipped = Capture();
    EXPECT_GT(Painted(clipped, 200, 720 - 200, 400, 720 - 100), 500) << "the part inside the mask shows";
    EXPECT_EQ(Painted(clipped, 200, top, 400, 720 - 205), 0) << "the part above the mask is clipped";
}
