// The small components content puts on menu and battle objects: named animation hooks, random
// replays, the weighted idle picker and the skeleton helpers, the canvas camera binding and the
// one-frame animator hold.

#include <array>
#include <string>
#include <vector>

#include "engine/anim/Animator.hpp"
#include "engine/anim/AnimatorController.hpp"
#include "engine/content/Resources.hpp"
#include "engine/input/InputQueue.hpp"
#include "engine/render/Camera.hpp"
#include "engine/render/Sprite.hpp"
#include "engine/render/SpriteRenderer.hpp"
#include "engine/skeleton/SkeletonAnimation.hpp"
#include "engine/ui/Canvas.hpp"
#include "game/frontend/AnimateAfterLoad.hpp"
#include "game/frontend/AnimationActions.hpp"
#include "game/frontend/AnimationTimeOffset.hpp"
#include "game/frontend/Example_move.hpp"
#include "game/frontend/SetCanvasCameraToMain.hpp"
#include "game/frontend/SkeletalAnimationOffset.hpp"
#include "game/frontend/SkeletalAnimationRandomator.hpp"
#include "game/frontend/SkeletalAnimatorWhenGamePaused.hpp"
#include "game/frontend/SkeletalSlots.hpp"
#include "tests/support/TestSupport.hpp"

using namespace engine;
using namespace engine::rig;

namespace {

// Helpers hand out objects that are still inactive. A test can then add components, set their
// fields and script Random before SetActive(true) starts them.
class PresentationBehavioursTest : public testsupport::EngineTest {
protected:
    // Builds an inactive, looping humanoid. Pass out when the test needs the object itself, since
    // it must call SetActive(true) before the skeleton runs.
    static SkeletonAnimation* MakeHumanoid(const std::string& animation, GameObject** out = nullptr) {
        auto* go = GameObject::Create("Figure");
        go->SetActive(false);
        auto* s = go->AddComponent<SkeletonAnimation>();
        s->skeletonDataAsset = Resources::Load<SkeletonDataAsset>("Skeletons/humanoid");
        s->initialSkinName = "friendly";
        s->animationName = animation;
        s->loop = true;
        if (out) *out = go;
        return s;
    }

    // Builds an inactive animator. The controller check is non-fatal because a function that
    // returns a value cannot use ASSERT, so a failed load is reported and the animator still comes
    // back.
    static Animator* MakeFlutter(const std::string& name) {
        auto* go = GameObject::Create(name);
        go->SetActive(false);
        auto* a = go->AddComponent<Animator>();
        a->controller = Resources::Load<AnimatorController>("Decor/Animations/Flutter");
        EXPECT_NE(a->controller, nullptr);
        return a;
    }

    // An empty track gives an empty string, so a comparison fails with a readable message instead
    // of dereferencing null.
    static std::string Track0(SkeletonAnimation* s) {
        TrackEntry* e = s->state()->GetCurrent(0);
        return e ? e->GetAnimation().GetName() : "";
    }
};

// ---------------------------------------------------------------- named animation hooks

TEST_F(PresentationBehavioursTest, AnAnimationActionFiresEveryRowOfItsNameInOrder) {
    auto* actions = GameObject::Create("Panel")->AddComponent<AnimationActions>();
    actions->events.resize(4);
    const std::array<const char*, 4> names{"Open", "Close", "Open", ""};
    std::vector<int> fired;
    for (int i = 0; i < 4; ++i) {
        actions->events[static_cast<std::size_t>(i)].name = names[static_cast<std::size_t>(i)];
        // The row number is captured by value, so each listener records its own row; the list is
        // captured by reference and outlives all the invokes below.
        actions->events[static_cast<std::size_t>(i)].actionEvent.AddListener(
            [&fired, i] { fired.push_back(i); });
    }

    actions->InvokeAnimationAction("Open");
    EXPECT_EQ(fired, (std::vector<int>{0, 2})) << "both rows named Open, in order";
    fired.clear();
    // An unknown name fires no row, and the row with the empty name does not act as a catch-all.
    actions->InvokeAnimationAction("Missing");
    EXPECT_TRUE(fired.empty());
    actions->InvokeAnimationAction("Close");
    EXPECT_EQ(fired, (std::vector<int>{1}));
}

// ---------------------------------------------------------------- random replays

TEST_F(PresentationBehavioursTest, TheStateReplaysFromItsStartAfterTheDrawnWaitAndAgainAfterANewDraw) {
    Animator* animator = MakeFlutter("Flag");
    auto* offset = animator->gameObject()->AddComponent<AnimationTimeOffset>();
    offset->animation = "Flutter";
    offset->randomPeriodToWaitFor = 2.0f;
    offset->constantPeriodToWaitFor = 0.5f;
    // Each wait is the constant part plus the draw times the random part: 0.5 + 0.5 x 2.0 = 1.5
    // and 0.5 + 0.25 x 2.0 = 1.0. The script is set before the object is shown so that the first
    // wait already uses it.
    Random::Script({0.5f, 0.25f});  // waits of 1.5 s, then 1.0 s
    animator->gameObject()->SetActive(true);

    StepSeconds(1.4f, 0.02f);
    EXPECT_FLOAT_EQ(animator->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.0f)
        << "stopped until the timer";
    StepSeconds(0.6f, 0.02f);  // replayed at 1.5 s, then 0.5 s of play
    const float afterFirst = animator->GetCurrentAnimatorStateInfo(0).normalizedTime;
    // 2.0 s have passed, so the state has played 0.5 s of its 1.2 s, about 0.42 in normalized
    // time.
    EXPECT_NEAR(afterFirst, 0.5f / 1.2f, 0.05f);
    StepSeconds(0.6f, 0.02f);  // replayed again at 2.5 s
    // At 2.6 s the second replay is 0.1 s old, about 0.08. Without the restart the state would be
    // 1.1 s in, about 0.92, so the check tells the two apart.
    EXPECT_NEAR(animator->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.1f / 1.2f, 0.05f);
    EXPECT_TRUE(offset->IsInvoking("SetAnimation")) << "re-armed";
}

TEST_F(PresentationBehavioursTest, ShowingTheObjectAgainLeavesOneReplayArmed) {
    Animator* animator = MakeFlutter("Flag");
    auto* offset = animator->gameObject()->AddComponent<AnimationTimeOffset>();
    offset->animation = "Flutter";
    offset->constantPeriodToWaitFor = 1.0f;
    animator->gameObject()->SetActive(true);
    StepSeconds(0.5f, 0.02f);
    // Hiding has to drop the pending timer; otherwise showing the object again would leave two of
    // them running.
    animator->gameObject()->SetActive(false);
    animator->gameObject()->SetActive(true);
    // The first timer would have fired at 1.0 s; only the one armed at 0.5 s may fire (at 1.5 s).
    StepSeconds(0.8f, 0.02f);
    // 1.3 s in total: past the first timer's 1.0 s and before the second one's 1.5 s, so any
    // movement here would come from the stale timer.
    EXPECT_FLOAT_EQ(animator->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.0f);
    StepSeconds(0.4f, 0.02f);
    // At 1.7 s the second timer has fired and the state is playing.
    EXPECT_GT(animator->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.0f);
}

// ---------------------------------------------------------------- weighted idle picker

TEST_F(PresentationBehavioursTest, TheFirstRowWhoseRunningSumExceedsTheDrawIsPicked) {
    auto* picker = GameObject::Create("Figure")->AddComponent<SkeletalAnimationRandomator>();
    picker->animations = {{"stand", 1.0f}, {"run", 3.0f}, {"death", 0.0f}};
    struct Case {
        float r;
        int row;
    };
    // The running sums are 1, 4 and 4. A draw of 0.8 is below 1 and picks row 0; 1.0 does not lie
    // below 1, so it falls to row 1; 4.0 is exceeded by no sum and gives -1. The zero-weight row
    // never raises the sum, so it can't be picked.
    for (const Case c :
         {Case{0.0f, 0}, Case{0.8f, 0}, Case{1.0f, 1}, Case{1.2f, 1}, Case{3.96f, 1}, Case{4.0f, -1}}) {
        EXPECT_EQ(picker->PickIndex(c.r), c.row) << "r = " << c.r;
    }
    picker->animations = {{"stand", 0.0f}};
    // The sum stays 0, which does not exceed even a draw of 0.
    EXPECT_EQ(picker->PickIndex(0.0f), -1) << "no positive weight";
}

TEST_F(PresentationBehavioursTest, WeightsOneThreeAndZeroPickAQuarterThreeQuartersAndNever) {
    GameObject* go = nullptr;
    MakeHumanoid("stand", &go);
    auto* picker = go->AddComponent<SkeletalAnimationRandomator>();
    picker->animations = {{"stand", 1.0f}, {"run", 3.0f}, {"death", 0.0f}};
    go->SetActive(true);
    Step(1);
    ASSERT_FLOAT_EQ(picker->TotalWeight(), 4.0f);
    std::array<int, 3> counts{};
    const int draws = 8000;
    for (int i = 0; i < draws; ++i) {
        const int row = picker->PickIndex(Random::value() * picker->TotalWeight());
        // Fatal, because -1 would index outside the counts on the next line. It also relies on
        // Random::value() staying below 1, as a draw equal to the total picks nothing.
        ASSERT_GE(row, 0);
        ++counts[static_cast<std::size_t>(row)];
    }
    // The tolerance of 0.02 is 160 of the 8000 draws, roughly four standard deviations for a
    // quarter share, so chance alone rarely fails it.
    EXPECT_NEAR(counts[0] / static_cast<float>(draws), 0.25f, 0.02f);
    EXPECT_NEAR(counts[1] / static_cast<float>(draws), 0.75f, 0.02f);
    EXPECT_EQ(counts[2], 0);
}

TEST_F(PresentationBehavioursTest, EachLoopEndSetsTheDrawnAnimationLoopingWithAWorldSpeed) {
    GameObject* go = nullptr;
    SkeletonAnimation* skeleton = MakeHumanoid("stand", &go);
    auto* picker = go->AddComponent<SkeletalAnimationRandomator>();
    picker->animations = {{"stand", 1.0f}, {"run", 3.0f}, {"death", 0.0f}};
    // Every loop draws r = 0.3 x 4 = 1.2 (the run) and the lowest world speed.
    std::vector<float> script;
    // Values are taken in pairs, the row draw first and the speed second. A change in the number
    // or order of draws inside the picker would shift the pairs and break this test.
    for (int i = 0; i < 200; ++i) script.insert(script.end(), {0.3f, 0.0f});
    Random::Script(script);
    go->SetActive(true);
    Step(1);
    // No loop has ended yet, so the animation the skeleton was built with is still on the track.
    EXPECT_EQ(Track0(skeleton), "stand");
    StepSeconds(4.0f);
    EXPECT_EQ(Track0(skeleton), "run");
    EXPECT_TRUE(skeleton->state()->GetCurrent(0)->loop);
    EXPECT_FLOAT_EQ(skeleton->state()->timeScale, SkeletalAnimationRandomator::WORLD_MIN_TIME_SCALE);
}

TEST_F(PresentationBehavioursTest, ADrawEqualToTheTotalChangesNothingForThatLoop) {
    GameObject* go = nullptr;
    SkeletonAnimation* skeleton = MakeHumanoid("stand", &go);
    auto* picker = go->AddComponent<SkeletalAnimationRandomator>();
    // The starting animation is deliberately not among the rows, so any successful pick would show
    // up as a different name on track 0.
    picker->animations = {{"run", 1.0f}, {"attack", 3.0f}};
    // Each draw becomes 1.0 x 4 = 4.0, equal to the total, for which PickIndex returns -1. The
    // picker must then leave both the track and the speed alone.
    Random::Script(std::vector<float>(200, 1.0f));
    go->SetActive(true);
    StepSeconds(4.0f);
    EXPECT_EQ(Track0(skeleton), "stand");
    EXPECT_FLOAT_EQ(skeleton->state()->timeScale, 1.0f);
}

// ---------------------------------------------------------------- skeleton helpers

TEST_F(PresentationBehavioursTest, TheOffsetStartsTrackZeroThatFarIn) {
    GameObject* go = nullptr;
    SkeletonAnimation* skeleton = MakeHumanoid("run", &go);
    go->AddComponent<SkeletalAnimationOffset>()->offset = 0.35f;
    go->SetActive(true);
    // A frame of zero length starts the skeleton without advancing it, so the track time read
    // below is the offset alone.
    Step(1, 0.0f);
    EXPECT_NEAR(skeleton->state()->GetCurrent(0)->GetTrackTime(), 0.35f, 1e-4f);
}

TEST_F(PresentationBehavioursTest, APauseProofSkeletonMovesAtTimeScaleZeroAndAPlainOneDoesNot) {
    GameObject* plainObject = nullptr;
    GameObject* pausedObject = nullptr;
    SkeletonAnimation* plain = MakeHumanoid("run", &plainObject);
    SkeletonAnimation* pauseProof = MakeHumanoid("run", &pausedObject);
    pausedObject->AddComponent<SkeletalAnimatorWhenGamePaused>();
    plainObject->SetActive(true);
    pausedObject->SetActive(true);
    Step(1);
    // Both baselines are taken after the first frame, so only the movement made while paused is
    // compared.
    const float plainBefore = plain->state()->GetCurrent(0)->GetTrackTime();
    const float proofBefore = pauseProof->state()->GetCurrent(0)->GetTrackTime();
    Time::SetTimeScale(0.0f);
    Step(30, 1.0f / 60.0f);
    EXPECT_FLOAT_EQ(plain->state()->GetCurrent(0)->GetTrackTime(), plainBefore);
    // 30 frames of 1/60 s make 0.5 s of unscaled time, which this skeleton must cover although the
    // time scale is 0.
    EXPECT_NEAR(pauseProof->state()->GetCurrent(0)->GetTrackTime() - proofBefore, 0.5f, 1e-3f);
}

TEST_F(PresentationBehavioursTest, SlotRowsApplyInOrderAndABadRowIsLoggedWithoutStoppingTheRest) {
    GameObject* go = nullptr;
    SkeletonAnimation* skeleton = MakeHumanoid("stand", &go);
    auto* slots = go->AddComponent<SkeletalSlots>();
    // An empty attachment name clears the slot. The weapon is cleared and then given the sword, so
    // finding an attachment there proves both that the last row wins and that the bad second row
    // did not end the loop.
    slots->skeletalSlots = {{"helmet", ""}, {"no_such_slot", "x"}, {"weapon", ""}, {"weapon", "sword"}};
    ASSERT_NE(skeleton, nullptr);
    go->SetActive(true);
    Step(3);
    EXPECT_EQ(skeleton->skeleton()->FindSlot("helmet")->GetAttachment(), nullptr);
    ASSERT_NE(skeleton->skeleton()->FindSlot("weapon")->GetAttachment(), nullptr) << "the later row wins";
    EXPECT_TRUE(log->Contains(LogLevel::Error, "SkeletalSlots"));
}

// ---------------------------------------------------------------- canvas camera, animator hold

TEST_F(PresentationBehavioursTest, TheCanvasFollowsWhicheverCameraIsMain) {
    auto* first = GameObject::Create("First");
    first->SetTag("MainCamera");
    Camera* firstCamera = first->AddComponent<Camera>();
    auto* ui = GameObject::CreateUI("Canvas");
    Canvas* canvas = ui->AddComponent<Canvas>();
    ui->AddComponent<SetCanvasCameraToMain>();
    Step(1);
    EXPECT_EQ(canvas->worldCamera.Get(), firstCamera);

    // The binding can't be made just once at start: after the first camera goes, the canvas has to
    // find the new one tagged MainCamera.
    Object::Destroy(first);
    auto* second = GameObject::Create("Second");
    second->SetTag("MainCamera");
    Camera* secondCamera = second->AddComponent<Camera>();
    Step(2);
    EXPECT_EQ(canvas->worldCamera.Get(), secondCamera);
}

TEST_F(PresentationBehavioursTest, TheAnimatorStartsOneFrameAfterTheObjectIsShown) {
    Animator* animator = MakeFlutter("Badge");
    animator->gameObject()->AddComponent<AnimateAfterLoad>();
    animator->gameObject()->SetActive(true);
    // Read before any frame is stepped, so the hold must take effect during SetActive itself.
    EXPECT_FALSE(animator->enabled()) << "held when shown";
    Step(1);
    EXPECT_TRUE(animator->enabled());
    animator->gameObject()->SetActive(false);
    animator->gameObject()->SetActive(true);
    EXPECT_FALSE(animator->enabled()) << "held again at every showing";
    Step(1);
    EXPECT_TRUE(animator->enabled());
}

// ---------------------------------------------------------------- dragging a sprite

TEST_F(PresentationBehavioursTest, ASpriteIsDraggedOnlyWhenThePressStartsOnIt) {
    auto* cam = GameObject::Create("Main Camera");
    cam->SetTag("MainCamera");
    Camera* camera = cam->AddComponent<Camera>();
    camera->orthographicSize = 5.0f;
    cam->transform()->SetPosition({0.0f, 0.0f, -10.0f});
    auto* go = GameObject::Create("Crate");
    auto* sprite = go->AddComponent<SpriteRenderer>();
    sprite->sprite = Resources::Load<Sprite>("Sprites/Demo/Crate");
    ASSERT_NE(sprite->sprite, nullptr);
    auto* move = go->AddComponent<Example_move>();
    Step(1);
    // Half the sprite's world size, from which the presses below are placed just inside or just
    // outside its edge whatever the size of the image.
    const Vector3 half = sprite->bounds().size() * 0.5f;
    ASSERT_GT(half.x, 0.0f);
    // Turns a point in the z = 0 plane into screen coordinates, so mouse positions can be written
    // in world units.
    auto screen = [&](float x, float y) {
        const Vector3 s = camera->WorldToScreenPoint({x, y, 0.0f});
        return Vector2{s.x, s.y};
    };

    // A press beside the sprite selects nothing and moves nothing.
    InputQueue::MouseDown(0, screen(half.x + 0.5f, 0.0f));
    Step(1);
    InputQueue::MouseMove(screen(3.0f, 2.0f));
    Step(1);
    // The pointer moves with the button held, which shows that a drag depends on where the press
    // began and not on the button alone.
    EXPECT_FALSE(move->isSelect);
    EXPECT_FLOAT_EQ(go->transform()->position().x, 0.0f);
    InputQueue::MouseUp(0, screen(3.0f, 2.0f));
    Step(1);

    // A press just inside its corner picks it up; it follows the mouse until the button goes up.
    InputQueue::MouseDown(0, screen(half.x * 0.999f, half.y * 0.999f));
    Step(1);
    EXPECT_TRUE(move->isSelect);
    InputQueue::MouseMove(screen(2.0f, -1.0f));
    Step(1);
    // The expected position is the pointer's own, not the pointer less the offset from the corner
    // where the sprite was grabbed.
    EXPECT_NEAR(go->transform()->position().x, 2.0f, 0.02f);
    EXPECT_NEAR(go->transform()->position().y, -1.0f, 0.02f);
    EXPECT_FLOAT_EQ(go->transform()->position().z, 0.0f) << "it stays in its plane";
    InputQueue::MouseUp(0, screen(2.0f, -1.0f));
    Step(1);
    EXPECT_FALSE(move->isSelect);
    InputQueue::MouseMove(screen(-3.0f, 0.0f));
    Step(1);
    // The pointer has gone on to x = -3, but the sprite stays where it was released.
    EXPECT_NEAR(go->transform()->position().x, 2.0f, 0.02f);
}

}  // namespace
