#pragma once
// A clip: keyed curves on an object tree and events by method name, read from
// content/<path>.anim.json (format in content/README.md, "Animation clips"). Clips are shared
// and immutable once loaded; animators and the legacy player bind them to objects.

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/anim/AnimationCurve.hpp"
#include "engine/content/Asset.hpp"
#include "engine/core/Reflection.hpp"

namespace engine {

// How the legacy player goes on past the end of a clip.
enum class AnimationWrapMode { ONCE, LOOP, PING_PONG, CLAMP_FOREVER };

// What one curve animates, relative to the object that plays the clip.
struct CurveTarget {
    enum class Kind { ACTIVE, LOCAL_POSITION, LOCAL_SCALE, LOCAL_ROTATION, FIELD };

    std::string path;       // "" is the animated object itself; "Reward/Gem" a descendant
    std::string component;  // type name for FIELD ("Image"); empty otherwise
    std::string property;   // as written in the file ("color.a", "localPosition.x", "active")
    Kind kind = Kind::FIELD;

    // FIELD: the component type and the fields from it down to the animated value.
    const TypeInfo* componentType = nullptr;
    std::vector<const FieldInfo*> fields;
    ValueKind leafKind = ValueKind::FLOAT;  // FLOAT, INT32, BOOL, VECTOR2, VECTOR3 or COLOR
    // First channel of a vector, colour or transform value that the curve drives (x = 0, a = 3).
    int firstChannel = 0;

    // "Icon Image.color.a" or "localPosition.x": the curve as messages name it.
    std::string Describe() const;
};

struct ClipCurve {
    CurveTarget target;
    AnimationCurve curve;
};

struct AnimationEvent {
    float time = 0.0f;
    std::string method;
    // kind NONE, INT, FLOAT or STRING; an int argument also fills floatValue, so a method that
    // takes a float can receive it.
    MethodArg argument;
};

class AnimationClip : public Asset {
public:
    // Seconds; 0 for a clip that only sets a pose.
    float length() const { return clipLength; }
    bool loop() const { return looping; }
    // The legacy player's mode: from the file, else LOOP for a looping clip and ONCE otherwise.
    AnimationWrapMode wrapMode() const { return wrap; }
    const std::vector<ClipCurve>& curves() const { return clipCurves; }
    // Sorted by time.
    const std::vector<AnimationEvent>& events() const { return clipEvents; }
    // Total channels over all curves; channel j of curve i is at curveOffsets()[i] + j.
    int channelCount() const { return totalChannels; }
    const std::vector<int>& curveOffsets() const { return offsets; }

    // The content path, or for a clip read from text the source it was given: how messages
    // name the clip.
    const std::string& label() const { return path().empty() ? sourceName : path(); }

    // Reads a clip from the text of its file. Every bad item is logged with `source` and the
    // item's place in the file and skipped; only unreadable JSON gives no clip.
    static std::shared_ptr<AnimationClip> FromJson(std::string_view text, const std::string& source);

private:
    static std::shared_ptr<Asset> LoadFile(const std::filesystem::path& file, const std::string& contentPath);
    friend struct AnimationClipLoader;

    std::string sourceName;

    float clipLength = 0.0f;
    bool looping = false;
    AnimationWrapMode wrap = AnimationWrapMode::ONCE;
    std::vector<ClipCurve> clipCurves;
    std::vector<AnimationEvent> clipEvents;
    std::vector<int> offsets;
    int totalChannels = 0;
};

}  // namespace engine
