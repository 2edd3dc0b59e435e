#pragma once
// Engine-internal: the curves of a set of clips bound to the objects and fields they drive,
// below one root object. Binding resolves paths, components and field addresses once; after
// that sampling, blending and writing a pose touch no strings and allocate nothing.
//
// A channel is one animated value (a float field, a colour channel, the active flag of an
// object, the x of a local position). Clips that animate the same value share its channel.

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/anim/AnimationClip.hpp"
#include "engine/core/GameObject.hpp"
#include "engine/core/Handle.hpp"

namespace engine {

class AnimationBindings {
public:
    // A value per channel and whether something set it.
    struct Pose {
        std::vector<float> value;
        std::vector<std::uint8_t> set;
        void Clear() { std::fill(set.begin(), set.end(), std::uint8_t{0}); }
    };

    // Forgets every clip; targets are looked up under `root` from now on.
    void Reset(GameObject* root);
    // Binds a clip's curves (once per clip) and returns its slot. A curve whose target is missing
    // is logged once and skipped.
    int AddClip(const std::shared_ptr<const AnimationClip>& clip);
    int FindClip(const AnimationClip* clip) const;
    std::size_t channelCount() const { return channels.size(); }

    // Sizes a pose (or a snapshot) for the current channels.
    void Resize(Pose& pose) const;
    void Resize(std::vector<float>& snapshot) const { snapshot.assign(channels.size(), 0.0f); }

    // Sets, in `out`, the channels the clip in `slot` drives at `clipTime`.
    void Sample(int slot, float clipTime, Pose& out) const;
    // The values the targets hold now (a cross-fade starts from them).
    void ReadCurrent(std::vector<float>& out) const;
    // A cross-fade: numbers go from `from` to `to` by `weight`, each side falling back to the
    // snapshot where it does not animate the channel; discrete values switch to `to` at once.
    // Writes only the channels either side sets.
    void Blend(const Pose& from, const Pose& to, const std::vector<float>& snapshot, float weight,
               Pose& out) const;
    // Writes the set channels to their targets; active flags go last, since they run callbacks.
    void Apply(const Pose& pose);

private:
    enum class ChannelKind : std::uint8_t { FLOAT, INT, BOOL, ACTIVE, TRANSFORM };

    struct Channel {
        ChannelKind kind = ChannelKind::FLOAT;
        bool discrete = false;
        Handle<Component> component;  // FLOAT, INT, BOOL: the owner of `address`
        Handle<GameObject> object;    // ACTIVE
        void* address = nullptr;
        int group = -1;  // TRANSFORM
        int sub = 0;     // TRANSFORM: x, y, z
    };

    // Local position, scale or rotation of one transform, written once per frame.
    struct TransformGroup {
        Handle<Transform> transform;
        CurveTarget::Kind kind = CurveTarget::Kind::LOCAL_POSITION;
        std::array<float, 3> pending{};
        std::uint8_t mask = 0;
    };

    struct Slot {
        std::shared_ptr<const AnimationClip> clip;
        std::vector<int> channelOf;  // per clip channel: our channel, or -1 for a skipped curve
    };

    int BindChannel(const CurveTarget& target, GameObject* object, Component* component, int channel,
                    bool discrete);
    float Read(const Channel& c) const;

    Handle<GameObject> root;
    std::vector<Channel> channels;
    std::vector<TransformGroup> groups;
    std::vector<Slot> slots;
};

}  // namespace engine
