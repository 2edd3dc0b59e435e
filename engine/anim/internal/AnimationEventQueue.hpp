#pragma once
// Engine-internal: clip events crossed during one frame's animation, dispatched after every
// animator has applied its pose (handlers may change states or destroy objects).

#include <memory>
#include <vector>

#include "engine/anim/AnimationClip.hpp"
#include "engine/core/Behaviour.hpp"
#include "engine/core/GameObject.hpp"
#include "engine/core/Handle.hpp"

namespace engine {

class AnimationEventQueue {
public:
    // How playback time maps onto the clip: held at the ends, repeated, or back and forth.
    enum class Timeline { CLAMPED, LOOP, PING_PONG };

    // Queues, in playback order, the events of `clip` passed while playback time went from
    // `from` to `to` seconds (either way; equal times pass nothing). The moment `from` itself
    // counts only when `includeStart` (a state or clip that has just started).
    void Collect(const std::shared_ptr<const AnimationClip>& clip, GameObject* target, double from, double to,
                 bool includeStart, Timeline timeline);

    // Calls each queued event's method on every behaviour of its object that has it.
    void Dispatch();
    bool empty() const { return entries.empty(); }

private:
    struct Entry {
        Handle<GameObject> target;
        std::shared_ptr<const AnimationClip> clip;
        std::size_t index = 0;
    };
    struct Receiver {
        Handle<Behaviour> behaviour;
        const MethodInfo* method = nullptr;
    };

    void Deliver(const Entry& entry);

    std::vector<Entry> entries;
    std::vector<Entry> delivering;  // swapped with entries, so both keep their capacity
    std::vector<Receiver> receivers;
};

}  // namespace engine
