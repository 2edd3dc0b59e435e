/*
 * Turns clip curves into direct writes on scene objects. AddClip resolves each curve's target
 * once, and BindChannel gives each distinct value one index in channels, which poses use too. From
 * then on a frame is a Sample into a pose, optionally a Blend of two poses over a ReadCurrent
 * snapshot, then Apply. Indices into channels, groups and slots stay valid until Reset, since
 * these vectors only grow in between. Poses and snapshots do not grow with them, so they must be
 * resized after AddClip adds channels and before Sample or Blend uses them.
 */
#include "engine/anim/AnimationBindings.hpp"

#include "engine/core/Log.hpp"
#include "engine/core/Math.hpp"
#include "engine/core/Transform.hpp"

namespace engine {
namespace {

// Picks the float inside the field that a channel number stands for, so a colour's blue (channel
// 2) is bound as a plain float address. Any number past the earlier cases lands on the last part,
// so the caller must pass one that fits the kind. Kinds without parts ignore it.
float* FloatChannel(void* address, ValueKind kind, int channel) {
    switch (kind) {
        case ValueKind::VECTOR2: {
            auto* v = static_cast<Vector2*>(address);
            return channel == 0 ? &v->x : &v->y;
        }
        case ValueKind::VECTOR3: {
            auto* v = static_cast<Vector3*>(address);
            return channel == 0 ? &v->x : (channel == 1 ? &v->y : &v->z);
        }
        case ValueKind::COLOR: {
            auto* c = static_cast<Color*>(address);
            switch (channel) {
                case 0:
                    return &c->r;
                case 1:
                    return &c->g;
                case 2:
                    return &c->b;
                default:
                    return &c->a;
            }
        }
        default:
            return static_cast<float*>(address);
    }
}

float Component3(Vector3 v, int sub) { return sub == 0 ? v.x : (sub == 1 ? v.y : v.z); }

void SetComponent3(Vector3& v, int sub, float value) {
    if (sub == 0)
        v.x = value;
    else if (sub == 1)
        v.y = value;
    else
        v.z = value;
}

}  // namespace

// Slot and channel numbers handed out before this call mean nothing afterwards, and clips must be
// added again.
void AnimationBindings::Reset(GameObject* newRoot) {
    root = newRoot;
    channels.clear();
    groups.clear();
    slots.clear();
}

int AnimationBindings::FindClip(const AnimationClip* clip) const {
    for (std::size_t i = 0; i < slots.size(); ++i)
        if (slots[i].clip.get() == clip) return static_cast<int>(i);
    return -1;
}

int AnimationBindings::AddClip(const std::shared_ptr<const AnimationClip>& clip) {
    // Returning the old slot also means that a clip is not bound again when the hierarchy has
    // changed since; that takes a Reset.
    if (int existing = FindClip(clip.get()); existing >= 0) return existing;
    Slot slot;
    slot.clip = clip;
    GameObject* r = root.Get();
    // Without a clip or a root the slot is still added, with an empty channelOf, which Sample
    // takes as nothing to do.
    if (clip && r) {
        slot.channelOf.assign(static_cast<std::size_t>(clip->channelCount()), -1);
        const auto& curves = clip->curves();
        for (std::size_t i = 0; i < curves.size(); ++i) {
            const CurveTarget& t = curves[i].target;
            GameObject* go = r;
            if (!t.path.empty()) {
                Transform* found = r->transform()->Find(t.path);
                go = found ? found->gameObject() : nullptr;
            }
            if (!go) {
                Log::ErrorOnce("Animation clip " + clip->label() + ": no object at path '" + t.path +
                               "' under '" + r->name() + "' for " + t.Describe() + "; the curve is skipped");
                continue;
            }
            Component* component = nullptr;
            if (t.kind == CurveTarget::Kind::FIELD) {
                component = go->GetComponent(*t.componentType);
                if (!component) {
                    Log::ErrorOnce("Animation clip " + clip->label() + ": '" + go->name() + "' (path '" +
                                   t.path + "' under '" + r->name() + "') has no " + t.component + " for " +
                                   t.Describe() + "; the curve is skipped");
                    continue;
                }
            }
            // All curves share one flat channelOf: after a curve of 3 channels the next one starts
            // at offset 3, so its channel 1 goes to entry 4. firstChannel shifts the part of the
            // target instead, so a one-value curve on y binds part 1 but still uses entry offset +
            // 0.
            const int offset = clip->curveOffsets()[i];
            for (int j = 0; j < curves[i].curve.channels(); ++j)
                slot.channelOf[static_cast<std::size_t>(offset + j)] =
                    BindChannel(t, go, component, t.firstChannel + j, curves[i].curve.discrete());
        }
    }
    slots.push_back(std::move(slot));
    return static_cast<int>(slots.size()) - 1;
}

// Finds or creates the channel for one part of a target. Each case fills in c, then looks for a
// channel that already writes to the same place and returns its index; only when there is none is
// c appended. A shared channel keeps the discrete flag of the curve that created it.
int AnimationBindings::BindChannel(const CurveTarget& target, GameObject* object, Component* component,
                                   int channel, bool discrete) {
    Channel c;
    c.discrete = discrete;
    switch (target.kind) {
        case CurveTarget::Kind::ACTIVE:
            c.kind = ChannelKind::ACTIVE;
            c.object = object;
            for (std::size_t i = 0; i < channels.size(); ++i)
                if (channels[i].kind == ChannelKind::ACTIVE && channels[i].object == object)
                    return static_cast<int>(i);
            break;
        case CurveTarget::Kind::LOCAL_POSITION:
        case CurveTarget::Kind::LOCAL_SCALE:
        case CurveTarget::Kind::LOCAL_ROTATION: {
            Transform* t = object->transform();
            int g = -1;
            // One group per transform and property lets Apply write x, y and z with a single
            // setter call.
            for (std::size_t i = 0; i < groups.size(); ++i)
                if (groups[i].kind == target.kind && groups[i].transform == t) g = static_cast<int>(i);
            if (g < 0) {
                TransformGroup group;
                group.transform = t;
                group.kind = target.kind;
                groups.push_back(group);
                g = static_cast<int>(groups.size()) - 1;
            }
            c.kind = ChannelKind::TRANSFORM;
            c.group = g;
            c.sub = channel;
            for (std::size_t i = 0; i < channels.size(); ++i)
                if (channels[i].kind == ChannelKind::TRANSFORM && channels[i].group == g &&
                    channels[i].sub == channel)
                    return static_cast<int>(i);
            break;
        }
        case CurveTarget::Kind::FIELD: {
            void* address = nullptr;
            // The first field is located in the component, each later one inside the record found
            // so far, so the chain ends at the leaf's own address.
            for (const FieldInfo* f : target.fields)
                address = address ? f->Address(address) : f->AddressIn(component);
            switch (target.leafKind) {
                case ValueKind::INT32:
                    c.kind = ChannelKind::INT;
                    break;
                case ValueKind::BOOL:
                    c.kind = ChannelKind::BOOL;
                    break;
                default:
                    c.kind = ChannelKind::FLOAT;
                    address = FloatChannel(address, target.leafKind, channel);
                    break;
            }
            c.address = address;
            c.component = component;
            for (std::size_t i = 0; i < channels.size(); ++i)
                if (channels[i].address == address) return static_cast<int>(i);
            break;
        }
    }
    channels.push_back(c);
    return static_cast<int>(channels.size()) - 1;
}

void AnimationBindings::Resize(Pose& pose) const {
    pose.value.assign(channels.size(), 0.0f);
    pose.set.assign(channels.size(), 0);
}

// Adds to out without clearing it, so values set by an earlier sample stay unless this clip drives
// the same channel. Channel numbers index out directly, so it must have been sized after the clip
// was bound.
void AnimationBindings::Sample(int slot, float clipTime, Pose& out) const {
    if (slot < 0 || static_cast<std::size_t>(slot) >= slots.size()) return;
    const Slot& s = slots[static_cast<std::size_t>(slot)];
    if (!s.clip || s.channelOf.empty()) return;
    const auto& curves = s.clip->curves();
    const auto& offsets = s.clip->curveOffsets();
    float values[Keyframe::MAX_CHANNELS];
    for (std::size_t i = 0; i < curves.size(); ++i) {
        const AnimationCurve& curve = curves[i].curve;
        const int offset = offsets[i];
        // Skipped curves cost nothing.
        if (s.channelOf[static_cast<std::size_t>(offset)] < 0) continue;
        curve.Evaluate(clipTime, values);
        for (int j = 0; j < curve.channels(); ++j) {
            const int ch = s.channelOf[static_cast<std::size_t>(offset + j)];
            if (ch < 0) continue;
            out.value[static_cast<std::size_t>(ch)] = values[j];
            out.set[static_cast<std::size_t>(ch)] = 1;
        }
    }
}

float AnimationBindings::Read(const Channel& c) const {
    switch (c.kind) {
        case ChannelKind::FLOAT:
            // The address points into the component, so it is read only while the handle still
            // yields that component.
            return c.component ? *static_cast<const float*>(c.address) : 0.0f;
        case ChannelKind::INT:
            return c.component ? static_cast<float>(*static_cast<const int*>(c.address)) : 0.0f;
        case ChannelKind::BOOL:
            return c.component && *static_cast<const bool*>(c.address) ? 1.0f : 0.0f;
        case ChannelKind::ACTIVE: {
            GameObject* go = c.object.Get();
            return go && go->activeSelf() ? 1.0f : 0.0f;
        }
        case ChannelKind::TRANSFORM: {
            const TransformGroup& g = groups[static_cast<std::size_t>(c.group)];
            Transform* t = g.transform.Get();
            if (!t) return 0.0f;
            if (g.kind == CurveTarget::Kind::LOCAL_ROTATION) return t->localRotation();
            return Component3(
                g.kind == CurveTarget::Kind::LOCAL_POSITION ? t->localPosition() : t->localScale(), c.sub);
        }
    }
    return 0.0f;
}

void AnimationBindings::ReadCurrent(std::vector<float>& out) const {
    out.resize(channels.size());
    for (std::size_t i = 0; i < channels.size(); ++i) out[i] = Read(channels[i]);
}

// A channel set on neither side is left as out had it, so the caller must clear out first if old
// values are not to show through.
void AnimationBindings::Blend(const Pose& from, const Pose& to, const std::vector<float>& snapshot,
                              float weight, Pose& out) const {
    for (std::size_t i = 0; i < channels.size(); ++i) {
        const bool f = from.set[i] != 0;
        const bool t = to.set[i] != 0;
        if (!f && !t) continue;
        if (channels[i].discrete) {
            // When only from drives a discrete channel nothing is set, so the target keeps the
            // value it holds.
            if (t) {
                out.value[i] = to.value[i];
                out.set[i] = 1;
            }
            continue;
        }
        // With from 2, to 6 and weight 0.25 the result is 3. If from does not set the channel and
        // the snapshot holds 10, a to of 20 at weight 0.5 gives 15.
        const float a = f ? from.value[i] : snapshot[i];
        const float b = t ? to.value[i] : snapshot[i];
        out.value[i] = a + (b - a) * weight;
        out.set[i] = 1;
    }
}

void AnimationBindings::Apply(const Pose& pose) {
    const std::size_t count = std::min(channels.size(), pose.set.size());
    for (std::size_t i = 0; i < count; ++i) {
        if (!pose.set[i]) continue;
        const Channel& c = channels[i];
        const float v = pose.value[i];
        switch (c.kind) {
            case ChannelKind::FLOAT:
                if (c.component) *static_cast<float*>(c.address) = v;
                break;
            case ChannelKind::INT:
                // Ints are sampled and blended as floats and rounded only here: 2.75 is written as
                // 3.
                if (c.component) *static_cast<int*>(c.address) = Mathf::RoundToInt(v);
                break;
            case ChannelKind::BOOL:
                if (c.component) *static_cast<bool*>(c.address) = v >= 0.5f;
                break;
            case ChannelKind::TRANSFORM: {
                TransformGroup& g = groups[static_cast<std::size_t>(c.group)];
                g.pending[static_cast<std::size_t>(c.sub)] = v;
                // Setting x and z alone gives mask 5, and y then keeps its current value.
                g.mask = static_cast<std::uint8_t>(g.mask | (1u << c.sub));
                break;
            }
            case ChannelKind::ACTIVE:
                break;
        }
    }
    for (TransformGroup& g : groups) {
        if (!g.mask) continue;
        if (Transform* t = g.transform.Get()) {
            if (g.kind == CurveTarget::Kind::LOCAL_ROTATION) {
                t->SetLocalRotation(g.pending[0]);
            } else {
                const bool position = g.kind == CurveTarget::Kind::LOCAL_POSITION;
                // Starting from the current vector preserves the parts that no channel set.
                Vector3 value = position ? t->localPosition() : t->localScale();
                for (int sub = 0; sub < 3; ++sub)
                    if (g.mask & (1u << sub))
                        SetComponent3(value, sub, g.pending[static_cast<std::size_t>(sub)]);
                if (position)
                    t->SetLocalPosition(value);
                else
                    t->SetLocalScale(value);
            }
        }
        // Cleared even when the transform is gone, so this frame's values cannot be written by a
        // later Apply.
        g.mask = 0;
    }
    // SetActive runs OnEnable / OnDisable at once, and those may rebind this very set; the
    // owner defers a rebind while it applies, and the bounds are checked on every step anyway.
    for (std::size_t i = 0; i < channels.size() && i < pose.set.size(); ++i) {
        if (!pose.set[i] || channels[i].kind != ChannelKind::ACTIVE) continue;
        GameObject* go = channels[i].object.Get();
        const bool want = pose.value[i] >= 0.5f;
        // Comparing first keeps a curve that holds one state from calling SetActive every frame.
        if (go && go->activeSelf() != want) go->SetActive(want);
    }
}

}  // namespace engine
