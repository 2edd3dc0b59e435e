/*
 * Plays one clip at a time on its object. Choosing a clip records it with its binding slot; each
 * step then advances the time, queues the events passed, maps the time onto the clip and writes
 * the sampled pose. The time is kept unwrapped, so the position in a loop is worked out afresh on
 * each step. Writing a pose can call back into this object, so the bindings stay untouched during
 * the write and a rebind waits for the next step.
 */
#include "engine/anim/LegacyAnimation.hpp"

#include <cmath>

#include "engine/anim/internal/AnimationEventQueue.hpp"
#include "engine/anim/internal/AnimationSystem.hpp"
#include "engine/core/GameObject.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Time.hpp"

namespace engine {

ENGINE_REGISTER(LegacyAnimation);

void LegacyAnimation::Reflect(Reflector<LegacyAnimation>& r) {
    r.field("clip", &LegacyAnimation::clip);
    r.field("clips", &LegacyAnimation::clips);
    r.field("playAutomatically", &LegacyAnimation::playAutomatically);
}

void LegacyAnimation::OnEnable() {
    AnimationSystem::Add(this);
    // Enabled from within its own pose write: rebuilding now would change the bindings while Apply
    // is using them, so the next Step rebuilds them first.
    if (applying)
        rebindPending = true;
    else
        Bind();
    if (playAutomatically && !playing && clip) Play();
}

void LegacyAnimation::OnDisable() { Stop(); }

void LegacyAnimation::Bind() {
    rebindPending = false;
    bound = true;
    bindings.Reset(gameObject());
    if (clip) bindings.AddClip(clip);
    for (const auto& c : clips)
        if (c) bindings.AddClip(c);
    bindings.Resize(pose);
    // The reset discards the earlier slots, so the current clip has to be looked up again.
    currentSlot = current ? bindings.FindClip(current.get()) : -1;
}

int LegacyAnimation::SlotOf(const std::shared_ptr<AnimationClip>& c) {
    if (!bound && !applying) Bind();
    int slot = bindings.FindClip(c.get());
    // During a pose write an unknown clip yields -1 instead of being added; Step repeats the
    // lookup before sampling.
    if (slot < 0 && !applying) {
        // A clip set from code after the last enable.
        slot = bindings.AddClip(c);
        bindings.Resize(pose);
    }
    return slot;
}

bool LegacyAnimation::PlayClip(const std::shared_ptr<AnimationClip>& c) {
    if (!c) return false;
    if (playing && current == c) return true;
    current = c;
    currentSlot = SlotOf(c);
    time = 0.0;
    fromStart = true;
    playing = true;
    ++playCount;
    return true;
}

bool LegacyAnimation::Play() { return PlayClip(clip); }

bool LegacyAnimation::Play(std::string_view clipName) {
    // The default clip wins over a list entry of the same name, and an earlier entry over a later
    // one.
    if (clip && clip->name() == clipName) return PlayClip(clip);
    for (const auto& c : clips)
        if (c && c->name() == clipName) return PlayClip(c);
    Log::ErrorOnce("Animation on '" + gameObject()->name() + "': no clip named '" + std::string(clipName) +
                   "'");
    return false;
}

void LegacyAnimation::Stop() {
    playing = false;
    time = 0.0;
    fromStart = true;
}

void LegacyAnimation::Step(AnimationEventQueue& events) {
    if (rebindPending) Bind();
    if (!playing || !current) return;
    if (currentSlot < 0) currentSlot = bindings.FindClip(current.get());
    const AnimationWrapMode wrap = current->wrapMode();
    const float dt = Time::deltaTime();
    // With a zero dt no time passes and no events are queued, yet the pose below is still written.
    if (dt != 0.0f && std::isfinite(dt)) {
        const double before = time;
        time += dt;
        AnimationEventQueue::Timeline timeline = AnimationEventQueue::Timeline::CLAMPED;
        if (wrap == AnimationWrapMode::LOOP) timeline = AnimationEventQueue::Timeline::LOOP;
        if (wrap == AnimationWrapMode::PING_PONG) timeline = AnimationEventQueue::Timeline::PING_PONG;
        events.Collect(current, gameObject(), before, time, fromStart, timeline);
        fromStart = false;
    }

    const double length = current->length();
    double clipTime = 0.0;
    bool finished = false;
    if (length > 0.0) {
        switch (wrap) {
            case AnimationWrapMode::ONCE:
                finished = time >= length;
                clipTime = std::min(time, length);
                break;
            case AnimationWrapMode::LOOP:
                // For a length of 2 and a time of 5, two whole rounds are taken off, leaving 1.
                clipTime = time - std::floor(time / length) * length;
                break;
            case AnimationWrapMode::PING_PONG: {
                // A round trip is twice the length. For a length of 2 and a time of 3, t is 3 and
                // the clip time 2 - |3 - 2| = 1, on the way back.
                const double t = time - std::floor(time / (2.0 * length)) * 2.0 * length;
                clipTime = length - std::fabs(t - length);
                break;
            }
            case AnimationWrapMode::CLAMP_FOREVER:
                clipTime = std::min(time, length);
                break;
        }
    } else {
        // An empty clip is a pose: it is set once it has run a step.
        finished = wrap == AnimationWrapMode::ONCE && !fromStart;
    }

    const unsigned run = playCount;
    pose.Clear();
    bindings.Sample(currentSlot, static_cast<float>(clipTime), pose);
    applying = true;
    bindings.Apply(pose);
    applying = false;
    // A Play made by a callback of this very write starts afresh rather than stopping here.
    if (finished && run == playCount) playing = false;
}

}  // namespace engine
