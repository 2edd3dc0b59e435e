#pragma once
// One keyed property of an animation: a bone's rotation, translation or scale, a slot's attachment or
// colour, or the animation's events. A timeline is immutable once built and shared by pointer, so an
// animation made in code from another's timelines copies no keys.

#include <optional>
#include <span>
#include <string>
#include <vector>

namespace engine::rig {

class SkeletonData;

enum class TimelineKind { ROTATE, TRANSLATE, SCALE, ATTACHMENT, COLOR, EVENT };

// "rotate", "translate", "scale", "attachment", "color", "event": the names the file format uses.
const char* TimelineKindName(TimelineKind kind);

// Easing from one key to the next.
struct Curve {
    enum class Type { LINEAR, STEPPED, BEZIER };

    Type type = Type::LINEAR;
    // Control points of a cubic Bézier from (0, 0) to (1, 1). The x values stay in [0, 1] so that
    // the curve is a function of time.
    float cx1 = 0.0f;
    float cy1 = 0.0f;
    float cx2 = 1.0f;
    float cy2 = 1.0f;

    static Curve Linear() { return {}; }
    static Curve Stepped();
    // x values are clamped into [0, 1].
    static Curve Bezier(float cx1, float cy1, float cx2, float cy2);

    // The eased fraction for a linear fraction p of the way between two keys (clamped to [0, 1]).
    float Ease(float p) const;
};

// A keyed event: the definition's name with this key's values (the definition's defaults where the
// key gives none).
struct Event {
    std::string name;
    float time = 0.0f;
    int intValue = 0;
    float floatValue = 0.0f;
    std::string stringValue;
};

class Timeline {
public:
    // target: the bone index for ROTATE, TRANSLATE and SCALE, the slot index for ATTACHMENT and COLOR;
    // ignored for EVENT.
    Timeline(TimelineKind kind, int target);

    TimelineKind GetKind() const { return kind; }
    bool IsBoneTimeline() const;
    bool IsSlotTimeline() const;
    int GetBoneIndex() const;  // -1 unless a bone timeline
    int GetSlotIndex() const;  // -1 unless a slot timeline

    int GetKeyCount() const { return static_cast<int>(times.size()); }
    float GetKeyTime(int key) const;
    float GetLastKeyTime() const;  // 0 without keys

    // Floats per key: 1 for ROTATE (degrees), 2 for TRANSLATE and SCALE (x, y), 4 for COLOR (r, g, b, a).
    static int ValueCount(TimelineKind kind);

    // Keys go in time order. Each returns false and adds nothing for a key of another kind, a time that
    // is negative, not finite or before the previous key's, or a value that is not finite.
    bool AddValueKey(float time, std::span<const float> values, Curve curve = {});
    // No name clears the slot.
    bool AddAttachmentKey(float time, std::optional<std::string> attachmentName);
    bool AddEventKey(Event event);

    // The keyed values at `time`, as written in the file (ROTATE, TRANSLATE, SCALE, COLOR). Before the
    // first key the first key's values hold, after the last the last's. out receives ValueCount(kind)
    // floats; false when the timeline has no values.
    bool Evaluate(float time, float* out) const;
    // The value the property takes at full weight on a skeleton of `data`: setup rotation plus the keyed
    // angle, setup position plus the keyed offset, setup scale times the keyed factor, or the keyed colour
    // (clamped to [0, 1]). out receives ValueCount(kind) floats; false for a target outside `data`.
    bool EvaluateTarget(const SkeletonData& data, float time, float* out) const;

    // The attachment key in effect at `time`, -1 before the first key or for another kind.
    int FindAttachmentKey(float time) const;
    // The attachment a key shows; no value clears the slot.
    const std::optional<std::string>& GetAttachmentName(int key) const;

    // Event keys in time order (EVENT timelines only).
    const std::vector<Event>& GetEvents() const { return events; }

private:
    bool AcceptsTime(float time) const;
    int FindKey(float time) const;  // last key whose time is <= time, -1 before the first

    TimelineKind kind;
    int target;
    std::vector<float> times;
    std::vector<float> values;  // ValueCount(kind) floats per key
    std::vector<Curve> curves;  // easing from each key to the next
    std::vector<std::optional<std::string>> attachmentNames;
    std::vector<Event> events;
};

}  // namespace engine::rig
