#pragma once
// Plays animations on numbered tracks, cross-fades between them, and reports what happened.
//
// A frame: Update(dt) advances time and queues the events it crossed; Apply(skeleton) poses the skeleton
// from the tracks (it queues nothing); the caller then runs skeleton.UpdateWorldTransform() and, once
// every skeleton of the frame has been posed, DispatchQueuedEvents() calls the listeners. Handlers may
// then change tracks of this state, destroy units or even this state.
//
// Posing: each Apply first returns every property that a playing entry keys to its setup value, then
// applies the tracks in order, each over the result of the lower ones, touching only what it keys. Bones
// and colours blend; attachments switch (only the current entry of a track sets them, every Apply).
// Properties that nothing keys keep whatever the game last gave them. When an entry stops playing, the
// properties it keyed return to the setup pose at the next Apply (attachments as soon as it stops being
// current, bones and colours once it has mixed out).
//
// Mixing: an entry that replaces another fades in over its mixDuration while the old one keeps playing
// and fades out; the result for a property both key is lerp(old pose, new pose, mixTime / mixDuration).
// A property only the old one keys fades towards what lies below the track; a property only the new one
// keys fades in from it. Rotations mix along the shorter way round. Mix time runs with the state's time
// scale but not the entry's, so a frozen entry still fades in.
//
// Events: a current entry queues each event key it crosses as its time advances, including across the
// loop wrap (a key at 0 fires on the first update from 0 and at every wrap), once per crossing, and never
// while no time passes (global or entry time scale 0). Setting the track time skips the keys in between.
// Entries that are mixing out fire nothing.

#include <functional>
#include <limits>
#include <memory>
#include <string_view>
#include <vector>

#include "engine/skeleton/Animation.hpp"
#include "engine/skeleton/AnimationStateData.hpp"

namespace engine::rig {

class Skeleton;
class TrackEntry;

// Callbacks, all called from DispatchQueuedEvents. An entry's own listener hears first, then the state's.
struct AnimationListener {
    // The entry became the current entry of its track.
    std::function<void(TrackEntry&)> onStart;
    // The entry stopped being current (replaced or cleared); it may still be mixing out.
    std::function<void(TrackEntry&)> onEnd;
    // End of each loop of a looping entry; the end of a non-looping one.
    std::function<void(TrackEntry&)> onComplete;
    // Last call for the entry: its pointer is reused afterwards.
    std::function<void(TrackEntry&)> onDispose;
    std::function<void(TrackEntry&, const Event&)> onEvent;
};

class TrackEntry {
public:
    const Animation& GetAnimation() const { return *animation; }
    const std::shared_ptr<const Animation>& GetAnimationPtr() const { return animation; }
    bool IsEmptyAnimation() const;
    int GetTrackIndex() const { return trackIndex; }

    bool loop = false;
    // Multiplies the state's time for this entry; 0 freezes it. Negative counts as 0.
    float timeScale = 1.0f;
    // Weight of the entry over what lies below its track, 0 to 1.
    float alpha = 1.0f;
    // Fade-in time over the entry it replaced (from the state data; change it right after setting).
    float mixDuration = 0.0f;
    AnimationListener listener;

    // Seconds since the entry started (negative while a delayed start on an empty track waits).
    float GetTrackTime() const { return trackTime; }
    // Jumps without firing the event keys in between; a jump to or past the end counts as complete without
    // a complete call, a jump back before it plays to the end again. Non-finite times are ignored.
    void SetTrackTime(float time);
    // Time inside the animation: wraps when looping, clamps at the end otherwise.
    float GetAnimationTime() const;
    // The animation's duration.
    float GetAnimationEnd() const;
    // The first loop (or the whole animation) has played.
    bool IsComplete() const;

    // The entry queued to play after this one, or null.
    TrackEntry* GetNext() const { return next; }
    // The entry this one is fading in over, or null.
    TrackEntry* GetMixingFrom() const { return mixingFrom; }
    float GetMixTime() const { return mixTime; }
    // For a queued entry: the previous entry's track time at which it starts; 0 or less starts it when
    // the previous entry completes its current loop (or has ended).
    float GetDelay() const { return delay; }

private:
    friend class AnimationState;
    TrackEntry() = default;
    void Reset();

    std::shared_ptr<const Animation> animation;
    int trackIndex = 0;
    float trackTime = 0.0f;
    float delay = 0.0f;
    float mixTime = 0.0f;
    TrackEntry* next = nullptr;
    TrackEntry* mixingFrom = nullptr;
    bool firstAdvance = true;  // the first advance also fires keys at the start time
    bool completed = false;    // complete was queued once
    bool applied = false;      // posed at least once
    bool suppressed = false;   // ended during a dispatch: its remaining queued events are dropped
    bool disposed = false;
};

class AnimationState {
public:
    static constexpr int MAX_TRACKS = 64;

    explicit AnimationState(std::shared_ptr<const AnimationStateData> data);
    // Calls no listeners; safe even from inside one of this state's handlers.
    ~AnimationState();
    AnimationState(const AnimationState&) = delete;
    AnimationState& operator=(const AnimationState&) = delete;

    const AnimationStateData& GetData() const { return *data; }

    // Multiplies every track's time ("the skeleton's time scale"); 0 stops time. Negative counts as 0.
    float timeScale = 1.0f;
    AnimationListener listener;

    // Replaces the track's entry (and drops what was queued behind it), fading in over the old one for the
    // pair's mix duration; on an empty track the animation shows at once. Null, with a log line, for an
    // unknown animation or a track outside [0, MAX_TRACKS). The entry is valid until its dispose call.
    TrackEntry* SetAnimation(int track, std::string_view animationName, bool loop);
    TrackEntry* SetAnimation(int track, std::shared_ptr<const Animation> animation, bool loop);
    // Queues behind the last entry of the track. delay > 0: starts when that entry's track time reaches
    // delay; otherwise when it completes its current loop, or at once if it has ended. On an empty track
    // it starts now (after `delay` seconds when delay > 0, showing nothing meanwhile).
    TrackEntry* AddAnimation(int track, std::string_view animationName, bool loop, float delay);
    TrackEntry* AddAnimation(int track, std::shared_ptr<const Animation> animation, bool loop, float delay);
    // Fades the track's entry out over mixDuration, revealing the tracks below. The empty entry then stays
    // current (IsEmptyAnimation) until replaced or cleared.
    TrackEntry* SetEmptyAnimation(int track, float mixDuration);
    TrackEntry* AddEmptyAnimation(int track, float mixDuration, float delay);
    // Stops the track at once: its entries end and are disposed; what they keyed returns to the setup pose
    // at the next Apply (or to what the lower tracks give).
    void ClearTrack(int track);
    void ClearTracks();

    // The current entry, null for none. This and every change of tracks first make a pose owed to a
    // skeleton (Skeleton::OwePose).
    TrackEntry* GetCurrent(int track) const;
    // The current entry to look at only: makes no owed pose, so reading which animation plays costs
    // nothing on a skeleton nobody draws.
    const TrackEntry* PeekCurrent(int track) const;
    int GetTrackCount() const { return static_cast<int>(tracks.size()); }

    // Advances every track by delta x timeScale seconds: entry times, mixes, queued starts, and queues
    // the events, completes, starts and ends that happen. Non-finite or negative deltas count as 0.
    void Update(float delta);
    // Poses the skeleton, which must be made from this state's SkeletonData (false, with a log line,
    // otherwise). Can be called again at any time; it queues no events.
    bool Apply(Skeleton& skeleton);
    // What Apply does to attachments only (the reverts of attachments and the current entries'
    // attachment keys), for a skeleton whose pose nobody sees: bones and colours keep their values,
    // and their pending reverts wait for the next Apply. Queues no events either.
    bool ApplyAttachments(Skeleton& skeleton);
    // Calls the listeners for everything queued, in order, including what handlers queue meanwhile.
    // A handler that ends an entry (SetAnimation, ClearTrack...) drops that entry's events and completes
    // still waiting in this batch; its end and dispose calls are still made. Re-entrant calls return at
    // once.
    void DispatchQueuedEvents();
    bool HasQueuedEvents() const { return !queue.empty(); }

private:
    enum class NoticeType { START, END, COMPLETE, DISPOSE, EVENT };
    struct Notice {
        NoticeType type;
        TrackEntry* entry;
        const Event* event;
    };

    bool ValidTrack(int track) const;
    std::shared_ptr<const Animation> FindAnimation(std::string_view animationName) const;
    TrackEntry* NewEntry(int track, std::shared_ptr<const Animation> animation, bool loop);
    void ReleaseEntry(TrackEntry& entry);
    void LinkMixingFrom(TrackEntry& entry, TrackEntry& old, bool skipUnshown);
    void DisposeChain(TrackEntry* entry);  // the entry and everything it mixes from
    void DisposeQueue(TrackEntry* entry);  // queued entries that never started

    void AdvanceMixing(TrackEntry& current, float delta);
    void AdvanceTrack(int track, float delta);
    bool StartThreshold(const TrackEntry& entry, const TrackEntry& queued, float from, float to,
                        float& threshold) const;
    void QueueKeys(TrackEntry& entry, float from, float to);
    void StartQueued(int track, TrackEntry& old, TrackEntry& queued);

    void Push(NoticeType type, TrackEntry& entry, const Event* event = nullptr);
    void QueueEnd(TrackEntry& entry);
    void QueueDispose(TrackEntry& entry);
    void MarkPoseReverts(const TrackEntry& entry);
    void MarkAttachmentReverts(const TrackEntry& entry);

    void ApplyReverts(Skeleton& skeleton);
    void ApplyAttachmentReverts(Skeleton& skeleton);
    void ApplyEntryPose(Skeleton& skeleton, const TrackEntry& entry, float weight);
    void ApplyEntryAttachments(Skeleton& skeleton, const TrackEntry& entry);

    std::shared_ptr<const AnimationStateData> data;
    std::vector<TrackEntry*> tracks;
    std::vector<std::unique_ptr<TrackEntry>> entries;  // owns every entry, pooled
    std::vector<TrackEntry*> freeEntries;
    std::vector<Notice> queue;

    // Properties to return to the setup pose at the next Apply, per bone and per slot.
    std::vector<unsigned char> boneReverts;
    std::vector<unsigned char> slotReverts;
    bool anyRevert = false;

    // Values below the track being applied: x, y, rotation, scaleX, scaleY per bone; r, g, b, a per slot.
    std::vector<float> boneBase;
    std::vector<float> slotBase;

    // The skeleton whose pose this state owes (Skeleton::OwePose), null for none.
    friend class Skeleton;
    Skeleton* owing = nullptr;
    void PayOwedPose() const;

    bool dispatching = false;
    bool* dispatchAlive = nullptr;  // cleared by the destructor when a handler destroys the state
    bool warnedUndispatched = false;
};

}  // namespace engine::rig
