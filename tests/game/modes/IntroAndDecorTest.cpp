// The intro's skip and camera switch, and the level decor: the sunset sky and the props frozen on
// a random frame.

#include <string>
#include <vector>

#include "engine/anim/Animator.hpp"
#include "engine/anim/AnimatorController.hpp"
#include "engine/content/Instantiate.hpp"
#include "engine/content/Resources.hpp"
#include "engine/content/SceneManager.hpp"
#include "engine/render/Camera.hpp"
#include "engine/render/SpriteRenderer.hpp"
#include "engine/ui/Canvas.hpp"
#include "game/frontend/LoadingScreen.hpp"
#include "game/modes/GotoRandomAndStop.hpp"
#include "game/modes/Intro.hpp"
#include "game/modes/IntroCameraSwitcher.hpp"
#include "game/modes/SunSetAnimator.hpp"
#include "tests/support/TestSupport.hpp"

using namespace engine;

namespace {

class IntroAndDecorTest : public testsupport::EngineTest {
protected:
    // Builds the controller from JSON text, so a test can name just the states it needs. A bad
    // controller is reported with EXPECT, since ASSERT cannot be used in a function that returns a
    // value.
    static Animator* MakeAnimator(const std::string& name, std::string_view controllerJson) {
        auto* go = GameObject::Create(name);
        auto* a = go->AddComponent<Animator>();
        a->controller = AnimatorController::FromJson(controllerJson, "test");
        EXPECT_NE(a->controller, nullptr);
        return a;
    }
};

// ---------------------------------------------------------------- sunset sky

TEST_F(IntroAndDecorTest, TheSkySlidesTowardItsGoalAndStaysThere) {
    // The share of the length that has passed, held at 1, blends each start value into its goal.
    // At 5 s of 10 s the share is 0.5, so the offset is 0.5 - 0.5 * 0.5 = 0.25 and the scale is
    // 0.5 + 0.25 * 0.5 = 0.625. At 25 s of 10 s the goal is kept, and a length of 0 s also ends at
    // the goal.
    struct Case {
        float seconds;
        float length;
        float offsetY;
        float scaleY;
    };
    // From offset 0.5, scale 0.5 toward offset 0, scale 0.75 over the length.
    for (const Case c : {Case{0.0f, 10.0f, 0.5f, 0.5f}, Case{5.0f, 10.0f, 0.25f, 0.625f},
                         Case{25.0f, 10.0f, 0.0f, 0.75f}, Case{1.0f, 0.0f, 0.0f, 0.75f}}) {
        auto* go = GameObject::Create("Sky");
        auto* sprite = go->AddComponent<SpriteRenderer>();
        // An uneven colour, so the check on green below would notice if the sky replaced the whole
        // material instead of changing only its texture placement.
        sprite->material.color = Color(1.0f, 0.5f, 0.5f, 1.0f);
        auto* sky = go->AddComponent<SunSetAnimator>();
        sky->animationLengthInSeconds = c.length;
        sky->initialOffsetY = 0.5f;
        sky->goalOffsetY = 0.0f;
        sky->initialYScale = 0.5f;
        sky->goalYScale = 0.75f;
        Step(1, 0.0f);  // starts, no time passes
        // Set only after the first frame, so that nothing done at the start can overwrite it. The
        // next frame also lasts 0 s, which leaves exactly this time to be shown.
        sky->timePassed = c.seconds;
        Step(1, 0.0f);
        const Material& m = sprite->material;
        // The horizontal offset and scale are not among the values set above; they are the same in
        // each case, whatever the time or length.
        EXPECT_NEAR(m.mainTextureOffset.x, 0.2f, 1e-6f);
        EXPECT_NEAR(m.mainTextureScale.x, 0.5f, 1e-6f);
        EXPECT_NEAR(m.mainTextureOffset.y, c.offsetY, 1e-5f) << c.seconds << " s of " << c.length;
        EXPECT_NEAR(m.mainTextureScale.y, c.scaleY, 1e-5f) << c.seconds << " s of " << c.length;
        EXPECT_FLOAT_EQ(m.color.g, 0.5f) << "the rest of the renderer's material is kept";
        Object::Destroy(go);
    }
}

TEST_F(IntroAndDecorTest, TheSkyRunsOnScaledTime) {
    auto* go = GameObject::Create("Sky");
    auto* sprite = go->AddComponent<SpriteRenderer>();
    auto* sky = go->AddComponent<SunSetAnimator>();
    // After 1 s of 4 s a quarter of the way is done, so the offset falls from 1 to 0.75. The 5 s
    // that follow at time scale 0 must add nothing. The tolerance of 0.03 s leaves room for one
    // frame of 0.02 s more or less.
    sky->animationLengthInSeconds = 4.0f;
    sky->initialOffsetY = 1.0f;
    sky->goalOffsetY = 0.0f;
    StepSeconds(1.0f, 0.02f);
    Time::SetTimeScale(0.0f);
    StepSeconds(5.0f, 0.02f);
    EXPECT_NEAR(sky->timePassed, 1.0f, 0.03f);
    EXPECT_NEAR(sprite->material.mainTextureOffset.y, 0.75f, 0.01f);
}

// ---------------------------------------------------------------- props on a random still

TEST_F(IntroAndDecorTest, TwoPropsShowDifferentStillsOfOneAnimationAndNeverMove) {
    auto controller = Resources::Load<AnimatorController>("Decor/Animations/Flutter");
    ASSERT_NE(controller, nullptr);
    // The two scripted values are used in the order the props were created: the first prop stops
    // at 0.1 of the animation and the second at 0.6.
    Random::Script({0.1f, 0.6f});
    Animator* props[2];
    for (Animator*& a : props) {
        auto* go = GameObject::Create("Banner");
        a = go->AddComponent<Animator>();
        // Both props share one controller, so the chosen still has to live in each animator and
        // not in the controller.
        a->controller = controller;
        go->AddComponent<GotoRandomAndStop>();
    }
    Step(1);
    const float first = props[0]->GetCurrentAnimatorStateInfo(0).normalizedTime;
    const float second = props[1]->GetCurrentAnimatorStateInfo(0).normalizedTime;
    EXPECT_NEAR(first, 0.1f, 1e-4f);
    EXPECT_NEAR(second, 0.6f, 1e-4f);
    // The rotation is compared as well as the animation time, to show that the still really poses
    // the object: it stays the same for 3 s and differs between the two props.
    const float rotation = props[0]->transform()->localRotation();
    StepSeconds(3.0f);
    EXPECT_FLOAT_EQ(props[0]->GetCurrentAnimatorStateInfo(0).normalizedTime, first);
    EXPECT_FLOAT_EQ(props[1]->GetCurrentAnimatorStateInfo(0).normalizedTime, second);
    EXPECT_FLOAT_EQ(props[0]->transform()->localRotation(), rotation);
    EXPECT_NE(props[0]->transform()->localRotation(), props[1]->transform()->localRotation());
}

TEST_F(IntroAndDecorTest, TheSunsetLevelsBannersStandStillAtDifferentAngles) {
    GameObject* hills = Instantiate(Resources::Load("LevelBackgrounds/Sunset/Middleground"));
    ASSERT_NE(hills, nullptr);
    Step(1);
    std::vector<Animator*> banners = hills->GetComponentsInChildren<Animator>(true);
    // Two banners are needed for the comparison of the first two angles at the end. Stopping here
    // also keeps that indexing within the vector.
    ASSERT_GE(banners.size(), 2u);
    std::vector<float> angles;
    for (Animator* banner : banners) {
        EXPECT_NE(banner->gameObject()->GetComponent<GotoRandomAndStop>(), nullptr);
        // The stop shows as an animator speed of 0, so further frames leave the pose alone.
        EXPECT_FLOAT_EQ(banner->speed, 0.0f);
        angles.push_back(banner->transform()->localRotation());
    }
    StepSeconds(2.0f);
    for (std::size_t i = 0; i < banners.size(); ++i)
        EXPECT_FLOAT_EQ(banners[i]->transform()->localRotation(), angles[i])
            << "banner " << i << " keeps still";
    EXPECT_NE(angles[0], angles[1]);
}

// ---------------------------------------------------------------- intro

TEST_F(IntroAndDecorTest, TheCanvasUsesTheIntroCameraOnlyDuringTheExceptedStates) {
    auto* mainObject = GameObject::Create("Main Camera");
    // The switcher is never handed this camera. The tag marks it as the scene's main camera, which
    // the canvas is expected to use outside the intro states.
    mainObject->SetTag("MainCamera");
    Camera* sceneCamera = mainObject->AddComponent<Camera>();
    Camera* introCamera = GameObject::Create("Intro Camera")->AddComponent<Camera>();
    Animator* sequence = MakeAnimator("Sequence", R"({"layers": [{"states": [
        {"name": "Scene6"}, {"name": "Scene7"}, {"name": "Scene8"}, {"name": "Scene9"}]}]})");
    auto* ui = GameObject::CreateUI("Canvas");
    Canvas* canvas = ui->AddComponent<Canvas>();
    auto* switcher = ui->AddComponent<IntroCameraSwitcher>();
    // Despite the field's name this is the intro camera, the one the canvas gets in Scene7 and
    // Scene8; Scene6 and Scene9 give the scene's own camera.
    switcher->mainCamera = introCamera;
    switcher->animator = sequence;

    struct Case {
        const char* state;
        Camera* expected;
    };
    for (const Case c : {Case{"Scene6", sceneCamera}, Case{"Scene7", introCamera},
                         Case{"Scene8", introCamera}, Case{"Scene9", sceneCamera}}) {
        // Jumps to the start of the state on layer 0. The frame after it lets the switcher read
        // the new state and set the canvas camera.
        sequence->Play(c.state, 0, 0.0f);
        Step(1);
        EXPECT_EQ(canvas->worldCamera.Get(), c.expected) << c.state;
    }
}

TEST_F(IntroAndDecorTest, SkippingTwiceGivesOneLoadIntoTheBattle) {
    // This fixture loads no scene of its own, so the name is read here for the later check of
    // where the load came from.
    const std::string before = SceneManager::GetActiveScene().name();
    auto* skipButton = GameObject::Create("Skip");
    // The button and the camera start switched off and the sequence on, the reverse of what is
    // expected later, so each change made by the intro can be seen.
    skipButton->SetActive(false);
    auto* sequenceObject = GameObject::Create("Sequence");
    auto* cameraObject = GameObject::Create("Main Camera");
    cameraObject->SetActive(false);
    auto* intro = GameObject::Create("Intro")->AddComponent<Intro>();
    intro->skip = skipButton;
    intro->sequence = sequenceObject;
    intro->mainCamera = cameraObject;
    // This component sits on the sequence object, which the first skip turns off. Its Skip is
    // called directly below, in place of the animation event.
    auto* atEnd = sequenceObject->AddComponent<SkipIntroAtEnd>();
    atEnd->intro = intro;
    Step(1);
    EXPECT_TRUE(skipButton->activeSelf()) << "shown when the intro starts";

    intro->Skip();  // the button
    const auto firstLoad = LoadingScreen::loadingAsyncOperation;
    ASSERT_NE(firstLoad, nullptr);
    EXPECT_FALSE(skipButton->activeSelf());
    EXPECT_FALSE(sequenceObject->activeSelf());
    EXPECT_TRUE(cameraObject->activeSelf());
    // Reaches the same intro a second time. No new operation may replace the pending one, and the
    // remembered scene must still be the one the intro ran in.
    atEnd->Skip();  // the event at the end of the sequence, while the first load is pending
    EXPECT_EQ(LoadingScreen::loadingAsyncOperation, firstLoad) << "the second request is ignored";
    EXPECT_EQ(LoadingScreen::previousLevel, std::optional<std::string>(before));
    StepSeconds(0.5f);
    EXPECT_EQ(SceneManager::GetActiveScene().name(), "Game");
}

}  // namespace
