// The humanoid from the content folder in the world: its component poses, fires events
// after every skeleton is posed, and draws what it is doing.

#include <gtest/gtest.h>

#include <filesystem>

#include "engine/content/Resources.hpp"
#include "engine/core/Core.hpp"
#include "engine/render/Camera.hpp"
#include "engine/render/RenderSystem.hpp"
#include "engine/skeleton/SkeletonAnimation.hpp"
#include "tests/support/TestSupport.hpp"

using namespace engine;
using namespace engine::rig;

namespace {

class SkeletonAnimationTest : public testsupport::EngineTest {
protected:
    // The options are filled in the constructor because gtest builds the fixture before calling
    // SetUp, so the base class finds them in place when SetUp reaches it.
    SkeletonAnimationTest() {
        options.offscreenRenderer = true;
        options.width = 480;
        options.height = 270;
    }

    // The base SetUp goes first, since the objects made below need the engine it brings up. The
    // background colour set here is what PaintedPixels compares against, so the two must change
    // together.
    void SetUp() override {
        EngineTest::SetUp();
        auto* cam = GameObject::Create("Camera");
        cam->SetTag("MainCamera");
        camera = cam->AddComponent<Camera>();
        camera->orthographicSize = 1.0f;
        camera->backgroundColor = Color(0.85f, 0.9f, 0.95f, 1.0f);
        cam->transform()->SetPosition({0.0f, 0.8f, -10.0f});
    }

    SkeletonAnimation* MakeHumanoid(const std::string& animation, bool loop,
                                    const std::string& skin = "friendly") {
        auto* go = GameObject::Create("Humanoid");
        // The component is configured while its object is inactive and switched on last, so that
        // asset, skin, animation and loop flag are in place before it goes live. Setting them
        // after activation would risk a start without them.
        go->SetActive(false);
        auto* s = go->AddComponent<SkeletonAnimation>();
        s->skeletonDataAsset = Resources::Load<SkeletonDataAsset>("Skeletons/humanoid");
        s->initialSkinName = skin;
        s->animationName = animation;
        s->loop = loop;
        go->SetActive(true);
        return s;
    }

    // Pixels that differ from the background in a captured frame.
    int PaintedPixels(PixelBuffer& frame) {
        EXPECT_TRUE(RenderSystem::instance()->CaptureFrame(frame));
        int painted = 0;
        for (int y = 0; y < frame.height; ++y)
            for (int x = 0; x < frame.width; ++x) {
                // Rows are packed with four bytes per pixel. In a frame 480 wide, pixel (10, 2)
                // starts at byte (2 * 480 + 10) * 4 = 3880.
                const std::uint8_t* p = &frame.rgba[static_cast<std::size_t>((y * frame.width + x) * 4)];
                // 217, 230 and 242 are the camera's background 0.85, 0.9 and 0.95 times 255,
                // rounded. A pixel counts as painted once one channel is more than 12 off, which
                // absorbs rounding; alpha is not looked at.
                if (std::abs(p[0] - 217) > 12 || std::abs(p[1] - 230) > 12 || std::abs(p[2] - 242) > 12)
                    ++painted;
            }
        return painted;
    }

    Camera* camera = nullptr;
};

}  // namespace

TEST_F(SkeletonAnimationTest, LoadsTheContentHumanoidAndPlaysItsAnimations) {
    auto* s = MakeHumanoid("stand", true);
    ASSERT_TRUE(s->valid());
    for (const char* name : {"stand", "run", "attack", "block", "death"})
        EXPECT_NE(s->skeleton()->GetData().FindAnimation(name), nullptr) << name;
    ASSERT_NE(s->state()->GetCurrent(0), nullptr);
    EXPECT_EQ(s->state()->GetCurrent(0)->GetAnimation().GetName(), "stand");
    // The elapsed time is checked as a difference, so it does not matter where the track stood at
    // the start. Thirty steps give 0.5 s, which makes the default step 1/60 s.
    float before = s->state()->GetCurrent(0)->GetTrackTime();
    Step(30);
    EXPECT_NEAR(s->state()->GetCurrent(0)->GetTrackTime() - before, 0.5f, 1e-3f);
    Time::SetTimeScale(0.0f);
    float paused = s->state()->GetCurrent(0)->GetTrackTime();
    Step(30);
    // Exact equality is right here: with a time scale of zero the track must not move at all, so
    // there is no rounding to allow for.
    EXPECT_EQ(s->state()->GetCurrent(0)->GetTrackTime(), paused) << "scaled skeletons stop with time";
    s->unscaledTime = true;
    Step(30);
    EXPECT_GT(s->state()->GetCurrent(0)->GetTrackTime(), paused) << "unscaled ones keep going";
}

TEST_F(SkeletonAnimationTest, HitEventArrivesOnceAfterEverySkeletonIsPosed) {
    auto* attacker = MakeHumanoid("attack", false);
    auto* other = MakeHumanoid("run", true);
    int hits = 0;
    // Starts below any real track time, so the last check also fails if the listener was not
    // called.
    float otherTimeAtHit = -1.0f;
    attacker->state()->listener.onEvent = [&](TrackEntry&, const Event& e) {
        if (e.name != "Hit") return;
        ++hits;
        otherTimeAtHit = other->state()->GetCurrent(0)->GetTrackTime();
    };
    Step(60);
    EXPECT_EQ(hits, 1);
    // The other skeleton had advanced for the frame in which the blow landed.
    EXPECT_GT(otherTimeAtHit, 0.36f - 1e-3f);
}

TEST_F(SkeletonAnimationTest, DrawsAStandingSoldierInsideItsBounds) {
    auto* s = MakeHumanoid("stand", true);
    Step(2);
    Bounds b = s->bounds();
    EXPECT_NEAR(b.min().y, 0.0f, 0.1f) << "feet on the ground";
    EXPECT_NEAR(b.max().y, 1.55f, 0.15f) << "about 150 skeleton pixels tall at 0.01 units per pixel";
    PixelBuffer frame;
    // Roughly 1.5 percent of the 480 x 270 = 129600 pixels, a floor that a few stray pixels cannot
    // reach. The zero further down shows that the background itself is not counted.
    EXPECT_GT(PaintedPixels(frame), 2000);
    s->gameObject()->SetActive(false);
    EXPECT_EQ(PaintedPixels(frame), 0) << "nothing is drawn once the object is inactive";
}

// Writes one frame per pose to a folder for looking at; the checks make sure each pose
// actually changes the picture.
TEST_F(SkeletonAnimationTest, ScreenshotSequenceOfEveryAnimation) {
    const std::filesystem::path out = std::filesystem::path(VORNHAL_TEST_BINARY_DIR) / "skeleton-frames";
    std::filesystem::create_directories(out);
    struct Pose {
        const char* animation;
        bool loop;
        float time;
    };
    // Poses of one animation stand next to each other because the closing loop compares
    // neighbours. That way run at 0.16 s is checked against run at 0.48 s, and not just against
    // another animation.
    const Pose poses[] = {{"stand", true, 0.0f},    {"run", true, 0.16f},     {"run", true, 0.48f},
                          {"attack", false, 0.24f}, {"attack", false, 0.36f}, {"block", false, 0.3f},
                          {"death", false, 0.5f},   {"death", false, 1.2f}};
    std::vector<std::vector<std::uint8_t>> frames;
    for (const Pose& p : poses) {
        auto* s = MakeHumanoid(p.animation, p.loop, "enemy");
        // The track is moved straight to the wanted time, and the tiny step then lets the
        // component pose itself there while adding just 0.0001 s.
        s->state()->GetCurrent(0)->SetTrackTime(p.time);
        Step(1, 0.0001f);
        // The time goes into the name in hundredths of a second, giving attack_24.png and
        // attack_36.png, so two poses of one animation do not overwrite each other.
        std::string file =
            (out / (std::string(p.animation) + "_" + std::to_string(static_cast<int>(p.time * 100)) + ".png"))
                .string();
        ASSERT_TRUE(RenderSystem::instance()->SaveScreenshot(file)) << file;
        PixelBuffer frame;
        EXPECT_GT(PaintedPixels(frame), 1500) << p.animation;
        frames.push_back(frame.rgba);
        // Removed at once, so that the next pose is alone in its picture.
        Object::DestroyImmediate(s->gameObject());
    }
    for (std::size_t i = 1; i < frames.size(); ++i) EXPECT_NE(frames[i], frames[i - 1]) << "pose " << i;
}

namespace {

// Headless with the null device: nothing is drawn.
class SkeletonAnimationUndrawnTest : public testsupport::EngineTest {};

}  // namespace

TEST_F(SkeletonAnimationUndrawnTest, WithNothingDrawnSkeletonsKeepTimeAndEventsButAreNotPosed) {
    auto* go = GameObject::Create("Humanoid");
    go->SetActive(false);
    auto* s = go->AddComponent<SkeletonAnimation>();
    s->skeletonDataAsset = Resources::Load<SkeletonDataAsset>("Skeletons/humanoid");
    s->initialSkinName = "friendly";
    s->animationName = "attack";
    s->loop = false;
    go->SetActive(true);
    ASSERT_TRUE(s->valid());
    int hits = 0;
    s->state()->listener.onEvent = [&](TrackEntry&, const Event& e) { hits += e.name == "Hit" ? 1 : 0; };
    // Looked up before the stepping and kept, so the check after the blow involves no further call
    // on the skeleton.
    Bone* hip = s->skeleton()->FindBone("hip");
    ASSERT_NE(hip, nullptr);
    const float setupX = hip->GetData().x;
    Step(22);  // 0.367 s: the blow at 0.36 has landed; drawn, the hip would stand 5 pixels forward
    EXPECT_EQ(hits, 1) << "the blow lands as when the skeleton is drawn";
    // Reads the plain local field, which leaves an unposed skeleton as it is. The world getters in
    // ExpectSameWorld would have it posed first.
    EXPECT_FLOAT_EQ(hip->x, setupX) << "nobody sees the pose, so nothing poses it";
    // 22 + 38 frames make 60, so the track ends at 1.0 s, and the unchanged count shows the blow
    // is not repeated.
    Step(38);
    EXPECT_NEAR(s->state()->GetCurrent(0)->GetTrackTime(), 1.0f, 1e-3f);
    EXPECT_EQ(hits, 1);
}

namespace {

// A skeleton posed every frame by hand, as a drawn one is, beside an undrawn component.
struct DrawnTwin {
    // Must stay the first member: members are built in declaration order, and both the skeleton
    // and the state are made from this pointer after the argument has been moved into it.
    std::shared_ptr<SkeletonDataAsset> asset;
    Skeleton skeleton;
    AnimationState state;

    DrawnTwin(std::shared_ptr<SkeletonDataAsset> a, const std::string& animation, bool loop)
        : asset(std::move(a)), skeleton(asset->data()), state(asset->stateData()) {
        skeleton.SetSkin("friendly");
        skeleton.SetToSetupPose();
        state.SetAnimation(0, animation, loop);
        Pose(0.0f);
    }

    // The order matters: Update moves the tracks, Apply writes their values into the bones, and
    // UpdateWorldTransform derives the world values from those. Events are left queued, as the
    // twin has no listener.
    void Pose(float dt) {
        state.Update(dt);
        state.Apply(skeleton);
        skeleton.UpdateWorldTransform();
    }

    // Uses the same 1/60 s as the fixture's default step, so equal frame counts keep the twin and
    // the component at the same track time.
    void Steps(int frames) {
        for (int i = 0; i < frames; ++i) Pose(1.0f / 60.0f);
    }
};

// Reading the undrawn bone's world values is what settles an owed pose, so a check that the pose
// is still owed has to come before this call.
void ExpectSameWorld(const Bone& undrawn, const Bone& drawn, const std::string& when) {
    EXPECT_NEAR(undrawn.GetWorldX(), drawn.GetWorldX(), 1e-3f) << when;
    EXPECT_NEAR(undrawn.GetWorldY(), drawn.GetWorldY(), 1e-3f) << when;
    EXPECT_NEAR(undrawn.GetWorldRotationX(), drawn.GetWorldRotationX(), 1e-3f) << when;
}

}  // namespace

TEST_F(SkeletonAnimationUndrawnTest, AnUndrawnSkeletonIsPosedWhenItsBonesAreReadAsIfItWereDrawn) {
    auto asset = Resources::Load<SkeletonDataAsset>("Skeletons/humanoid");
    ASSERT_TRUE(asset && asset->data());
    auto* go = GameObject::Create("Humanoid");
    go->SetActive(false);
    auto* s = go->AddComponent<SkeletonAnimation>();
    s->skeletonDataAsset = asset;
    s->initialSkinName = "friendly";
    s->animationName = "attack";
    s->loop = false;
    go->SetActive(true);
    ASSERT_TRUE(s->valid());
    DrawnTwin drawn(asset, "attack", false);

    // A bone found once and read frames later, as game code keeps it.
    const Bone* hand = s->skeleton()->FindBone("forearm_front");
    const Bone* drawnHand = drawn.skeleton.FindBone("forearm_front");
    ASSERT_NE(hand, nullptr);
    Step(22);
    drawn.Steps(22);
    EXPECT_TRUE(s->skeleton()->IsPoseOwed()) << "nothing read it, so nothing posed it yet";
    ExpectSameWorld(*hand, *drawnHand, "mid-blow");
    EXPECT_FALSE(s->skeleton()->IsPoseOwed());

    // A new animation started before anyone looked: the pose read is still the frame's.
    Step(5);
    drawn.Steps(5);
    // The switch comes while the pose is still owed. The hand must show attack at frame 27 (0.45
    // s), as the twin's bones do, so the owed pose has to be worked out before the track changes.
    s->state()->SetAnimation(0, "run", true);
    drawn.state.SetAnimation(0, "run", true);
    ExpectSameWorld(*hand, *drawnHand, "after a track change");

    // Game code turning a bone after the frame's posing keeps its turn, as on a drawn skeleton.
    Step(3);
    drawn.Steps(3);
    // Rotation is a local value, so the world transform has to be updated again before the
    // comparison can see the turn. If the pose were still owed afterwards, applying it late could
    // overwrite the added 30 degrees.
    for (Skeleton* sk : {s->skeleton(), &drawn.skeleton}) {
        sk->FindBone("torso")->rotation += 30.0f;
        sk->UpdateWorldTransform();
    }
    ExpectSameWorld(*hand, *drawnHand, "after game code turned the torso");
}

TEST_F(SkeletonAnimationUndrawnTest, AStateOrSkeletonDestroyedFirstLeavesNoDebtBehind) {
    auto asset = Resources::Load<SkeletonDataAsset>("Skeletons/humanoid");
    ASSERT_TRUE(asset && asset->data());
    std::shared_ptr<const SkeletonData> data = asset->data();
    auto stateData = std::make_shared<AnimationStateData>(data);
    Skeleton skeleton(data);
    {
        // The inner scope makes the state die before the skeleton it owes a pose. The skeleton
        // must forget the debt, or the next bone lookup would reach into a destroyed state.
        AnimationState state(stateData);
        state.SetAnimation(0, "attack", false);
        state.Update(0.3f);
        skeleton.OwePose(state);
        EXPECT_TRUE(skeleton.IsPoseOwed());
    }
    EXPECT_FALSE(skeleton.IsPoseOwed()) << "the state is gone and with it the pose it owed";
    EXPECT_NE(skeleton.FindBone("hip"), nullptr);
    AnimationState state(stateData);
    {
        // Now the other way round: the skeleton dies first. Since a track change settles the owed
        // pose beforehand, a state still holding the old skeleton would write to freed memory in
        // SetAnimation.
        Skeleton gone(data);
        gone.OwePose(state);
    }
    EXPECT_NE(state.SetAnimation(0, "run", true), nullptr) << "changing tracks touches no dead skeleton";
    // Owing a second skeleton releases the first.
    Skeleton first(data), second(data);
    first.OwePose(state);
    second.OwePose(state);
    EXPECT_FALSE(first.IsPoseOwed());
    EXPECT_TRUE(second.IsPoseOwed());
}
