/*
 * Stores animation tracks as keys in time order and samples them at a given time. The add methods
 * check a key before changing anything, so times stays sorted and in step with the arrays beside
 * it, which FindKey's binary search and Evaluate's indexing rely on. Evaluate blends two
 * neighbouring keys, using the earlier key's Curve to shape the blend. EvaluateTarget then
 * combines bone results with the bone's own values from SkeletonData and clamps colours.
 */
#include "engine/skeleton/Timeline.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/Math.hpp"
#include "engine/skeleton/SkeletonData.hpp"

namespace engine::rig {

namespace {

// One coordinate of the cubic Bézier (0, p1, p2, 1) at parameter u.
float BezierAt(float u, float p1, float p2) {
    float v = 1.0f - u;
    // The end points are fixed at 0 and 1, so the first term drops out and the last needs no
    // factor. With p1 = 0, p2 = 1 and u = 0.5 this gives 0 + 0.375 + 0.125 = 0.5.
    return 3.0f * v * v * u * p1 + 3.0f * v * u * u * p2 + u * u * u;
}

// d/du of BezierAt.
float BezierSlope(float u, float p1, float p2) {
    float v = 1.0f - u;
    return 3.0f * v * v * p1 + 6.0f * v * u * (p2 - p1) + 3.0f * u * u * (1.0f - p2);
}

const std::optional<std::string> NO_NAME;

}  // namespace

const char* TimelineKindName(TimelineKind kind) {
    switch (kind) {
        case TimelineKind::ROTATE:
            return "rotate";
        case TimelineKind::TRANSLATE:
            return "translate";
        case TimelineKind::SCALE:
            return "scale";
        case TimelineKind::ATTACHMENT:
            return "attachment";
        case TimelineKind::COLOR:
            return "color";
        case TimelineKind::EVENT:
            return "event";
    }
    return "?";
}

Curve Curve::Stepped() {
    Curve curve;
    curve.type = Type::STEPPED;
    return curve;
}

Curve Curve::Bezier(float cx1, float cy1, float cx2, float cy2) {
    Curve curve;
    curve.type = Type::BEZIER;
    // Only the x values are clamped: Ease needs x(u) to be monotonic to find a single u for p. The
    // y values may lie outside 0 to 1, which lets the eased result overshoot.
    curve.cx1 = Mathf::Clamp01(cx1);
    curve.cy1 = cy1;
    curve.cx2 = Mathf::Clamp01(cx2);
    curve.cy2 = cy2;
    return curve;
}

float Curve::Ease(float p) const {
    if (!(p > 0.0f)) return 0.0f;  // also NaN
    if (p >= 1.0f) return 1.0f;
    switch (type) {
        case Type::LINEAR:
            return p;
        case Type::STEPPED:
            // Holds the earlier key's value for the whole span; the jump to 1 comes from the p >=
            // 1 test above.
            return 0.0f;
        case Type::BEZIER: {
            // x(u) is monotonic for control x values in [0, 1]. Newton steps inside a bracket that
            // shrinks every step; a step that leaves the bracket or finds no slope bisects instead.
            // Every posed bone key runs this, so it must settle in a few steps, not two dozen.
            float lo = 0.0f;
            float hi = 1.0f;
            float u = p;
            for (int i = 0; i < 24; ++i) {
                const float x = BezierAt(u, cx1, cx2) - p;
                if (std::fabs(x) < 1e-7f) break;
                if (x < 0.0f) {
                    lo = u;
                } else {
                    hi = u;
                }
                const float slope = BezierSlope(u, cx1, cx2);
                // The -1 lies outside the bracket, so a flat slope falls through to bisection on
                // the next line.
                float next = slope > 1e-6f ? u - x / slope : -1.0f;
                if (!(next > lo && next < hi)) next = 0.5f * (lo + hi);
                // No further progress is possible in float precision.
                if (next == u) break;
                u = next;
            }
            return BezierAt(u, cy1, cy2);
        }
    }
    return p;
}

// Event timelines act on no bone or slot, so a target passed for them is dropped.
Timeline::Timeline(TimelineKind kind_, int target_)
    : kind(kind_), target(kind_ == TimelineKind::EVENT ? -1 : target_) {}

bool Timeline::IsBoneTimeline() const {
    return kind == TimelineKind::ROTATE || kind == TimelineKind::TRANSLATE || kind == TimelineKind::SCALE;
}

bool Timeline::IsSlotTimeline() const {
    return kind == TimelineKind::ATTACHMENT || kind == TimelineKind::COLOR;
}

int Timeline::GetBoneIndex() const { return IsBoneTimeline() ? target : -1; }

int Timeline::GetSlotIndex() const { return IsSlotTimeline() ? target : -1; }

float Timeline::GetKeyTime(int key) const {
    return key >= 0 && key < GetKeyCount() ? times[static_cast<std::size_t>(key)] : 0.0f;
}

float Timeline::GetLastKeyTime() const { return times.empty() ? 0.0f : times.back(); }

// Floats stored per key. Zero marks the kinds without numeric values, which AddValueKey and
// Evaluate refuse.
int Timeline::ValueCount(TimelineKind kind) {
    switch (kind) {
        case TimelineKind::ROTATE:
            return 1;
        case TimelineKind::TRANSLATE:
        case TimelineKind::SCALE:
            return 2;
        case TimelineKind::COLOR:
            return 4;
        case TimelineKind::ATTACHMENT:
        case TimelineKind::EVENT:
            return 0;
    }
    return 0;
}

bool Timeline::AcceptsTime(float time) const {
    // Equal times are allowed and make an instant jump: with keys at 0, 1, 1 and 2, FindKey(1)
    // returns index 2, the later of the pair.
    return std::isfinite(time) && time >= 0.0f && (times.empty() || time >= times.back());
}

bool Timeline::AddValueKey(float time, std::span<const float> keyValues, Curve curve) {
    int count = ValueCount(kind);
    if (count == 0 || keyValues.size() != static_cast<std::size_t>(count) || !AcceptsTime(time)) return false;
    for (float v : keyValues) {
        if (!std::isfinite(v)) return false;
    }
    times.push_back(time);
    values.insert(values.end(), keyValues.begin(), keyValues.end());
    curves.push_back(curve);
    return true;
}

bool Timeline::AddAttachmentKey(float time, std::optional<std::string> attachmentName) {
    if (kind != TimelineKind::ATTACHMENT || !AcceptsTime(time)) return false;
    times.push_back(time);
    attachmentNames.push_back(std::move(attachmentName));
    return true;
}

bool Timeline::AddEventKey(Event event) {
    if (kind != TimelineKind::EVENT || !AcceptsTime(event.time)) return false;
    // The time must be read before the event is moved away on the next line.
    times.push_back(event.time);
    events.push_back(std::move(event));
    return true;
}

int Timeline::FindKey(float time) const {
    // Finds the last key at or before the time, or -1 before the first key. With keys at 0, 0.5
    // and 1, time 0.7 gives 2 - 1 = 1. NaN would give the last key, so callers handle it first.
    auto it = std::upper_bound(times.begin(), times.end(), time);
    return static_cast<int>(it - times.begin()) - 1;
}

bool Timeline::Evaluate(float time, float* out) const {
    const int count = ValueCount(kind);
    if (count == 0 || times.empty()) return false;
    const auto n = static_cast<std::size_t>(count);
    int key = std::isnan(time) ? 0 : std::max(0, FindKey(time));
    const auto k = static_cast<std::size_t>(key);
    // Values are packed flat, n per key, so key 2 of a translate timeline starts at index 4.
    const float* from = values.data() + k * n;
    // Times before the first key or after the last hold that key's value instead of extrapolating.
    // This test also keeps times[k + 1] and the next key's values in range below.
    if (k + 1 >= times.size() || time <= times[k]) {
        std::copy(from, from + n, out);
        return true;
    }
    const float span = times[k + 1] - times[k];
    // For linear keys 10 at time 1 and 20 at time 3, time 1.5 gives 0.5 / 2 = 0.25 and a result of
    // 12.5.
    const float eased = curves[k].Ease(span > 0.0f ? (time - times[k]) / span : 1.0f);
    const float* to = from + n;
    for (std::size_t i = 0; i < n; ++i) out[i] = from[i] + (to[i] - from[i]) * eased;
    return true;
}

bool Timeline::EvaluateTarget(const SkeletonData& data, float time, float* out) const {
    if (kind == TimelineKind::COLOR) {
        if (target < 0 || target >= static_cast<int>(data.GetSlots().size()) || !Evaluate(time, out))
            return false;
        // Colours replace the slot's value rather than combine with it, and a Bézier that
        // overshoots could push a channel out of range.
        for (int i = 0; i < 4; ++i) out[i] = Mathf::Clamp01(out[i]);
        return true;
    }
    if (!IsBoneTimeline() || target < 0 || target >= static_cast<int>(data.GetBones().size())) return false;
    if (!Evaluate(time, out)) return false;
    const BoneData& bone = data.GetBones()[static_cast<std::size_t>(target)];
    // Rotation and translation keys are offsets from the bone's own values, while scale keys are
    // factors. A bone rotation of 30 with a key of 15 gives 45; a scale of 2 with a key of 0.5
    // gives 1.
    switch (kind) {
        case TimelineKind::ROTATE:
            out[0] += bone.rotation;
            break;
        case TimelineKind::TRANSLATE:
            out[0] += bone.x;
            out[1] += bone.y;
            break;
        case TimelineKind::SCALE:
            out[0] *= bone.scaleX;
            out[1] *= bone.scaleY;
            break;
        default:
            break;
    }
    return true;
}

int Timeline::FindAttachmentKey(float time) const {
    if (kind != TimelineKind::ATTACHMENT || std::isnan(time)) return -1;
    return FindKey(time);
}

const std::optional<std::string>& Timeline::GetAttachmentName(int key) const {
    // An index out of range, including the -1 from FindAttachmentKey, reads the same as a key that
    // holds no name.
    if (key < 0 || key >= static_cast<int>(attachmentNames.size())) return NO_NAME;
    return attachmentNames[static_cast<std::size_t>(key)];
}

}  // namespace engine::rig
