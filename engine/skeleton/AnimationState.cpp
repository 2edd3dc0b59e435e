/*
 * Plays animations on numbered tracks and blends them onto a skeleton. A track points at its
 * current entry, whose next link leads to entries waiting their turn and whose mixingFrom link
 * leads to older ones fading out. Update moves time on and queues notices, DispatchQueuedEvents
 * calls the listeners and returns disposed entries to a pool, and Apply writes the pose. Setting
 * or clearing a track also just queues notices, so an entry stays intact until its DISPOSE notice
 * is handled. Entries that were shown leave revert flags behind, from which a later Apply restores
 * the setup pose.
 */
#include "engine/skeleton/AnimationState.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/Log.hpp"
#include "engine/skeleton/Skeleton.hpp"

namespace engine::rig {

namespace {

// A fade interrupted again and again while time stands still would otherwise chain without end.
constexpr int MAX_MIX_DEPTH = 8;
// Loops whose keys one update may fire; a huge step (time scale 10000) must not stall the frame.
constexpr double MAX_LOOPS_PER_UPDATE = 100.0;
constexpr std::size_t UNDISPATCHED_WARNING = 10000;
// Listeners that keep queueing (a start handler that restarts its own track) must not hang the frame.
constexpr std::size_t MAX_NOTICES_PER_DISPATCH = 100000;

// Bones and slots keep their flags in separate arrays, so the bit values may repeat between the
// two groups.
constexpr unsigned char REVERT_ROTATE = 1;
constexpr unsigned char REVERT_TRANSLATE = 2;
constexpr unsigned char REVERT_SCALE = 4;
constexpr unsigned char REVERT_COLOR = 1;
constexpr unsigned char REVERT_ATTACHMENT = 2;

// The layout of one bone's record in boneBase. Apply writes it and ApplyEntryPose reads it by
// position, so the two must change together.
constexpr std::size_t BONE_FLOATS = 5;  // x, y, rotation, scaleX, scaleY
constexpr std::size_t SLOT_FLOATS = 4;  // r, g, b, a

// Clocks stop at the largest finite float, since an infinite time could turn later subtractions
// into NaN.
constexpr float MAX_TIME = std::numeric_limits<float>::max();

// Negative, NaN and infinite values all become 0, so no delta or scale passed through here can run
// time backwards.
float NonNegative(float value) { return std::isfinite(value) && value > 0.0f ? value : 0.0f; }

// Both factors non-negative; saturates instead of reaching infinity.
float Scaled(float delta, float scale) {
    float result = delta * scale;
    return std::isfinite(result) ? result : MAX_TIME;
}

// The time may be negative while a start delay runs down, but the delta is not, so only the upper
// end needs a limit.
float AddTime(float time, float delta) {
    float result = time + delta;
    return std::isfinite(result) ? result : MAX_TIME;
}

// Into [-180, 180): mixing rotations goes the shorter way round.
float WrapDegrees(float degrees) { return degrees - 360.0f * std::floor((degrees + 180.0f) / 360.0f); }

// NaN counts as 0: the entry adds nothing, instead of spreading NaN through the pose.
float Weight(float alpha) { return std::isnan(alpha) ? 0.0f : Mathf::Clamp01(alpha); }

float MixFraction(const TrackEntry& entry) {
    // A zero, negative or NaN duration means no fade, so the entry counts as fully in. Otherwise
    // 0.05 into a fade of 0.2 gives 0.25.
    if (!(entry.mixDuration > 0.0f)) return 1.0f;
    return std::min(1.0f, entry.GetMixTime() / entry.mixDuration);
}

// One shared object, because IsEmptyAnimation recognises it by pointer and not by name or content.
const std::shared_ptr<const Animation>& EmptyAnimation() {
    static const auto EMPTY =
        std::make_shared<const Animation>("<empty>", std::vector<std::shared_ptr<const Timeline>>{}, 0.0f);
    return EMPTY;
}

// Null is replaced by data over an empty skeleton, so the rest of the class can dereference the
// member without checking it.
std::shared_ptr<const AnimationStateData> OrEmpty(std::shared_ptr<const AnimationStateData> data) {
    if (data) return data;
    Log::ErrorOnce("AnimationState: made without state data; it plays nothing");
    static const auto EMPTY =
        std::make_shared<const AnimationStateData>(std::make_shared<const SkeletonData>());
    return EMPTY;
}

bool InRange(int index, std::size_t size) { return index >= 0 && static_cast<std::size_t>(index) < size; }

}  // namespace

// ---- TrackEntry ----

bool TrackEntry::IsEmptyAnimation() const { return animation == EmptyAnimation(); }

// Moves the clock without queueing notices. The next step starts from the new time, so keys jumped
// over don't fire, and a jump back lets them fire again.
void TrackEntry::SetTrackTime(float time) {
    if (!std::isfinite(time)) return;
    trackTime = time;
    // A jump past the end counts as complete without a complete call; a jump back plays it again.
    const float end = GetAnimationEnd();
    // With zero length there is no end to compare with: a completed entry stays so unless it is
    // put back to 0 or earlier.
    completed = end > 0.0f ? time >= end : (completed && time > 0.0f);
}

float TrackEntry::GetAnimationTime() const { return animation->AnimationTime(trackTime, loop); }

float TrackEntry::GetAnimationEnd() const { return animation->GetDuration(); }

// The flag is needed for animations of zero length, where the time comparison is switched off.
bool TrackEntry::IsComplete() const {
    const float end = GetAnimationEnd();
    return completed || (end > 0.0f && trackTime >= end);
}

// A pooled entry must come back like a new one, because NewEntry sets just the animation, track
// and loop flag. A field added to the entry needs a line here too. Dropping the animation also
// gives up this entry's share in its ownership.
void TrackEntry::Reset() {
    animation.reset();
    listener = {};
    loop = false;
    timeScale = 1.0f;
    alpha = 1.0f;
    mixDuration = 0.0f;
    trackIndex = 0;
    trackTime = 0.0f;
    delay = 0.0f;
    mixTime = 0.0f;
    next = nullptr;
    mixingFrom = nullptr;
    firstAdvance = true;
    completed = false;
    applied = false;
    suppressed = false;
    disposed = false;
}

// ---- AnimationState: tracks ----

AnimationState::AnimationState(std::shared_ptr<const AnimationStateData> data_)
    : data(OrEmpty(std::move(data_))) {
    const SkeletonData& skeletonData = data->GetSkeletonData();
    // Sized once from the skeleton data. Apply accepts only skeletons made from that same data, so
    // bone and slot indexes match these arrays.
    boneReverts.assign(skeletonData.GetBones().size(), 0);
    slotReverts.assign(skeletonData.GetSlots().size(), 0);
    boneBase.assign(skeletonData.GetBones().size() * BONE_FLOATS, 0.0f);
    slotBase.assign(skeletonData.GetSlots().size() * SLOT_FLOATS, 0.0f);
    queue.reserve(32);
}

AnimationState::~AnimationState() {
    // Tells a dispatch loop further up the stack that its state is gone, for the case that a
    // listener destroyed it.
    if (dispatchAlive) *dispatchAlive = false;
    // Clears the back pointer, so that the object owing a pose doesn't reach for this state
    // afterwards.
    if (owing) owing->owedBy = nullptr;
}

// Runs before tracks are changed or an entry is handed out for changing, so that a pose still due
// is made from the old state.
void AnimationState::PayOwedPose() const {
    if (owing) owing->PayOwedPose();
}

bool AnimationState::ValidTrack(int track) const {
    if (track >= 0 && track < MAX_TRACKS) return true;
    Log::ErrorOnce("AnimationState: track " + std::to_string(track) + " is outside 0-" +
                   std::to_string(MAX_TRACKS - 1));
    return false;
}

std::shared_ptr<const Animation> AnimationState::FindAnimation(std::string_view animationName) const {
    const auto* found = data->GetSkeletonData().FindAnimationPtr(animationName);
    if (found) return *found;
    Log::ErrorOnce("AnimationState: skeleton \"" + data->GetSkeletonData().GetName() +
                   "\" has no animation \"" + std::string(animationName) + "\"");
    return nullptr;
}

TrackEntry* AnimationState::NewEntry(int track, std::shared_ptr<const Animation> animation, bool loop) {
    TrackEntry* entry = nullptr;
    // Entries sit behind unique pointers, so addresses handed out stay valid when the vector
    // grows. Reused ones were already reset on release.
    if (!freeEntries.empty()) {
        entry = freeEntries.back();
        freeEntries.pop_back();
    } else {
        entries.push_back(std::unique_ptr<TrackEntry>(new TrackEntry()));
        entry = entries.back().get();
        // Releasing must not allocate later.
        freeEntries.reserve(entries.size());
    }
    entry->animation = std::move(animation);
    entry->trackIndex = track;
    entry->loop = loop;
    return entry;
}

// Called from the dispatch loop once the entry's DISPOSE notice is reached. Afterwards the same
// address may come back as a different entry, so pointers kept by a caller are stale.
void AnimationState::ReleaseEntry(TrackEntry& entry) {
    entry.Reset();
    freeEntries.push_back(&entry);
}

TrackEntry* AnimationState::SetAnimation(int track, std::string_view animationName, bool loop) {
    auto animation = FindAnimation(animationName);
    return animation ? SetAnimation(track, std::move(animation), loop) : nullptr;
}

// Replaces what the track plays at once. Waiting entries are disposed, the current one ends and
// becomes the source of the fade, and the new one starts at time 0. The notices go out in that
// order: DISPOSE for the waiting entries, END for the old one, and START for the new one last.
TrackEntry* AnimationState::SetAnimation(int track, std::shared_ptr<const Animation> animation, bool loop) {
    if (!ValidTrack(track)) return nullptr;
    PayOwedPose();
    if (!animation) {
        Log::ErrorOnce("AnimationState: SetAnimation without an animation");
        return nullptr;
    }
    const auto index = static_cast<std::size_t>(track);
    if (tracks.size() <= index) tracks.resize(index + 1, nullptr);
    TrackEntry* current = tracks[index];
    TrackEntry* entry = NewEntry(track, std::move(animation), loop);
    if (current) {
        DisposeQueue(current->next);
        current->next = nullptr;
        QueueEnd(*current);
        // The incoming entry carries the length of the fade, since its own mixTime measures how
        // far it has come in.
        entry->mixDuration = data->GetMix(current->GetAnimation(), entry->GetAnimation());
        LinkMixingFrom(*entry, *current, true);
    }
    tracks[index] = entry;
    Push(NoticeType::START, *entry);
    return entry;
}

TrackEntry* AnimationState::AddAnimation(int track, std::string_view animationName, bool loop, float delay) {
    auto animation = FindAnimation(animationName);
    return animation ? AddAnimation(track, std::move(animation), loop, delay) : nullptr;
}

// Places the entry behind the last one on the track. A positive delay is measured on the previous
// entry's own clock; zero or less means waiting for its end or, if it loops, for the end of the
// loop under way.
TrackEntry* AnimationState::AddAnimation(int track, std::shared_ptr<const Animation> animation, bool loop,
                                         float delay) {
    if (!ValidTrack(track)) return nullptr;
    PayOwedPose();
    if (!animation) {
        Log::ErrorOnce("AnimationState: AddAnimation without an animation");
        return nullptr;
    }
    if (!std::isfinite(delay)) delay = 0.0f;
    const auto index = static_cast<std::size_t>(track);
    if (tracks.size() <= index) tracks.resize(index + 1, nullptr);
    TrackEntry* last = tracks[index];
    TrackEntry* entry = NewEntry(track, std::move(animation), loop);
    if (!last) {
        // With nothing to wait for, the delay becomes a negative clock: 1.5 starts the entry at
        // -1.5, and Apply skips the track until it reaches 0. START is queued right away all the
        // same.
        if (delay > 0.0f) entry->trackTime = -delay;
        tracks[index] = entry;
        Push(NoticeType::START, *entry);
        return entry;
    }
    while (last->next) last = last->next;
    entry->delay = delay;
    entry->mixDuration = data->GetMix(last->GetAnimation(), entry->GetAnimation());
    // No START yet: StartQueued sends it when this entry takes over.
    last->next = entry;
    return entry;
}

// The empty animation keys nothing, so as it mixes in, the older entry's share shrinks and the
// pose returns to what lies below the track. The given duration replaces the one SetAnimation
// looked up.
TrackEntry* AnimationState::SetEmptyAnimation(int track, float mixDuration) {
    TrackEntry* entry = SetAnimation(track, EmptyAnimation(), false);
    if (entry) entry->mixDuration = NonNegative(mixDuration);
    return entry;
}

TrackEntry* AnimationState::AddEmptyAnimation(int track, float mixDuration, float delay) {
    TrackEntry* entry = AddAnimation(track, EmptyAnimation(), false, delay);
    if (entry) entry->mixDuration = NonNegative(mixDuration);
    return entry;
}

// Stops the track without a fade. The current entry gets END, then it and everything it was fading
// from get DISPOSE, and what they showed returns to the setup pose at the next Apply. A track that
// doesn't exist or is empty is ignored without a log line.
void AnimationState::ClearTrack(int track) {
    if (!InRange(track, tracks.size())) return;
    TrackEntry* current = tracks[static_cast<std::size_t>(track)];
    if (!current) return;
    PayOwedPose();
    tracks[static_cast<std::size_t>(track)] = nullptr;
    DisposeQueue(current->next);
    current->next = nullptr;
    QueueEnd(*current);
    DisposeChain(current);
}

void AnimationState::ClearTracks() {
    for (int track = 0; track < GetTrackCount(); ++track) ClearTrack(track);
}

TrackEntry* AnimationState::GetCurrent(int track) const {
    // The entry can be changed through the pointer: a pose owed from before is made first.
    PayOwedPose();
    return InRange(track, tracks.size()) ? tracks[static_cast<std::size_t>(track)] : nullptr;
}

// The entry can't be changed through this pointer, so unlike in GetCurrent an owed pose may stay
// owed.
const TrackEntry* AnimationState::PeekCurrent(int track) const {
    return InRange(track, tracks.size()) ? tracks[static_cast<std::size_t>(track)] : nullptr;
}

// Makes the old entry the source of the new one's fade. With skipUnshown, if A is on show and B is
// replaced by C before any pose was applied, C fades from A and B is disposed.
void AnimationState::LinkMixingFrom(TrackEntry& entry, TrackEntry& old, bool skipUnshown) {
    if (old.applied || !skipUnshown) {
        entry.mixingFrom = &old;
    } else {
        // Replaced before it was ever shown: fade from what was shown before it instead.
        entry.mixingFrom = old.mixingFrom;
        // The link moves instead of being copied, so that an older entry hangs from one newer
        // entry only.
        old.mixingFrom = nullptr;
        QueueDispose(old);
    }
    int depth = 0;
    for (TrackEntry* e = &entry; e->mixingFrom; e = e->mixingFrom) {
        // The limit counts the new entry too: at the eighth entry of the chain, the ninth and
        // everything older are cut off and disposed.
        if (++depth >= MAX_MIX_DEPTH) {
            DisposeChain(e->mixingFrom);
            e->mixingFrom = nullptr;
            break;
        }
    }
}

// Goes from newest to oldest. The link is read before it is cleared, or the rest of the chain
// would be lost.
void AnimationState::DisposeChain(TrackEntry* entry) {
    while (entry) {
        TrackEntry* older = entry->mixingFrom;
        entry->mixingFrom = nullptr;
        QueueDispose(*entry);
        entry = older;
    }
}

// The same walk along the next links. These entries never started, so they get DISPOSE without an
// END.
void AnimationState::DisposeQueue(TrackEntry* entry) {
    while (entry) {
        TrackEntry* later = entry->next;
        entry->next = nullptr;
        QueueDispose(*entry);
        entry = later;
    }
}

// ---- AnimationState: time ----

void AnimationState::Update(float delta) {
    if (!std::isfinite(delta)) Log::ErrorOnce("AnimationState: Update with a non-finite delta, taken as 0");
    // Unusable deltas and scales become 0, which holds the state still. A delta of 0.1 at time
    // scale 2 makes a step of 0.2.
    const float step = Scaled(NonNegative(delta), NonNegative(timeScale));
    for (int track = 0; track < GetTrackCount(); ++track) {
        TrackEntry* current = tracks[static_cast<std::size_t>(track)];
        if (!current) continue;
        // Mixing goes first. AdvanceTrack may start a queued entry whose mixTime already holds its
        // part of this step, and may move the old one to its new time; advancing the mix
        // afterwards would count the step twice for both.
        AdvanceMixing(*current, step);
        AdvanceTrack(track, step);
    }
}

void AnimationState::AdvanceMixing(TrackEntry& current, float delta) {
    // Fade time follows the state's step and ignores the entry's own timeScale.
    current.mixTime = AddTime(current.mixTime, delta);
    for (TrackEntry* e = &current; e->mixingFrom; e = e->mixingFrom) {
        // Written as a negated less-than so that a zero or NaN duration ends the fade as well.
        if (!(e->mixTime < e->mixDuration)) {
            // Fully faded in: what it faded over no longer shows.
            DisposeChain(e->mixingFrom);
            e->mixingFrom = nullptr;
            break;
        }
        TrackEntry& from = *e->mixingFrom;
        // The outgoing entry keeps moving at its own speed, but no keys are queued for it here, so
        // its events stay silent while it fades.
        from.trackTime = AddTime(from.trackTime, Scaled(delta, NonNegative(from.timeScale)));
        from.mixTime = AddTime(from.mixTime, delta);
    }
}

// Moves the current entry on and hands over to queued ones as their moment comes. Say an entry at
// 0.9 of length 1 runs at scale 2 with a step of 0.1: it would reach 1.1, so the queued entry
// takes over at 1.0 and gets the 0.05 of the step that is left.
void AnimationState::AdvanceTrack(int track, float delta) {
    TrackEntry* entry = tracks[static_cast<std::size_t>(track)];
    float remaining = delta;
    while (entry) {
        const float scale = NonNegative(entry->timeScale);
        const float from = entry->trackTime;
        const float to = AddTime(from, Scaled(remaining, scale));
        TrackEntry* queued = entry->next;
        float threshold = 0.0f;
        if (!queued || !StartThreshold(*entry, *queued, from, to, threshold)) {
            QueueKeys(*entry, from, to);
            entry->trackTime = to;
            return;
        }
        // The queued entry takes over part-way through the step; the rest of the step is its own.
        QueueKeys(*entry, from, threshold);
        entry->trackTime = to;  // it keeps playing while it fades out
        // Converts from the entry's clock back to the state's step. A stopped entry passes nothing
        // on, and the clamp keeps rounding from handing over more time than the step had.
        float overshoot = scale > 0.0f ? (to - threshold) / scale : 0.0f;
        overshoot = std::isfinite(overshoot) ? std::clamp(overshoot, 0.0f, remaining) : 0.0f;
        StartQueued(track, *entry, *queued);
        // The fade began at the threshold, so the time since then already counts towards it.
        queued->mixTime = overshoot;
        // The remainder may be long enough to finish this entry too, so the loop goes round again
        // with it.
        entry = queued;
        remaining = overshoot;
    }
}

// Finds the time on the entry's own clock at which the queued one takes over, and tells whether
// this step gets there. The caller uses the threshold only when the result is true.
bool AnimationState::StartThreshold(const TrackEntry& entry, const TrackEntry& queued, float from, float to,
                                    float& threshold) const {
    if (queued.delay > 0.0f) {
        // The delay had already passed before this step, so the takeover happens at the step's
        // beginning and not back in time.
        if (from >= queued.delay) {
            threshold = from;
            return true;
        }
        threshold = queued.delay;
        return to >= queued.delay;
    }
    const float end = entry.GetAnimationEnd();
    // At 2.5 with a length of 1, the loop under way ends at 3. At exactly 2 the answer is also 3,
    // since a new loop has just begun. A negative time counts as part of the first loop.
    if (entry.loop && end > 0.0f) {
        // The end of the loop under way.
        const double loopEnd = (std::max(0.0, std::floor(static_cast<double>(from) / end)) + 1.0) * end;
        threshold = static_cast<float>(loopEnd);
        return threshold <= to;
    }
    // Already finished, as when an entry is queued behind one that has stopped at its end: no
    // further waiting.
    if (entry.completed || (end > 0.0f && from >= end)) {
        threshold = from;
        return true;
    }
    threshold = std::max(from, end);
    // An entry of zero length needs some time to pass before it gives way, hence the first
    // comparison.
    return to > from && to >= end;
}

// Queues the EVENT and COMPLETE notices that lie between two times on the entry's clock. The
// caller moves trackTime itself, and a takeover passes the threshold as the end, so keys after it
// don't fire.
void AnimationState::QueueKeys(TrackEntry& entry, float from, float to) {
    if (!(to > from)) return;  // no time passed: nothing fires
    // With steps 0 to 0.1 and 0.1 to 0.2, a key at 0 fires in the first step. A key at 0.1 fires
    // there as well and not again in the second.
    const bool closed = entry.firstAdvance;
    entry.firstAdvance = false;
    // Each key time falls in exactly one step: (from, to], and [from, to] for the first step of an entry.
    auto crossed = [&](float time) { return (closed ? time >= from : time > from) && time <= to; };
    const Animation& animation = *entry.animation;
    const double end = animation.GetDuration();
    const auto& eventTimelines = animation.GetEventTimelines();
    if (entry.loop && end > 0.0) {
        const double lastLoop = std::floor(static_cast<double>(to) / end);
        // Begins one loop early, because a key at the very end of a loop has the same time as the
        // start of the next; crossed() discards what doesn't belong. From 0.9 to 2.1 with length
        // 1, loops 0 to 2 are visited, with completions at 1 and 2. In a huge step the latest
        // loops are kept and the earlier ones skipped.
        const double firstLoop = std::max(
            {0.0, std::floor(static_cast<double>(from) / end) - 1.0, lastLoop - MAX_LOOPS_PER_UPDATE});
        // Counted in integers: near the float limit adding 1 to a loop number changes nothing.
        const int loops = static_cast<int>(std::clamp(lastLoop - firstLoop, 0.0, MAX_LOOPS_PER_UPDATE));
        for (int i = 0; i <= loops; ++i) {
            const double loop = firstLoop + i;
            const double loopStart = loop * end;
            // The start of loop 1 or later is the end of the loop before it, while loop 0 begins
            // without a COMPLETE. The notice goes ahead of this loop's own events.
            if (loop >= 1.0 && crossed(static_cast<float>(loopStart))) {
                entry.completed = true;
                Push(NoticeType::COMPLETE, entry);
            }
            for (const Timeline* timeline : eventTimelines) {
                for (const Event& event : timeline->GetEvents()) {
                    // Keys beyond the duration don't fire. The sum is made in double and then
                    // compared as float, the precision of the entry's clock.
                    if (event.time <= end && crossed(static_cast<float>(loopStart + event.time))) {
                        Push(NoticeType::EVENT, entry, &event);
                    }
                }
            }
        }
        return;
    }
    for (const Timeline* timeline : eventTimelines) {
        for (const Event& event : timeline->GetEvents()) {
            if (event.time <= end && crossed(event.time)) Push(NoticeType::EVENT, entry, &event);
        }
    }
    // Comes after the events, so a key at the very end fires before COMPLETE. The flag prevents a
    // repeat while the clock runs on past the end. Looping animations of zero length also arrive
    // here and complete once.
    if (!entry.completed && to >= static_cast<float>(end)) {
        entry.completed = true;
        Push(NoticeType::COMPLETE, entry);
    }
}

// Hands the track to the queued entry, with END queued before START as in SetAnimation. The old
// entry's next link is cut first, because that entry now belongs to the fade and no longer leads
// the track.
void AnimationState::StartQueued(int track, TrackEntry& old, TrackEntry& queued) {
    old.next = nullptr;
    tracks[static_cast<std::size_t>(track)] = &queued;
    QueueEnd(old);
    // The old entry ran its course, even if within one update: its last pose fades out.
    LinkMixingFrom(queued, old, false);
    Push(NoticeType::START, queued);
}

// ---- AnimationState: notices ----

void AnimationState::Push(NoticeType type, TrackEntry& entry, const Event* event) {
    // The event pointer leads into the entry's animation, which the entry holds until its DISPOSE
    // notice has been handled.
    queue.push_back({type, &entry, event});
    // Not checked during a dispatch, when the queue still contains notices that were already
    // delivered.
    if (!warnedUndispatched && !dispatching && queue.size() >= UNDISPATCHED_WARNING) {
        warnedUndispatched = true;
        Log::Warning("AnimationState: " + std::to_string(queue.size()) +
                     " notices are waiting; call DispatchQueuedEvents every frame");
    }
}

// Attachments revert when an entry ends but the pose only when it is disposed: a fading entry
// still adds to the pose, while attachments come from the current entry alone.
void AnimationState::QueueEnd(TrackEntry& entry) {
    if (entry.applied) MarkAttachmentReverts(entry);
    // Ended from within a listener: EVENT and COMPLETE notices still waiting for this entry are
    // then skipped, while START, END and DISPOSE are still delivered.
    if (dispatching) entry.suppressed = true;
    Push(NoticeType::END, entry);
}

// Nothing is released here. The entry goes back to the pool when this notice comes up, so notices
// queued before it can still refer to it.
void AnimationState::QueueDispose(TrackEntry& entry) {
    if (entry.applied) MarkPoseReverts(entry);
    if (dispatching) entry.suppressed = true;
    entry.disposed = true;
    Push(NoticeType::DISPOSE, entry);
}

// Flags what the entry keyed, so that the next Apply returns it to the setup pose. If another
// playing entry keys the same property, its value is blended on top afterwards.
void AnimationState::MarkPoseReverts(const TrackEntry& entry) {
    for (const Timeline* timeline : entry.animation->GetPoseTimelines()) {
        if (timeline->GetKind() == TimelineKind::COLOR) {
            if (!InRange(timeline->GetSlotIndex(), slotReverts.size())) continue;
            slotReverts[static_cast<std::size_t>(timeline->GetSlotIndex())] |= REVERT_COLOR;
        } else {
            if (!InRange(timeline->GetBoneIndex(), boneReverts.size())) continue;
            // Whatever is neither rotate nor translate is taken as scale. Attachment and event
            // timelines aren't in this list, and colour was handled above.
            const unsigned char flag = timeline->GetKind() == TimelineKind::ROTATE      ? REVERT_ROTATE
                                       : timeline->GetKind() == TimelineKind::TRANSLATE ? REVERT_TRANSLATE
                                                                                        : REVERT_SCALE;
            boneReverts[static_cast<std::size_t>(timeline->GetBoneIndex())] |= flag;
        }
        anyRevert = true;
    }
}

void AnimationState::MarkAttachmentReverts(const TrackEntry& entry) {
    for (const Timeline* timeline : entry.animation->GetAttachmentTimelines()) {
        if (!InRange(timeline->GetSlotIndex(), slotReverts.size())) continue;
        slotReverts[static_cast<std::size_t>(timeline->GetSlotIndex())] |= REVERT_ATTACHMENT;
        anyRevert = true;
    }
}

void AnimationState::DispatchQueuedEvents() {
    // A listener that calls this again returns at once. Notices it adds are still delivered in
    // this run, because the loop reads the queue's size afresh on every pass.
    if (dispatching || queue.empty()) return;
    dispatching = true;
    bool alive = true;
    // The flag is a local, so it can still be read after a listener has destroyed the state.
    dispatchAlive = &alive;
    std::size_t index = 0;
    for (; index < queue.size(); ++index) {
        if (index >= MAX_NOTICES_PER_DISPATCH) {
            Log::ErrorOnce(
                "AnimationState: listeners keep queueing notices; the rest of the batch is dropped");
            break;
        }
        // By value: handlers may grow the queue.
        const Notice notice = queue[index];
        TrackEntry& entry = *notice.entry;
        // The entry's listener first, then the state's; stop at once if a handler destroyed this state.
        auto notify = [&](std::function<void(TrackEntry&)> AnimationListener::*callback) {
            if (const auto& own = entry.listener.*callback) {
                own(entry);
                if (!alive) return false;
            }
            if (const auto& shared = listener.*callback) {
                shared(entry);
                if (!alive) return false;
            }
            return true;
        };
        bool stillAlive = true;
        switch (notice.type) {
            case NoticeType::START:
                stillAlive = notify(&AnimationListener::onStart);
                break;
            case NoticeType::END:
                stillAlive = notify(&AnimationListener::onEnd);
                break;
            case NoticeType::COMPLETE:
                if (!entry.suppressed) stillAlive = notify(&AnimationListener::onComplete);
                break;
            case NoticeType::DISPOSE:
                stillAlive = notify(&AnimationListener::onDispose);
                // Comes after both listeners, since the release clears the entry along with its
                // own listener.
                if (stillAlive) ReleaseEntry(entry);
                break;
            case NoticeType::EVENT:
                if (entry.suppressed) break;
                if (entry.listener.onEvent) {
                    entry.listener.onEvent(entry, *notice.event);
                    // The members went with the state, so even the clean-up at the end must not
                    // run.
                    if (!alive) return;
                }
                if (listener.onEvent) {
                    listener.onEvent(entry, *notice.event);
                    if (!alive) return;
                }
                break;
        }
        if (!stillAlive) return;
    }
    // Entries of a dropped remainder still go back to the pool.
    for (; index < queue.size(); ++index) {
        // No listener is called for these. Without the release, the entries would stay out of the
        // pool for as long as the state lives.
        if (queue[index].type == NoticeType::DISPOSE) ReleaseEntry(*queue[index].entry);
    }
    queue.clear();
    dispatching = false;
    dispatchAlive = nullptr;
}

// ---- AnimationState: posing ----

bool AnimationState::Apply(Skeleton& skeleton) {
    const SkeletonData& skeletonData = data->GetSkeletonData();
    // Compared by address: equal contents in another object don't count, as the revert and base
    // arrays are laid out for this one.
    if (&skeleton.GetData() != &skeletonData) {
        Log::ErrorOnce("AnimationState: cannot pose skeleton \"" + skeleton.GetData().GetName() +
                       "\", which is not made from the state's skeleton data \"" + skeletonData.GetName() +
                       "\"");
        return false;
    }
    std::span<Bone> bones = skeleton.GetBones();
    std::span<Slot> slots = skeleton.GetSlots();
    // Must come before the blending below: a property that one entry gave up and another still
    // keys has to end with the playing value.
    if (anyRevert) ApplyReverts(skeleton);

    // Whatever a playing entry keys starts from the setup pose, so nothing left over from earlier frames
    // leaks into the blend.
    for (TrackEntry* current : tracks) {
        // A negative time is a start delay still running; such a track neither resets nor poses
        // anything.
        if (!current || current->trackTime < 0.0f) continue;
        for (const TrackEntry* e = current; e; e = e->mixingFrom) {
            for (const Timeline* timeline : e->animation->GetPoseTimelines()) {
                const int index =
                    timeline->IsBoneTimeline() ? timeline->GetBoneIndex() : timeline->GetSlotIndex();
                if (timeline->GetKind() == TimelineKind::COLOR) {
                    if (!InRange(index, slots.size())) continue;
                    Slot& slot = slots[static_cast<std::size_t>(index)];
                    slot.color = slot.GetData().color;
                    continue;
                }
                if (!InRange(index, bones.size())) continue;
                Bone& bone = bones[static_cast<std::size_t>(index)];
                const BoneData& setup = bone.GetData();
                switch (timeline->GetKind()) {
                    case TimelineKind::ROTATE:
                        bone.rotation = setup.rotation;
                        break;
                    case TimelineKind::TRANSLATE:
                        bone.x = setup.x;
                        bone.y = setup.y;
                        break;
                    case TimelineKind::SCALE:
                        bone.scaleX = setup.scaleX;
                        bone.scaleY = setup.scaleY;
                        break;
                    default:
                        break;
                }
            }
        }
    }

    // A pass of its own, after every track's reset. If each track reset its properties just before
    // posing, it would wipe out what the tracks below had added.
    for (TrackEntry* current : tracks) {
        if (!current || current->trackTime < 0.0f) continue;
        // What lies below this track: the entries' contributions are offsets from it.
        for (std::size_t i = 0; i < bones.size(); ++i) {
            // Taken anew for each track, so it includes what the lower tracks have already
            // contributed.
            float* base = &boneBase[i * BONE_FLOATS];
            base[0] = bones[i].x;
            base[1] = bones[i].y;
            base[2] = bones[i].rotation;
            base[3] = bones[i].scaleX;
            base[4] = bones[i].scaleY;
        }
        for (std::size_t i = 0; i < slots.size(); ++i) {
            float* base = &slotBase[i * SLOT_FLOATS];
            base[0] = slots[i].color.r;
            base[1] = slots[i].color.g;
            base[2] = slots[i].color.b;
            base[3] = slots[i].color.a;
        }
        // Newest first: each entry's share is its alpha times its own mix, times what the newer entries
        // leave over (1 - their mix).
        float remaining = 1.0f;
        for (TrackEntry* e = current; e; e = e->mixingFrom) {
            // The oldest entry has nothing to fade over and counts as fully in. With a newer entry
            // at mix 0.25 and both alphas 1, the weights are 0.25 and 0.75: from a base x of 0,
            // keys of 8 and 4 give 2 + 3 = 5.
            const float mix = e->mixingFrom ? MixFraction(*e) : 1.0f;
            const float weight = Weight(e->alpha) * mix * remaining;
            if (weight > 0.0f) ApplyEntryPose(skeleton, *e, weight);
            // The mix is taken off but not the alpha: at alpha 0.5 the missing half goes to what
            // lies below the track, not to the older entries.
            remaining *= 1.0f - mix;
            // Set even at weight 0, because the reset above has already touched what this entry
            // keys.
            e->applied = true;
        }
        // Attachments can't be blended, so the newest entry alone decides and its alpha works as
        // an on/off switch.
        if (Weight(current->alpha) > 0.0f) ApplyEntryAttachments(skeleton, *current);
    }
    return true;
}

// Switches attachments without touching bones or colours, under the same skeleton check and delay
// rule as Apply.
bool AnimationState::ApplyAttachments(Skeleton& skeleton) {
    if (&skeleton.GetData() != &data->GetSkeletonData()) {
        Log::ErrorOnce("AnimationState: cannot pose skeleton \"" + skeleton.GetData().GetName() +
                       "\", which is not made from the state's skeleton data \"" +
                       data->GetSkeletonData().GetName() + "\"");
        return false;
    }
    if (anyRevert) ApplyAttachmentReverts(skeleton);
    for (TrackEntry* current : tracks) {
        if (!current || current->trackTime < 0.0f) continue;
        // Shown as far as reverts go: what it keys returns to the setup pose once it ends.
        for (TrackEntry* e = current; e; e = e->mixingFrom) e->applied = true;
        if (Weight(current->alpha) > 0.0f) ApplyEntryAttachments(skeleton, *current);
    }
    return true;
}

// Restores the attachments of ended entries and leaves bone and colour flags set for a later
// Apply. An empty setup name means that the slot starts out with no attachment.
void AnimationState::ApplyAttachmentReverts(Skeleton& skeleton) {
    std::span<Slot> slots = skeleton.GetSlots();
    bool pending = false;
    for (std::size_t i = 0; i < slots.size() && i < slotReverts.size(); ++i) {
        unsigned char& flags = slotReverts[i];
        if (flags & REVERT_ATTACHMENT) {
            const std::string& setupName = slots[i].GetData().attachmentName;
            slots[i].SetAttachment(
                setupName.empty() ? nullptr : skeleton.GetAttachment(static_cast<int>(i), setupName));
            flags = static_cast<unsigned char>(flags & ~REVERT_ATTACHMENT);
        }
        // anyRevert may drop only when no flag of any kind is left, or Apply would skip the
        // reverts still due.
        pending = pending || flags != 0;
    }
    for (unsigned char flags : boneReverts) pending = pending || flags != 0;
    anyRevert = pending;
}

// Returns every flagged property to the setup pose and clears its flag, so each revert happens
// once. Attachments depend on this step, as the reset in Apply covers only bones and colours.
void AnimationState::ApplyReverts(Skeleton& skeleton) {
    std::span<Bone> bones = skeleton.GetBones();
    std::span<Slot> slots = skeleton.GetSlots();
    for (std::size_t i = 0; i < bones.size() && i < boneReverts.size(); ++i) {
        const unsigned char flags = boneReverts[i];
        if (!flags) continue;
        Bone& bone = bones[i];
        const BoneData& setup = bone.GetData();
        if (flags & REVERT_ROTATE) bone.rotation = setup.rotation;
        if (flags & REVERT_TRANSLATE) {
            bone.x = setup.x;
            bone.y = setup.y;
        }
        if (flags & REVERT_SCALE) {
            bone.scaleX = setup.scaleX;
            bone.scaleY = setup.scaleY;
        }
        boneReverts[i] = 0;
    }
    for (std::size_t i = 0; i < slots.size() && i < slotReverts.size(); ++i) {
        const unsigned char flags = slotReverts[i];
        if (!flags) continue;
        Slot& slot = slots[i];
        if (flags & REVERT_COLOR) slot.color = slot.GetData().color;
        if (flags & REVERT_ATTACHMENT) {
            const std::string& setupName = slot.GetData().attachmentName;
            slot.SetAttachment(setupName.empty() ? nullptr
                                                 : skeleton.GetAttachment(static_cast<int>(i), setupName));
        }
        slotReverts[i] = 0;
    }
    anyRevert = false;
}

// Adds the entry's weighted distance from the base to the current values. All entries of a track
// measure from the same base, so one entry's contribution doesn't distort the next one's.
void AnimationState::ApplyEntryPose(Skeleton& skeleton, const TrackEntry& entry, float weight) {
    const SkeletonData& skeletonData = skeleton.GetData();
    std::span<Bone> bones = skeleton.GetBones();
    std::span<Slot> slots = skeleton.GetSlots();
    const float time = entry.GetAnimationTime();
    float value[4];
    for (const Timeline* timeline : entry.animation->GetPoseTimelines()) {
        // Bounds-checks the bone or slot index against the data.
        if (!timeline->EvaluateTarget(skeletonData, time, value)) continue;
        if (timeline->GetKind() == TimelineKind::COLOR) {
            const auto i = static_cast<std::size_t>(timeline->GetSlotIndex());
            const float* base = &slotBase[i * SLOT_FLOATS];
            Color& color = slots[i].color;
            color.r += weight * (value[0] - base[0]);
            color.g += weight * (value[1] - base[1]);
            color.b += weight * (value[2] - base[2]);
            color.a += weight * (value[3] - base[3]);
            continue;
        }
        const auto i = static_cast<std::size_t>(timeline->GetBoneIndex());
        const float* base = &boneBase[i * BONE_FLOATS];
        Bone& bone = bones[i];
        switch (timeline->GetKind()) {
            case TimelineKind::ROTATE:
                // From a base of 10 to a key of 350 the difference of 340 wraps to -20. At weight
                // 0.5 the bone turns by -10 to 0, not the long way round to 180.
                bone.rotation += weight * WrapDegrees(value[0] - base[2]);
                break;
            case TimelineKind::TRANSLATE:
                bone.x += weight * (value[0] - base[0]);
                bone.y += weight * (value[1] - base[1]);
                break;
            case TimelineKind::SCALE:
                // Scale is mixed as a difference too: a base of 1 and a key of 2 at weight 0.5
                // give 1.5.
                bone.scaleX += weight * (value[0] - base[3]);
                bone.scaleY += weight * (value[1] - base[4]);
                break;
            default:
                break;
        }
    }
}

// Uses the entry's wrapped or clamped time, because Animation::ApplyAttachments does no wrapping
// of its own.
void AnimationState::ApplyEntryAttachments(Skeleton& skeleton, const TrackEntry& entry) {
    entry.animation->ApplyAttachments(skeleton, entry.GetAnimationTime());
}

}  // namespace engine::rig
