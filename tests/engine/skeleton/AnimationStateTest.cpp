/*
 * Plays the fixture rig through AnimationState and checks poses, times and callbacks. Most tests
 * set entries on numbered tracks, advance a Rig, then read bone rotations, slot images or the text
 * lines its recorder collected. Update moves time and queues events, Apply poses the skeleton, and
 * DispatchQueuedEvents calls the listeners; Rig.Step runs that whole frame, so tests of a single
 * stage make the calls by hand. Expected numbers come from the fixture: the run lasts 1 s with
 * Step keys at 0 and 0.5, and the attack lasts 0.6 s with its Hit at 0.3. Bone angles are written
 * as setup angle plus keyed offset.
 */
#include "engine/skeleton/AnimationState.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Log.hpp"
#include "tests/engine/skeleton/RigFixture.hpp"

using namespace engine;
using namespace engine::rig;
using skeleton_test::Rig;

namespace {

// In degrees. Blended or many-step poses collect float rounding, so they are compared with this
// margin.
constexpr float ANGLE_TOLERANCE = 1e-3f;

using Lines = std::vector<std::string>;

// Steps `rig` by dt until `seconds` have passed (the last step may be short).
void StepFor(Rig& rig, float seconds, float dt) {
    // The small term keeps a quotient that rounds to just under a whole number from losing a step:
    // 0.45 / 0.05 must give 9, not 8.
    const int steps = static_cast<int>(std::floor(seconds / dt + 1e-4f));
    for (int i = 0; i < steps; ++i) rig.Step(dt);
}

}  // namespace

// ---- Events ----

TEST(AnimationStateEventsTest, ALoopingEventFiresOncePerLoopAcrossTheWrap) {
    // Frame lengths that land on the keys, step over them, and cross the wrap between frames.
    for (float dt : {1.0f / 60.0f, 0.1f, 0.25f, 0.37f}) {
        SCOPED_TRACE("dt " + std::to_string(dt));
        Rig rig;
        rig.state.SetAnimation(0, "run", true);
        // The end has to lie past 2.5, so that the third "right" has fired, and before 3.0, so
        // that a third complete has not. With dt 0.37 that is 7 steps, ending at 2.59.
        const int steps = static_cast<int>(std::floor(2.75f / dt));  // the run's time ends in [2.5, 2.75]
        for (int i = 0; i < steps; ++i) rig.Step(dt);
        // The complete comes before the "left" of the next loop, although both fall on the same
        // moment, the wrap.
        EXPECT_EQ(rig.recorder.lines, (Lines{"start run", "event Step left", "event Step right",
                                             "complete run", "event Step left", "event Step right",
                                             "complete run", "event Step left", "event Step right"}));
    }
}

// Crossing 2.2 s in one step passes the keys at 0, 0.5, 1.0, 1.5 and 2.0 and two loop ends. They
// must come out in time order, with each complete between the loops it separates, just as short
// steps would report them.
TEST(AnimationStateEventsTest, OneLongStepFiresEveryKeyItCrossesInOrder) {
    Rig rig;
    rig.state.SetAnimation(0, "run", true);
    rig.Step(2.2f);
    EXPECT_EQ(rig.recorder.lines,
              (Lines{"start run", "event Step left", "event Step right", "complete run", "event Step left",
                     "event Step right", "complete run", "event Step left"}));
}

// Both scales multiply the time that passes, so either one at zero must freeze the entry. A step
// of no time must not fire the key at 0 either, or it would repeat on each frozen frame.
TEST(AnimationStateEventsTest, NothingFiresWhileTheGlobalOrTheEntryTimeScaleIsZero) {
    for (bool global : {true, false}) {
        SCOPED_TRACE(global ? "state time scale 0" : "entry time scale 0");
        Rig rig;
        TrackEntry* entry = rig.state.SetAnimation(0, "run", true);
        // Delivers the queued start now, so that the list cleared next stays empty unless the
        // frozen frames add something.
        rig.state.DispatchQueuedEvents();
        rig.recorder.lines.clear();
        if (global) {
            rig.state.timeScale = 0.0f;
        } else {
            entry->timeScale = 0.0f;
        }
        StepFor(rig, 3.0f, 1.0f / 60.0f);
        EXPECT_TRUE(rig.recorder.lines.empty());
        EXPECT_FLOAT_EQ(entry->GetTrackTime(), 0.0f);
        // Apply still poses a frozen entry: the leg shows the run's first key, 20 degrees off its
        // setup angle of -90.
        EXPECT_FLOAT_EQ(rig.Rotation("leg"), -90.0f - 20.0f);  // still posed at its start

        // Time moves again: the key at 0 fires on the first step that passes time.
        rig.state.timeScale = 1.0f;
        // Both scales go back to 1 whichever was zeroed, so the two rounds share the checks below.
        entry->timeScale = 1.0f;
        rig.Step(0.1f);
        EXPECT_EQ(rig.recorder.lines, (Lines{"event Step left"}));
    }
}

// SetTrackTime also moves the point from which events are looked for. If it moved only the time,
// the next step would fire the keys between the old and the new position.
TEST(AnimationStateEventsTest, SettingTheTrackTimeSkipsTheKeysInBetween) {
    Rig rig;
    TrackEntry* run = rig.state.SetAnimation(0, "run", true);
    rig.Step(0.1f);
    rig.recorder.lines.clear();
    run->SetTrackTime(0.7f);  // over "right" at 0.5
    rig.Step(0.1f);
    EXPECT_TRUE(rig.recorder.lines.empty());
    // Goes from 0.8 to 1.05, so the loop end and the key at 1.0 are crossed by passing time and do
    // fire.
    rig.Step(0.25f);  // across the wrap
    EXPECT_EQ(rig.recorder.lines, (Lines{"complete run", "event Step left"}));

    TrackEntry* attack = rig.state.SetAnimation(0, "attack", false);
    rig.Step(0.1f);
    // The same rule without a loop: the time jumps from 0.1 to 0.4 and then runs to 0.5, so the
    // Hit at 0.3 is never crossed.
    attack->SetTrackTime(0.4f);  // over the Hit at 0.3
    rig.Step(0.1f);
    EXPECT_EQ(rig.recorder.Count("event Hit thud"), 0);
}

TEST(AnimationStateEventsTest, EventsFireFromEveryTrackWithTheirEntry) {
    Rig rig;
    std::vector<int> tracks;
    // Assigning onEvent replaces the state's handler, so this test gathers track numbers itself
    // instead of reading recorder lines.
    rig.state.listener.onEvent = [&](TrackEntry& entry, const Event& event) {
        tracks.push_back(entry.GetTrackIndex());
        EXPECT_EQ(event.name, entry.GetTrackIndex() == 0 ? "Hit" : "Step");
        if (event.name == "Hit") {
            EXPECT_EQ(event.intValue, 1);
            EXPECT_FLOAT_EQ(event.floatValue, 2.0f);
            EXPECT_EQ(event.stringValue, "thud");
        }
    };
    rig.state.SetAnimation(0, "attack", false);
    rig.state.SetAnimation(1, "run", true);
    rig.Step(0.4f);
    // The order follows the tracks and not the key times: the run's key at 0 is earlier than the
    // Hit at 0.3, yet track 0 reports first.
    EXPECT_EQ(tracks, (std::vector<int>{0, 1}));
}

// An entry that is fading out still advances and still shapes the pose, but its events are muted.
// Otherwise a footstep of the old animation would sound during the new one.
TEST(AnimationStateEventsTest, AnEntryMixingOutFiresNoEvents) {
    Rig rig;
    rig.state.SetAnimation(0, "run", true);
    rig.Step(0.3f);
    TrackEntry* attack = rig.state.SetAnimation(0, "attack", false);
    // Set after SetAnimation and before the first step, this overrides the mix taken from the
    // state data. The longer fade is needed to keep the run mixing while it goes from 0.3 to 0.75.
    attack->mixDuration = 0.5f;
    rig.recorder.lines.clear();
    StepFor(rig, 0.45f, 0.05f);  // the run, still fading out, passes its "right" key at 0.5
    EXPECT_EQ(rig.recorder.With("event"), (Lines{"event Hit thud"}));
    // Proves the run was still fading at 0.45 of 0.5 s, so its silence comes from the muting and
    // not from its removal.
    EXPECT_NE(attack->GetMixingFrom(), nullptr);
}

// Track time runs on past the end while animation time stops at the last key, 0.6. Reaching the
// end gives one complete but no end: an entry ends when it is replaced or cleared, not when its
// animation runs out.
TEST(AnimationStateEventsTest, ANonLoopingEntryHoldsItsLastPoseAndStaysCurrent) {
    Rig rig;
    TrackEntry* attack = rig.state.SetAnimation(0, "attack", false);
    StepFor(rig, 1.5f, 1.0f / 60.0f);
    EXPECT_EQ(rig.state.GetCurrent(0), attack);
    EXPECT_TRUE(attack->IsComplete());
    EXPECT_FLOAT_EQ(attack->GetAnimationTime(), 0.6f);
    EXPECT_FLOAT_EQ(attack->GetAnimationEnd(), 0.6f);
    // Some 90 float additions make up this time, hence the margin.
    EXPECT_NEAR(attack->GetTrackTime(), 1.5f, 1e-3f);
    EXPECT_NEAR(rig.Rotation("rightarm"), -90.0f + 45.0f, ANGLE_TOLERANCE);
    EXPECT_EQ(rig.skeleton.FindSlot("weapon")->GetAttachment()->image, "axe.svg");
    EXPECT_EQ(rig.recorder.Count("event Hit thud"), 1);
    EXPECT_EQ(rig.recorder.Count("complete attack"), 1);
    EXPECT_EQ(rig.recorder.Count("end attack"), 0);
}

// No step is taken: both results are worked out from the track time on request. A looping attack
// at 0.9 wraps to 0.9 - 0.6 = 0.3, while a non-looping run at 2.25 clamps to 1.0.
TEST(AnimationStateEventsTest, AnimationTimeWrapsWhenLoopingAndClampsOtherwise) {
    struct Case {
        const char* animation;
        bool loop;
        float trackTime;
        float animationTime;
        bool complete;
    };
    // The pair at 0.59 and 0.6 pins the boundary: the exact end already counts as complete. For a
    // loop, complete stays true after the first pass, even when the wrapped time is back at 0.25.
    const Case cases[] = {{"run", true, 0.25f, 0.25f, false},  {"run", true, 2.25f, 0.25f, true},
                          {"run", false, 2.25f, 1.0f, true},   {"attack", false, 0.59f, 0.59f, false},
                          {"attack", false, 0.6f, 0.6f, true}, {"attack", true, 0.9f, 0.3f, true}};
    for (const Case& c : cases) {
        Rig rig;
        TrackEntry* entry = rig.state.SetAnimation(0, c.animation, c.loop);
        entry->SetTrackTime(c.trackTime);
        EXPECT_NEAR(entry->GetAnimationTime(), c.animationTime, 1e-5f) << c.animation << " " << c.trackTime;
        EXPECT_EQ(entry->IsComplete(), c.complete) << c.animation << " " << c.trackTime;
    }
}

// ---- Dispatch ----

TEST(AnimationStateDispatchTest, EventsWaitForTheDispatch) {
    // The stages are called one by one here because Rig.Step would dispatch at once and hide the
    // waiting.
    Rig rig;
    rig.state.SetAnimation(0, "attack", false);
    rig.state.Update(0.4f);
    rig.state.Apply(rig.skeleton);
    EXPECT_TRUE(rig.recorder.lines.empty());
    // The queue holds the start from SetAnimation and the Hit that Update crossed on the way to
    // 0.4.
    EXPECT_TRUE(rig.state.HasQueuedEvents());
    rig.state.DispatchQueuedEvents();
    EXPECT_EQ(rig.recorder.lines, (Lines{"start attack", "event Hit thud"}));
    EXPECT_FALSE(rig.state.HasQueuedEvents());
    // Applying again fires nothing twice.
    rig.state.Apply(rig.skeleton);
    rig.state.DispatchQueuedEvents();
    EXPECT_EQ(rig.recorder.lines.size(), 2u);
}

// A handler may replace the entry whose event it is handling. The dispatch loop therefore has to
// cope with a queue that both loses and gains events while it runs.
TEST(AnimationStateDispatchTest, AHandlerThatReplacesItsEntryDropsThatEntrysLaterEvents) {
    Rig rig;
    TrackEntry* attack = rig.state.SetAnimation(0, "attack", false);
    attack->listener.onEvent = [&](TrackEntry& entry, const Event& event) {
        rig.recorder.lines.push_back("own " + event.name);
        EXPECT_EQ(&entry, attack);
        // Runs in the middle of the dispatch. The entry reference stays usable for the rest of
        // this event, since the state's own listener still hears the Hit afterwards.
        rig.state.SetAnimation(0, "run", true);
    };
    rig.state.Update(1.0f);  // queues the Hit and the attack's complete together
    rig.state.Apply(rig.skeleton);
    rig.state.DispatchQueuedEvents();
    // The entry's own listener hears first; the complete still waiting for the replaced attack is dropped;
    // the new entry's start comes in the same batch.
    EXPECT_EQ(rig.recorder.lines,
              (Lines{"start attack", "own Hit", "event Hit thud", "end attack", "start run"}));
    ASSERT_NE(rig.state.GetCurrent(0), nullptr);
    EXPECT_EQ(rig.state.GetCurrent(0)->GetAnimation().GetName(), "run");
    // The new run has passed no time during the dispatch, so its key at 0 waits for this step and
    // fires once.
    rig.Step(0.1f);
    EXPECT_EQ(rig.recorder.Count("event Step left"), 1);
}

// Clearing the tracks from a handler must silence what is still queued for the dropped entries but
// still report their disposal. Destroying the state from a handler must end the dispatch on the
// spot.
TEST(AnimationStateDispatchTest, AHandlerMayClearTracksOrDestroyTheState) {
    {
        Rig rig;
        rig.state.SetAnimation(0, "attack", false);
        rig.state.SetAnimation(1, "run", true);
        rig.state.listener.onEvent = [&](TrackEntry&, const Event& event) {
            rig.recorder.lines.push_back("event " + event.name);
            if (event.name == "Hit") rig.state.ClearTracks();
        };
        // Update alone queues events; no Apply is needed before the dispatch. Track 0 is handled
        // first, so the Hit stands ahead of the run's events.
        rig.state.Update(1.0f);
        rig.state.DispatchQueuedEvents();
        // run's events were queued after the Hit; the clear drops them.
        EXPECT_EQ(rig.recorder.Count("event Hit"), 1);
        EXPECT_EQ(rig.recorder.Count("event Step"), 0);
        EXPECT_EQ(rig.recorder.Count("complete attack"), 0);
        // Both disposals arrive within the same dispatch that the clear interrupted, so an owner
        // can release what it tied to an entry.
        EXPECT_EQ(rig.recorder.Count("dispose attack"), 1);
        EXPECT_EQ(rig.recorder.Count("dispose run"), 1);
        EXPECT_EQ(rig.state.GetCurrent(0), nullptr);
        EXPECT_EQ(rig.state.GetCurrent(1), nullptr);
        rig.Step(0.1f);
        EXPECT_FLOAT_EQ(rig.Rotation("rightarm"), -90.0f);  // back to the setup pose
    }
    {
        auto data = skeleton_test::LoadRig();
        // The state is held by a pointer of its own, since the one in Rig is a member and cannot
        // be destroyed separately.
        auto state = std::make_unique<AnimationState>(std::make_shared<AnimationStateData>(data));
        int calls = 0;
        state->listener.onEvent = [&](TrackEntry&, const Event&) {
            ++calls;
            // Frees the state while its own DispatchQueuedEvents is still on the call stack. After
            // the handler returns, the dispatch may not read the queue, the listener or any other
            // member.
            state.reset();  // the unit dies and takes its skeleton with it
        };
        state->SetAnimation(0, "run", true);
        // The keys at 0, 0.5, 1.0, 1.5 and 2.0 are crossed; only the first may reach the handler.
        state->Update(2.2f);  // five events queued
        state->DispatchQueuedEvents();
        EXPECT_EQ(calls, 1);
        EXPECT_EQ(state, nullptr);
    }
}

// End and dispose are different moments. End is queued as soon as another entry takes over,
// dispose only when the old one has faded out and no longer affects the pose.
TEST(AnimationStateDispatchTest, StartEndCompleteAndDisposeFollowAnEntrysLife) {
    Rig rig;
    rig.stateData->SetDefaultMix(0.2f);
    rig.state.SetAnimation(0, "block", false);
    rig.Step(0.5f);
    rig.state.SetAnimation(0, "guard", false);
    // Only half of the 0.2 s mix has passed, so block has ended but is not yet disposed.
    rig.Step(0.1f);
    EXPECT_EQ(rig.recorder.lines, (Lines{"start block", "complete block", "end block", "start guard"}));
    rig.Step(0.15f);  // the 0.2 s mix is over: block no longer shows
    EXPECT_EQ(rig.recorder.lines.back(), "dispose block");
    // Clearing has no fade, so end and dispose come together in the next dispatch.
    rig.state.ClearTrack(0);
    rig.state.DispatchQueuedEvents();
    EXPECT_EQ(rig.recorder.With("end guard").size(), 1u);
    EXPECT_EQ(rig.recorder.lines.back(), "dispose guard");
}

// ---- Tracks and mixing ----

TEST(AnimationStateTest, Track1OverTrack0ChangesOnlyTheBonesItKeys) {
    // Two rigs take the same steps and differ only in the layer on track 1, so a difference in the
    // legs can come only from that layer.
    Rig legs;
    Rig layered;
    legs.state.SetAnimation(0, "run", true);
    layered.state.SetAnimation(0, "run", true);
    layered.state.SetAnimation(1, "block", true);
    for (int i = 0; i < 20; ++i) {
        legs.Step(0.033f);
        layered.Step(0.033f);
        for (const char* bone : {"root", "hip", "torso", "leg"}) {
            const Bone& expected = legs.BoneOf(bone);
            const Bone& actual = layered.BoneOf(bone);
            EXPECT_FLOAT_EQ(actual.rotation, expected.rotation) << bone;
            EXPECT_FLOAT_EQ(actual.y, expected.y) << bone;
            // World positions also depend on the parent bones, so this catches a layer that moved
            // something further up the chain.
            EXPECT_FLOAT_EQ(actual.GetWorldX(), expected.GetWorldX()) << bone;
        }
        // Checked from the first step on: an entry on a track that was empty shows at full weight
        // at once, with no fade-in over the 0.2 s default mix.
        EXPECT_NEAR(layered.Rotation("leftarm"), 60.0f, ANGLE_TOLERANCE);
        EXPECT_NEAR(layered.Rotation("rightarm"), -90.0f + 70.0f, ANGLE_TOLERANCE);
    }
}

// Covers the three cases of a fade: a bone keyed by both entries, by the old one only, and by the
// new one only. A missing side counts as the setup pose, so at half weight leftarm goes from 60 to
// 30 and the leg's offset from 0 to 15.
TEST(AnimationStateTest, ACrossFadeBlendsFromTheOldPoseToTheNew) {
    Rig rig;
    ASSERT_TRUE(rig.stateData->SetMix("block", "guard", 0.4f));
    rig.state.SetAnimation(0, "block", true);
    rig.Step(0.1f);
    TrackEntry* guard = rig.state.SetAnimation(0, "guard", true);
    EXPECT_FLOAT_EQ(guard->mixDuration, 0.4f);
    rig.Step(0.2f);  // half the mix
    // Keyed by both: half-way between block (70) and guard (10).
    EXPECT_NEAR(rig.Rotation("rightarm"), -90.0f + 40.0f, ANGLE_TOLERANCE);
    // Keyed only by the old: half-way back to the setup pose. Only by the new: half-way in.
    EXPECT_NEAR(rig.Rotation("leftarm"), 30.0f, ANGLE_TOLERANCE);
    EXPECT_NEAR(rig.Rotation("leg"), -90.0f + 15.0f, ANGLE_TOLERANCE);
    // The full 0.4 s has passed, so the new pose must stand alone, with nothing of the block left
    // in either arm.
    rig.Step(0.2f);
    EXPECT_NEAR(rig.Rotation("rightarm"), -90.0f + 10.0f, ANGLE_TOLERANCE);
    EXPECT_NEAR(rig.Rotation("leftarm"), 0.0f, ANGLE_TOLERANCE);
    EXPECT_NEAR(rig.Rotation("leg"), -90.0f + 30.0f, ANGLE_TOLERANCE);
    // The release of the old entry is checked only one small step later, clear of rounding at the
    // exact end of the mix.
    rig.Step(0.01f);
    EXPECT_EQ(guard->GetMixingFrom(), nullptr);
    EXPECT_EQ(rig.recorder.Count("dispose block"), 1);
}

// Alpha moves the result from the pose of the lower tracks toward the entry's value: 10 + 0.25 *
// (70 - 10) = 25 for rightarm. The guard does not key leftarm, so there the start is the setup
// angle and the result 0.25 * 60 = 15.
TEST(AnimationStateTest, AlphaWeighsAnEntryOverWhatLiesBelow) {
    Rig rig;
    rig.state.SetAnimation(0, "guard", true);
    TrackEntry* block = rig.state.SetAnimation(1, "block", true);
    block->alpha = 0.25f;
    rig.Step(0.1f);
    // rightarm: guard gives 10, block 70: a quarter of the way.
    EXPECT_NEAR(rig.Rotation("rightarm"), -90.0f + 25.0f, ANGLE_TOLERANCE);
    EXPECT_NEAR(rig.Rotation("leftarm"), 15.0f, ANGLE_TOLERANCE);
}

// The reference rig plays the run alone and takes the same steps, so it gives the pose that must
// show through. Fading toward the setup pose instead would pass unnoticed without it.
TEST(AnimationStateTest, AnEmptyAnimationFadesATrackOutToRevealTheOneBelow) {
    Rig reference;
    Rig rig;
    reference.state.SetAnimation(0, "run", true);
    rig.state.SetAnimation(0, "run", true);
    rig.state.SetAnimation(1, "block", true);
    reference.Step(0.1f);
    rig.Step(0.1f);
    TrackEntry* empty = rig.state.SetEmptyAnimation(1, 0.4f);
    ASSERT_NE(empty, nullptr);
    EXPECT_TRUE(empty->IsEmptyAnimation());
    reference.Step(0.2f);
    rig.Step(0.2f);
    // Half of the 0.4 s fade leaves the average of the block's 60 and the run's current angle.
    EXPECT_NEAR(rig.Rotation("leftarm"), (60.0f + reference.Rotation("leftarm")) / 2.0f, ANGLE_TOLERANCE);
    reference.Step(0.2f);
    rig.Step(0.2f);
    EXPECT_NEAR(rig.Rotation("leftarm"), reference.Rotation("leftarm"), ANGLE_TOLERANCE);
    EXPECT_NEAR(rig.Rotation("rightarm"), reference.Rotation("rightarm"), ANGLE_TOLERANCE);
    // The empty entry stays current after its fade; the track is not cleared by itself.
    EXPECT_EQ(rig.state.GetCurrent(1), empty);
}

// Shows how a new track can take over arms without a jump: first play the lower track's animation
// there at the same time, then fade from that copy.
TEST(AnimationStateTest, BlockCopiesTrack0OntoTrack1AndBlendsFromThatPose) {
    Rig rig;
    TrackEntry* legs = rig.state.SetAnimation(0, "run", true);
    rig.Step(0.3f);
    const float armBefore = rig.Rotation("rightarm");
    // Copy the run onto track 1 at the legs' time and apply at once: nothing moves.
    TrackEntry* copy = rig.state.SetAnimation(1, legs->GetAnimationPtr(), true);
    copy->SetTrackTime(legs->GetAnimationTime());
    // No time passes, but this Apply counts as showing the copy. An entry replaced before it was
    // shown is left out of a fade, and the block would then start with nothing to blend from.
    rig.state.Apply(rig.skeleton);
    EXPECT_NEAR(rig.Rotation("rightarm"), armBefore, ANGLE_TOLERANCE);
    // The next frame the block pose fades in from the run's pose.
    TrackEntry* block = rig.state.SetAnimation(1, "block", true);
    EXPECT_EQ(block->GetMixingFrom(), copy);
    EXPECT_FLOAT_EQ(block->mixDuration, 0.2f);  // the rig's default mix
    rig.Step(0.1f);
    Rig runOnly;
    runOnly.state.SetAnimation(0, "run", true);
    // The copy keeps advancing while it fades out, so the pose to blend from is the run at 0.3 +
    // 0.1 = 0.4 s, not the one at which the block was set.
    runOnly.Step(0.4f);
    // Half of the 0.2 s mix has passed, so the arm stands at the average of the run and the block.
    EXPECT_NEAR(rig.Rotation("rightarm"), (runOnly.Rotation("rightarm") + (-90.0f + 70.0f)) / 2.0f, 0.01f);
    EXPECT_NEAR(rig.Rotation("leg"), runOnly.Rotation("leg"), 0.01f);
}

// Two changes within one frame must not blend from a pose nobody saw. The guard links back past
// the attack to the block, which is what was on screen.
TEST(AnimationStateTest, AnEntryReplacedBeforeItWasShownIsSkippedInTheFade) {
    Rig rig;
    rig.state.SetAnimation(0, "block", true);
    rig.Step(0.1f);
    TrackEntry* attack = rig.state.SetAnimation(0, "attack", false);
    TrackEntry* guard = rig.state.SetAnimation(0, "guard", true);  // same frame: the attack never showed
    EXPECT_NE(guard->GetMixingFrom(), attack);
    ASSERT_NE(guard->GetMixingFrom(), nullptr);
    EXPECT_EQ(guard->GetMixingFrom()->GetAnimation().GetName(), "block");
    rig.state.DispatchQueuedEvents();
    // Although it was never shown, the skipped entry still gets its dispose, so listeners can rely
    // on it for cleanup.
    EXPECT_EQ(rig.recorder.Count("dispose attack"), 1);
}

// Each block below checks when a queued entry takes over and how much time it starts with. A delay
// of 0 means waiting for the end of the entry ahead; a positive one counts seconds instead.
TEST(AnimationStateTest, AddAnimationStartsWhenTheEntryAheadCompletes) {
    {
        SCOPED_TRACE("behind a non-looping entry");
        Rig rig;
        rig.state.SetAnimation(0, "attack", false);
        TrackEntry* run = rig.state.AddAnimation(0, "run", true, 0.0f);
        EXPECT_EQ(rig.state.GetCurrent(0)->GetNext(), run);
        rig.Step(0.5f);
        EXPECT_EQ(rig.state.GetCurrent(0)->GetAnimation().GetName(), "attack");
        rig.Step(0.2f);
        EXPECT_EQ(rig.state.GetCurrent(0), run);
        // The attack ends at 0.6 and the step reaches 0.7; the 0.1 s left over goes to the run, so
        // a chain does not lose time at frame borders.
        EXPECT_NEAR(run->GetTrackTime(), 0.1f, 1e-5f);
        EXPECT_EQ(rig.recorder.lines, (Lines{"start attack", "event Hit thud", "complete attack",
                                             "end attack", "start run", "event Step left"}));
    }
    {
        SCOPED_TRACE("behind a loop: at the end of the loop under way");
        Rig rig;
        rig.state.SetAnimation(0, "run", true);
        rig.Step(0.3f);
        TrackEntry* guard = rig.state.AddAnimation(0, "guard", false, 0.0f);
        rig.Step(0.6f);
        EXPECT_NE(rig.state.GetCurrent(0), guard);
        // Goes from 0.9 to 1.1. The loop begun at 0 ends at 1.0, so the guard takes over there
        // with 0.1 s already played.
        rig.Step(0.2f);
        EXPECT_EQ(rig.state.GetCurrent(0), guard);
        EXPECT_NEAR(guard->GetTrackTime(), 0.1f, 1e-5f);
    }
    {
        SCOPED_TRACE("with a delay");
        Rig rig;
        rig.state.SetAnimation(0, "run", true);
        TrackEntry* block = rig.state.AddAnimation(0, "block", true, 0.25f);
        EXPECT_FLOAT_EQ(block->GetDelay(), 0.25f);
        rig.Step(0.2f);
        EXPECT_NE(rig.state.GetCurrent(0), block);
        // Reaches 0.3, which is 0.05 past the delay. The run is cut off in mid loop, since a
        // positive delay does not wait for its end.
        rig.Step(0.1f);
        EXPECT_EQ(rig.state.GetCurrent(0), block);
        EXPECT_NEAR(block->GetTrackTime(), 0.05f, 1e-5f);
    }
    {
        SCOPED_TRACE("behind an entry that has already ended");
        Rig rig;
        rig.state.SetAnimation(0, "attack", false);
        rig.Step(1.0f);
        TrackEntry* run = rig.state.AddAnimation(0, "run", true, 0.0f);
        rig.Step(0.1f);
        EXPECT_EQ(rig.state.GetCurrent(0), run);
        // The attack ended 0.4 s before the run was queued. That time is not made up: the run gets
        // only the 0.1 s of this step, not 0.5.
        EXPECT_NEAR(run->GetTrackTime(), 0.1f, 1e-5f);
    }
    {
        SCOPED_TRACE("behind a jump past the end");
        Rig rig;
        TrackEntry* death = rig.state.SetAnimation(0, "attack", false);
        death->mixDuration = 0.0f;
        death->timeScale = 10000.0f;
        // Puts the entry at its end at once, so its keys and its completion are jumped over and
        // not crossed. The queued run must follow all the same, and the scale of 10000 must not
        // bring those events back.
        death->SetTrackTime(death->GetAnimationEnd());
        TrackEntry* run = rig.state.AddAnimation(0, "run", true, 0.0f);
        rig.Step(0.01f);
        EXPECT_EQ(rig.state.GetCurrent(0), run);
        EXPECT_EQ(rig.recorder.Count("event Hit thud"), 0);
        EXPECT_EQ(rig.recorder.Count("complete attack"), 0);
    }
    {
        SCOPED_TRACE("on an empty track with a delay");
        Rig rig;
        TrackEntry* attack = rig.state.AddAnimation(0, "attack", false, 0.5f);
        // With nothing ahead of it the entry is current at once, even though it does not pose or
        // advance until its delay is over.
        EXPECT_EQ(rig.state.GetCurrent(0), attack);
        rig.Step(0.25f);
        EXPECT_FLOAT_EQ(rig.Rotation("rightarm"), -90.0f);  // nothing shows while it waits
        EXPECT_EQ(rig.skeleton.FindSlot("weapon")->GetAttachment()->image, "sword.svg");
        rig.Step(0.6f);
        // In total 0.25 + 0.6 = 0.85 s have passed; less the delay of 0.5 this leaves 0.35, just
        // past the Hit at 0.3.
        EXPECT_NEAR(attack->GetTrackTime(), 0.35f, 1e-5f);
        EXPECT_EQ(rig.recorder.Count("event Hit thud"), 1);
    }
}

// The fade must begin at the attack's end and not when it is queued, so that the whole attack is
// seen first. Its held pose then sinks from 45 through 22.5 to 0 over 0.2 s.
TEST(AnimationStateTest, AQueuedEmptyAnimationFadesOutOnceTheEntryAheadEnds) {
    Rig rig;
    rig.state.SetAnimation(0, "attack", false);
    TrackEntry* empty = rig.state.AddEmptyAnimation(0, 0.2f, 0.0f);
    ASSERT_NE(empty, nullptr);
    EXPECT_FLOAT_EQ(empty->mixDuration, 0.2f);
    rig.Step(0.6f);  // the attack ends: its last pose, arm at 45
    EXPECT_NEAR(rig.Rotation("rightarm"), -90.0f + 45.0f, ANGLE_TOLERANCE);
    rig.Step(0.1f);  // half-way out
    EXPECT_EQ(rig.state.GetCurrent(0), empty);
    EXPECT_NEAR(rig.Rotation("rightarm"), -90.0f + 22.5f, ANGLE_TOLERANCE);
    rig.Step(0.1f);
    EXPECT_NEAR(rig.Rotation("rightarm"), -90.0f, ANGLE_TOLERANCE);
    // The attack's attachment went back to the setup one as soon as the attack stopped being current.
    EXPECT_EQ(rig.skeleton.FindSlot("weapon")->GetAttachment()->image, "sword.svg");
    EXPECT_EQ(rig.recorder.Count("dispose attack"), 1);
}

// Setting an animation discards the queue behind the old entry. The dropped run never starts but
// is still disposed, so start and dispose do not always come in pairs.
TEST(AnimationStateTest, SetAnimationDropsWhatWasQueued) {
    Rig rig;
    rig.state.SetAnimation(0, "attack", false);
    rig.state.AddAnimation(0, "run", true, 0.0f);
    rig.Step(0.1f);
    TrackEntry* guard = rig.state.SetAnimation(0, "guard", true);
    EXPECT_EQ(guard->GetNext(), nullptr);
    rig.Step(1.0f);
    EXPECT_EQ(rig.state.GetCurrent(0), guard);
    EXPECT_EQ(rig.recorder.Count("start run"), 0);
    EXPECT_EQ(rig.recorder.Count("dispose run"), 1);
}

// Values a cleared entry had keyed are not left standing: the next Apply gives them to a lower
// track that keys them, or else back to the setup pose.
TEST(AnimationStateTest, ClearTrackStopsAtOnceAndReturnsWhatItKeyedToTheSetupPose) {
    Rig rig;
    rig.state.SetAnimation(0, "attack", false);
    rig.state.SetAnimation(1, "block", true);
    rig.Step(0.3f);
    ASSERT_EQ(rig.skeleton.FindSlot("weapon")->GetAttachment()->image, "axe.svg");
    rig.state.ClearTrack(1);
    EXPECT_EQ(rig.state.GetCurrent(1), nullptr);
    rig.Step(0.01f);
    EXPECT_FLOAT_EQ(rig.Rotation("leftarm"), 0.0f);                // only the block keyed it
    // At 0.31 the attack's arm is on its way from 90 at 0.3 to 45 at 0.6. That is 150 degrees a
    // second, so 90 - 1.5 = 88.5.
    EXPECT_NEAR(rig.Rotation("rightarm"), -90.0f + 88.5f, 0.01f);  // the attack's again
    rig.state.ClearTrack(0);
    rig.Step(0.01f);
    EXPECT_FLOAT_EQ(rig.Rotation("rightarm"), -90.0f);
    EXPECT_FLOAT_EQ(rig.Rotation("torso"), 90.0f);
    EXPECT_EQ(rig.skeleton.FindSlot("weapon")->GetAttachment()->image, "sword.svg");
    EXPECT_EQ(rig.recorder.Count("end attack"), 1);
    EXPECT_EQ(rig.recorder.Count("dispose attack"), 1);
    EXPECT_EQ(rig.recorder.Count("dispose block"), 1);
    rig.state.ClearTrack(5);  // nothing there: no effect
    rig.state.ClearTrack(-1);
}

// Apply may write only what some entry keys. Resetting the whole skeleton each frame would wipe
// out changes the game makes itself, such as the leg angle and the body attachment here.
TEST(AnimationStateTest, WhatNoEntryKeysKeepsTheGamesValue) {
    Rig rig;
    rig.state.SetAnimation(0, "block", true);
    rig.BoneOf("leg").rotation = 12.0f;
    ASSERT_TRUE(rig.skeleton.SetAttachment("body", "").Ok());
    rig.Step(0.1f);
    EXPECT_FLOAT_EQ(rig.Rotation("leg"), 12.0f);
    EXPECT_EQ(rig.skeleton.FindSlot("body")->GetAttachment(), nullptr);
    // A keyed bone turned after the pose is applied shows that way until the next Apply.
    rig.BoneOf("leftarm").rotation = -30.0f;
    rig.skeleton.UpdateWorldTransform();
    // This 60 is a world angle: the local -30 plus 90 from the bones above. The 60 checked after
    // the next step is the local angle the block keys, which shows the manual turn was
    // overwritten.
    EXPECT_NEAR(rig.BoneOf("leftarm").GetWorldRotationX(), 60.0f, ANGLE_TOLERANCE);
    rig.Step(0.1f);
    EXPECT_NEAR(rig.Rotation("leftarm"), 60.0f, ANGLE_TOLERANCE);
}

// A time scale of 0 with a chosen track time lets the game scrub an animation by hand.
// SetTrackTime works regardless of the scale, and the 20 steps leave pose and time where they
// were.
TEST(AnimationStateTest, AFrozenEntryHoldsTheTimeItWasGiven) {
    Rig rig;
    TrackEntry* draw = rig.state.SetAnimation(1, "wave", false);
    draw->timeScale = 0.0f;
    draw->SetTrackTime(0.5f);
    StepFor(rig, 1.0f, 0.05f);
    EXPECT_NEAR(rig.Rotation("leftarm"), 31.536f, 0.01f);
    EXPECT_FLOAT_EQ(draw->GetTrackTime(), 0.5f);
}

// ---- Mix durations ----

TEST(AnimationStateDataTest, MixesComeFromThePairElseTheDefault) {
    auto data = skeleton_test::LoadRig();
    AnimationStateData mixes(data);
    EXPECT_FLOAT_EQ(mixes.GetDefaultMix(), 0.2f);
    const Animation& run = *data->FindAnimation("run");
    const Animation& attack = *data->FindAnimation("attack");
    EXPECT_TRUE(mixes.SetMix("run", "attack", 0.05f));
    EXPECT_FLOAT_EQ(mixes.GetMix(run, attack), 0.05f);
    EXPECT_FLOAT_EQ(mixes.GetMix(attack, run), 0.2f);  // pairs have a direction
    // Shares the run's timelines but is an object the skeleton data does not know by name, so its
    // mix has to be set through the overload that takes animations.
    Animation armsOnly("RunWithOnlyArms", run.GetTimelines(), run.GetDuration());
    mixes.SetMix(armsOnly, attack, 0.3f);
    EXPECT_FLOAT_EQ(mixes.GetMix(armsOnly, attack), 0.3f);
    // A negative default is stored as 0, and pairs without a mix of their own then change over at
    // once.
    mixes.SetDefaultMix(-1.0f);
    EXPECT_FLOAT_EQ(mixes.GetMix(attack, run), 0.0f);
    LogCapture log;
    // An unknown name is reported by the return value as well as in the log, so a caller can react
    // to it.
    EXPECT_FALSE(mixes.SetMix("run", "fly", 1.0f));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "\"fly\""));
}

// ---- Bad input ----

TEST(AnimationStateTest, BadRequestsAreRefusedWithALogLine) {
    Log::ResetOnceForTests();  // content errors are logged once per process
    Rig rig;
    LogCapture log;
    EXPECT_EQ(rig.state.SetAnimation(0, "fly", true), nullptr);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "no animation \"fly\""));
    EXPECT_EQ(rig.state.SetAnimation(-1, "run", true), nullptr);
    // Valid tracks run from 0 to MAX_TRACKS - 1, so the limit itself is already refused.
    EXPECT_EQ(rig.state.AddAnimation(AnimationState::MAX_TRACKS, "run", true, 0.0f), nullptr);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "track -1 is outside"));
    // The explicit type picks the overload that takes an animation object, so the null pointer is
    // what gets tested here and not a name.
    EXPECT_EQ(rig.state.SetAnimation(0, std::shared_ptr<const Animation>(), true), nullptr);
    EXPECT_EQ(rig.state.GetCurrent(0), nullptr);
    EXPECT_EQ(rig.state.GetCurrent(1000), nullptr);

    TrackEntry* run = rig.state.SetAnimation(0, "run", true);
    rig.state.Update(std::numeric_limits<float>::quiet_NaN());
    rig.state.Update(-5.0f);
    // Neither step changed the time. A NaN that got in would stay, as any sum with it is NaN
    // again.
    EXPECT_FLOAT_EQ(run->GetTrackTime(), 0.0f);
    run->SetTrackTime(std::numeric_limits<float>::infinity());
    EXPECT_FLOAT_EQ(run->GetTrackTime(), 0.0f);
    // These are public fields that cannot refuse a value when it is written, so the state has to
    // guard against it where it uses them. A NaN scale lets no time pass.
    run->timeScale = std::numeric_limits<float>::quiet_NaN();
    run->alpha = std::numeric_limits<float>::quiet_NaN();
    run->mixDuration = std::numeric_limits<float>::quiet_NaN();
    rig.Step(0.1f);
    EXPECT_FLOAT_EQ(run->GetTrackTime(), 0.0f);

    // A second load of the same file has equal contents but is another object. Apply compares the
    // data object and not the contents, so even a perfect twin is refused.
    auto copy = SkeletonLoader::LoadFromFile(skeleton_test::FixturePath("rig.json")).data;
    Skeleton stranger(copy);
    EXPECT_FALSE(rig.state.Apply(stranger));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "not made from the state's skeleton data"));
}

// 1e30 * 1e30 is beyond the float range and gives infinity, which must not reach the track time or
// the pose.
TEST(AnimationStateTest, AHugeStepDoesNotStallOrOverflow) {
    Rig rig;
    TrackEntry* run = rig.state.SetAnimation(0, "run", true);
    rig.state.timeScale = 1e30f;
    rig.Step(1e30f);
    EXPECT_TRUE(std::isfinite(run->GetTrackTime()));
    EXPECT_TRUE(std::isfinite(run->GetAnimationTime()));
    EXPECT_TRUE(std::isfinite(rig.Rotation("leg")));
    // The loops reported for one step are capped. With two Step keys a loop, this allows 204
    // events at most; without a cap the state would queue events for an enormous number of loops.
    EXPECT_LE(rig.recorder.With("event").size(), 2u * 102u);
}

// ApplyAttachments does only the slot half of an Apply, for frames in which the images must be
// right but the bones may lag behind. Times and events come from Update and are unaffected.
TEST(AnimationStateTest, ApplyingOnlyAttachmentsSwitchesImagesAndLeavesTheBonesForTheNextApply) {
    Rig rig;
    rig.state.SetAnimation(0, "attack", false);
    rig.state.Update(0.3f);
    ASSERT_TRUE(rig.state.ApplyAttachments(rig.skeleton));
    EXPECT_EQ(rig.skeleton.FindSlot("weapon")->GetAttachment()->image, "axe.svg");
    EXPECT_FLOAT_EQ(rig.Rotation("rightarm"), -90.0f) << "the bones keep their pose";
    rig.state.DispatchQueuedEvents();
    EXPECT_EQ(rig.recorder.With("event Hit").size(), 1u) << "events do not depend on posing";

    // A full Apply poses from the same state at any time.
    rig.state.Apply(rig.skeleton);
    // The attack keys the arm 90 degrees off its setup angle at 0.3 s: -90 + 90 = 0.
    EXPECT_NEAR(rig.Rotation("rightarm"), 0.0f, 1e-3f);

    // The attack ends: its image goes back at once, its arm waits for the next full Apply.
    rig.state.ClearTrack(0);
    rig.state.ApplyAttachments(rig.skeleton);
    EXPECT_EQ(rig.skeleton.FindSlot("weapon")->GetAttachment()->image, "sword.svg");
    // The arm still holds the attack's angle with no entry left on the track. The state has to
    // remember that this bone is owed a reset until a full Apply performs it.
    EXPECT_NEAR(rig.Rotation("rightarm"), 0.0f, 1e-3f);
    rig.state.Apply(rig.skeleton);
    EXPECT_FLOAT_EQ(rig.Rotation("rightarm"), -90.0f);
}
