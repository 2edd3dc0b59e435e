// A battle runs some 80 skeletons a frame on a phone: once warmed up, a frame of animation must not touch
// the heap. Counts every operator new of this test binary while a frame runs.

#include <gtest/gtest.h>

#include <vector>

#include "tests/engine/skeleton/RigFixture.hpp"
#include "tests/support/CountingAllocator.hpp"

using namespace engine;
using namespace engine::rig;

TEST(AnimationStateAllocationTest, AWarmedUpFrameAllocatesNothing) {
    auto data = skeleton_test::LoadRig();
    Skeleton skeleton(data);
    AnimationState state(std::make_shared<AnimationStateData>(data));
    int events = 0;
    state.listener.onEvent = [&events](TrackEntry&, const Event&) { ++events; };
    state.listener.onComplete = [&events](TrackEntry&) { ++events; };
    std::vector<RegionQuad> quads;
    const char* legs[] = {"run", "attack", "guard"};
    int frame = 0;
    // What a unit does: its legs change animation now and then, the arms block on track 1 and fade out,
    // and the renderer lists the quads.
    auto play = [&](int frames) {
        for (int i = 0; i < frames; ++i, ++frame) {
            if (frame % 30 == 0) state.SetAnimation(0, legs[(frame / 30) % 3], true);
            if (frame % 45 == 0) state.SetAnimation(1, "block", false);
            if (frame % 45 == 20) state.SetEmptyAnimation(1, 0.2f);
            if (frame % 90 == 10) state.AddAnimation(0, "attack", false, 0.0f);
            state.Update(1.0f / 60.0f);
            state.Apply(skeleton);
            skeleton.UpdateWorldTransform();
            state.DispatchQueuedEvents();
            skeleton.GetRegionQuads(quads);
        }
    };
    play(600);
    const int eventsBefore = events;
    testsupport::countingAllocations = true;
    play(600);
    testsupport::countingAllocations = false;
    EXPECT_GT(events, eventsBefore);  // the frames did real work
    EXPECT_EQ(testsupport::allocationCount.load(), 0);
}
