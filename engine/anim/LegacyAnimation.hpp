#pragma once
// The legacy clip player (content type "Animation"): plays one clip at a time from a small
// list, on scaled time, with the clip's wrap mode: ONCE stops at the end and holds the last
// pose, LOOP repeats, PING_PONG goes back and forth, CLAMP_FOREVER holds the last pose and
// counts as playing. Events fire as with the Animator.
//
// Disabling stops it (the pose stays); enabling plays the default clip again when
// playAutomatically is set.

#include <memory>
#include <string_view>
#include <vector>

#include "engine/anim/AnimationBindings.hpp"
#include "engine/anim/AnimationClip.hpp"
#include "engine/core/Behaviour.hpp"

namespace engine {

class AnimationEventQueue;
class AnimationSystem;

class LegacyAnimation : public Behaviour {
    ENGINE_TYPE_NAMED(LegacyAnimation, Behaviour, "Animation")

public:
    std::shared_ptr<AnimationClip> clip;  // the default clip
    std::vector<std::shared_ptr<AnimationClip>> clips;
    bool playAutomatically = true;

    // Plays the default clip from the start; false when there is none. A clip that is already
    // playing goes on where it is.
    bool Play();
    // Plays the clip of that name (the file name without folder) from `clip` or `clips`;
    // false, and logged once, when there is none.
    bool Play(std::string_view clipName);
    // Stops and rewinds; the pose stays as it is.
    void Stop();
    bool isPlaying() const { return playing; }

    static void Reflect(Reflector<LegacyAnimation>& r);

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    friend class AnimationSystem;

    bool PlayClip(const std::shared_ptr<AnimationClip>& c);
    void Step(AnimationEventQueue& events);
    void Bind();
    int SlotOf(const std::shared_ptr<AnimationClip>& c);

    std::shared_ptr<const AnimationClip> current;
    int currentSlot = -1;
    double time = 0.0;
    bool playing = false;
    bool fromStart = true;
    unsigned playCount = 0;  // tells a Play made during a step from the one the step ran for
    bool bound = false;
    bool applying = false;
    bool rebindPending = false;
    bool listed = false;
    AnimationBindings bindings;
    AnimationBindings::Pose pose;
};

}  // namespace engine
