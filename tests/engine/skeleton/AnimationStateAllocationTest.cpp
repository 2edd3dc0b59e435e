// A battle runs some 80 skeletons a frame on a phone: once warmed up, a frame of animation must not touch
// the heap. Counts every operator new of this test binary while a frame runs.

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <vector>

#include "tests/engine/skeleton/RigFixture.hpp"

namespace {
std::atomic<bool> counting{false};
std::atomic<long> allocations{0};
}  // namespace

namespace {
void* Allocate(std::size_t size) noexcept {
    if (counting.load(std::memory_order_relaxed)) allocations.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(size ? size : 1);
}
}  // namespace

// The whole family, so that every new and delete pair matches.
void* operator new(std::size_t size) {
    if (void* memory = Allocate(size)) return memory;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
    if (void* memory = Allocate(size)) return memory;
    throw std::bad_alloc();
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete[](void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete[](void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete(void* memory, const std::nothrow_t&) noexcept { std::free(memory); }
void operator delete[](void* memory, const std::nothrow_t&) noexcept { std::free(memory); }

using namespace engine;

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
    counting = true;
    play(600);
    counting = false;
    EXPECT_GT(events, eventsBefore);  // the frames did real work
    EXPECT_EQ(allocations.load(), 0);
}
