/*
 * Parses a clip from JSON into curves whose targets are already resolved to types and fields, and
 * into events sorted by time. FromJson parses the text, then an AnimationClipLoader fills the clip
 * through Read, which hands each entry to ReadCurve or ReadEvent. A faulty curve or event is
 * reported and left out while the rest still loads. Length, event trimming and channel offsets
 * come last because they depend on everything read before. A static object at the end registers
 * LoadFile with Resources for .anim.json files.
 */
#include "engine/anim/AnimationClip.hpp"

#include <algorithm>

#include "engine/anim/internal/AnimationJson.hpp"
#include "engine/content/Resources.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Transform.hpp"

namespace engine {

// Builds the short name used in messages: path "arm", component "Lamp" and property "color.r" give
// "arm Lamp.color.r". An empty path or component drops out together with its separator.
std::string CurveTarget::Describe() const {
    std::string text = path.empty() ? std::string() : path + " ";
    if (!component.empty()) text += component + ".";
    return text + property;
}

struct AnimationClipLoader {
    using Reader = animjson::Reader;

    static void Register();

    // Both members are references, so the reader and the clip must outlive the loader; FromJson
    // initialises them as an aggregate, in this order.
    Reader& in;
    AnimationClip& clip;

    // One key's value before it is known to fit the curve; only the first `channels` entries of v
    // count.
    struct KeyValue {
        int channels = 0;
        bool isBool = false;
        std::array<float, Keyframe::MAX_CHANNELS> v{};
    };

    // Matching is exact and case-sensitive; nullopt lets the caller report the error with its own
    // position.
    static std::optional<KeyInterpolation> ParseInterpolation(const std::string& text) {
        if (text == "CONSTANT") return KeyInterpolation::CONSTANT;
        if (text == "LINEAR") return KeyInterpolation::LINEAR;
        if (text == "SMOOTH") return KeyInterpolation::SMOOTH;
        return std::nullopt;
    }

    static std::optional<AnimationWrapMode> ParseWrapMode(const std::string& text) {
        if (text == "ONCE") return AnimationWrapMode::ONCE;
        if (text == "LOOP") return AnimationWrapMode::LOOP;
        if (text == "PING_PONG") return AnimationWrapMode::PING_PONG;
        if (text == "CLAMP_FOREVER") return AnimationWrapMode::CLAMP_FOREVER;
        return std::nullopt;
    }

    // A part must belong to the kind: z is 2 for a Vector3 but -1 for a Vector2. Kinds other than
    // COLOR and VECTOR2 are treated as having x, y and z, so this is to be called only for vectors
    // and colours.
    static int ChannelIndex(std::string_view name, ValueKind kind) {
        static constexpr std::string_view vectorNames[] = {"x", "y", "z"};
        static constexpr std::string_view colorNames[] = {"r", "g", "b", "a"};
        if (kind == ValueKind::COLOR) {
            for (int i = 0; i < 4; ++i)
                if (name == colorNames[i]) return i;
            return -1;
        }
        const int count = kind == ValueKind::VECTOR2 ? 2 : 3;
        for (int i = 0; i < count; ++i)
            if (name == vectorNames[i]) return i;
        return -1;
    }

    static int LeafChannels(ValueKind kind) {
        switch (kind) {
            case ValueKind::VECTOR2:
                return 2;
            case ValueKind::VECTOR3:
                return 3;
            case ValueKind::COLOR:
                return 4;
            default:
                return 1;
        }
    }

    static const char* KindName(ValueKind kind) {
        switch (kind) {
            case ValueKind::BOOL:
                return "a bool";
            case ValueKind::INT32:
                return "an int";
            case ValueKind::INT64:
                return "a 64-bit int";
            case ValueKind::FLOAT:
                return "a float";
            case ValueKind::DOUBLE:
                return "a double";
            case ValueKind::STRING:
                return "text";
            case ValueKind::ENUM:
                return "an enum";
            case ValueKind::VECTOR2:
                return "a Vector2";
            case ValueKind::VECTOR3:
                return "a Vector3";
            case ValueKind::COLOR:
                return "a Color";
            case ValueKind::RECT:
                return "a Rect";
            case ValueKind::ARRAY:
                return "an array";
            case ValueKind::RECORD:
                return "a record";
            case ValueKind::OBJECT_REF:
                return "a reference";
            case ValueKind::ASSET:
                return "an asset";
        }
        return "a value";
    }

    // Fills kind, component type, field chain and first channel; false (reported) when the
    // property names nothing a curve can drive.
    bool ResolveTarget(CurveTarget& t, bool& whole, const std::string& where) {
        // Tells CheckShape whether the property names a full vector or colour (localPosition) or
        // just one part of it (localPosition.x): the first takes arrays as keys, the second single
        // numbers.
        whole = false;
        std::vector<std::string> parts;
        // Splits at every dot and keeps empty parts, so that "a..b" or a trailing dot is caught
        // below. There is at least one part in the end.
        for (std::size_t start = 0;;) {
            std::size_t dot = t.property.find('.', start);
            parts.push_back(
                t.property.substr(start, dot == std::string::npos ? std::string::npos : dot - start));
            if (dot == std::string::npos) break;
            start = dot + 1;
        }
        for (const std::string& p : parts)
            if (p.empty()) {
                in.Error(where, "property '" + t.property + "' has an empty part");
                return false;
            }

        // Transforms (RectTransform too) change through their setters, never by field: they
        // tell children, layout and physics that they moved.
        const TypeInfo* named = t.component.empty() ? nullptr : TypeRegistry::Find(t.component);
        // A component name that the registry does not know leaves named null and goes on to the
        // field branch, which reports it.
        if (t.component.empty() || (named && named->IsA(TypeOf<Transform>()))) {
            // The active flag belongs to the object, so naming a component with it falls through
            // to the error below.
            if (t.property == "active" && t.component.empty()) {
                t.kind = CurveTarget::Kind::ACTIVE;
                t.leafKind = ValueKind::BOOL;
                return true;
            }
            const std::string& base = parts[0];
            if (base == "localPosition" || base == "localScale") {
                t.kind = base == "localPosition" ? CurveTarget::Kind::LOCAL_POSITION
                                                 : CurveTarget::Kind::LOCAL_SCALE;
                t.leafKind = ValueKind::VECTOR3;
                whole = parts.size() == 1;
                if (whole) return true;
                // localPosition.y gives 1; an unknown part, or a third one as in
                // localPosition.y.z, gives -1 and falls through to the shared error.
                t.firstChannel = parts.size() == 2 ? ChannelIndex(parts[1], ValueKind::VECTOR3) : -1;
                if (t.firstChannel >= 0) return true;
            } else if (base == "localRotation") {
                t.kind = CurveTarget::Kind::LOCAL_ROTATION;
                t.leafKind = ValueKind::FLOAT;
                // Rotation is one number, so whole stays false, and localRotation and
                // localRotation.z mean the same.
                if (parts.size() == 1 || (parts.size() == 2 && parts[1] == "z")) return true;
            }
            in.Error(where,
                     "unknown property '" + t.property + "'; " +
                         (t.component.empty() ? std::string("without a component") : "on " + t.component) +
                         " a curve animates " + (t.component.empty() ? "active, " : "") +
                         "localPosition(.x/.y/.z), localScale(.x/.y/.z) or localRotation");
            return false;
        }

        t.kind = CurveTarget::Kind::FIELD;
        t.componentType = TypeRegistry::Find(t.component);
        if (!t.componentType || !t.componentType->isComponent) {
            in.Error(where, "unknown component type '" + t.component + "'");
            return false;
        }
        // Walks one field per part. record is the type in which the next name is looked up, and
        // walked is the path so far, kept for messages. For "light.color.g", with light a record,
        // the walk enters the record, finds a colour there and ends with two fields and
        // firstChannel 1.
        const TypeInfo* record = t.componentType;
        std::string walked = t.component;
        for (std::size_t i = 0; i < parts.size(); ++i) {
            const FieldInfo* f = record->FindField(parts[i]);
            if (!f) {
                in.Error(where, walked + " has no field '" + parts[i] + "'");
                return false;
            }
            t.fields.push_back(f);
            walked += "." + parts[i];
            const ValueKind kind = f->type->kind;
            switch (kind) {
                case ValueKind::RECORD:
                    record = f->type->record();
                    if (i + 1 == parts.size()) {
                        in.Error(where, walked + " is a record; name one of its fields");
                        return false;
                    }
                    // This continues the for loop, not the switch, so the next part is looked up
                    // in the new record.
                    continue;
                case ValueKind::FLOAT:
                case ValueKind::INT32:
                case ValueKind::BOOL:
                    t.leafKind = kind;
                    if (i + 1 != parts.size()) {
                        in.Error(where, walked + " is " + KindName(kind) + " and has no part '" +
                                            parts[i + 1] + "'");
                        return false;
                    }
                    return true;
                case ValueKind::VECTOR2:
                case ValueKind::VECTOR3:
                case ValueKind::COLOR:
                    t.leafKind = kind;
                    whole = i + 1 == parts.size();
                    if (whole) return true;
                    // Just one part may follow a vector or colour; two, as in color.r.x, give -1
                    // and so the error. parts[i + 1] exists here because whole was false.
                    t.firstChannel = i + 2 == parts.size() ? ChannelIndex(parts[i + 1], kind) : -1;
                    if (t.firstChannel < 0) {
                        in.Error(where, walked + " is " + KindName(kind) + " and has no part '" +
                                            parts[i + 1] + "'");
                        return false;
                    }
                    return true;
                default:
                    in.Error(where, walked + " is " + KindName(kind) + ", which curves cannot animate");
                    return false;
            }
        }
        // Each pass either returns or enters a record with a part still to come, so the loop does
        // not run out.
        return false;
    }

    // Reads a bool as 1 or 0 and marks it, so that CheckShape can tell true from the number 1. An
    // array of one number counts like a bare number. On false, out may be partly filled, so the
    // caller must drop it.
    bool ReadKeyValue(const Json& v, KeyValue& out) {
        if (v.is_boolean()) {
            out.channels = 1;
            out.isBool = true;
            out.v[0] = v.get<bool>() ? 1.0f : 0.0f;
            return true;
        }
        if (v.is_number()) {
            out.channels = 1;
            return Reader::ToFloat(v, out.v[0]);
        }
        // The size check also keeps the writes inside v, which holds MAX_CHANNELS floats.
        if (v.is_array() && !v.empty() && v.size() <= Keyframe::MAX_CHANNELS) {
            out.channels = static_cast<int>(v.size());
            for (std::size_t i = 0; i < v.size(); ++i)
                if (!Reader::ToFloat(v[i], out.v[i])) return false;
            return true;
        }
        return false;
    }

    // A tangent needs one number per channel of the value; a one-channel curve takes it bare or in
    // an array of one.
    bool ReadTangent(const Json& v, int channels, std::array<float, Keyframe::MAX_CHANNELS>& out) {
        if (channels == 1 && v.is_number()) return Reader::ToFloat(v, out[0]);
        if (!v.is_array() || static_cast<int>(v.size()) != channels) return false;
        for (int i = 0; i < channels; ++i)
            if (!Reader::ToFloat(v[static_cast<std::size_t>(i)], out[static_cast<std::size_t>(i)]))
                return false;
        return true;
    }

    // Empty when keys of `channels` values (bools or numbers) fit the target, else the reason.
    static std::string CheckShape(const CurveTarget& t, bool whole, int channels, bool isBool) {
        const bool wantsBool = t.kind == CurveTarget::Kind::ACTIVE || t.leafKind == ValueKind::BOOL;
        if (wantsBool && !isBool) return "keys of " + t.property + " must be true or false";
        if (!wantsBool && isBool) return "keys of " + t.property + " must be numbers";
        // A named part takes one number per key, even though the leaf it belongs to is a vector or
        // colour.
        if (!whole || LeafChannels(t.leafKind) == 1) {
            if (channels != 1) return "keys of " + t.property + " take one number";
            return {};
        }
        // A whole vector or colour: a lone number would be ambiguous (x only, or every channel?).
        const int most = LeafChannels(t.leafKind);
        // A Vector2 takes 2 numbers, a Vector3 2 or 3, a colour 3 or 4. A shorter key leaves the
        // last part without a channel, so z or alpha is not animated.
        const int least = t.leafKind == ValueKind::COLOR ? 3 : 2;
        if (channels < least || channels > most)
            return "keys of " + t.property + " take arrays of " + std::to_string(least) +
                   (least == most ? "" : " to " + std::to_string(most)) + " numbers";
        return {};
    }

    // Checks a curve in full before adding it: each error returns before the final push_back, so
    // the clip never holds half a curve. The target is resolved first because the checks on the
    // keys depend on its kind.
    void ReadCurve(const Json& c, const std::string& at) {
        if (!c.is_object()) {
            in.Error(at, "expected an object, found " + Reader::Describe(c));
            return;
        }
        in.CheckKeys(c, {"path", "component", "property", "interpolation", "keys"}, at);
        ClipCurve curve;
        curve.target.path = in.String(c, "path", "", at);
        curve.target.component = in.String(c, "component", "", at);
        curve.target.property = in.String(c, "property", "", at);
        if (curve.target.property.empty()) {
            in.Error(at, "a curve needs a property");
            return;
        }
        const std::string where = at + " (" + curve.target.Describe() + ")";
        bool whole = false;
        if (!ResolveTarget(curve.target, whole, where)) return;

        KeyInterpolation defaultInterpolation = KeyInterpolation::LINEAR;
        if (c.contains("interpolation")) {
            auto mode = ParseInterpolation(in.String(c, "interpolation", "", where));
            if (!mode) {
                in.Error(where, "interpolation must be CONSTANT, LINEAR or SMOOTH");
                return;
            }
            defaultInterpolation = *mode;
        }

        const Json* keys = in.Array(c, "keys", where);
        if (!keys || keys->empty()) {
            // Missing and empty keys are reported here; when keys is present but Array gives null,
            // this adds no message.
            if (!c.contains("keys") || (keys && keys->empty()))
                in.Error(where, "a curve needs at least one key");
            return;
        }
        // explicitIn and explicitOut run parallel to frames, one flag per key, and tell a tangent
        // given in the JSON from one left at its default.
        std::vector<Keyframe> frames;
        std::vector<bool> explicitIn;
        std::vector<bool> explicitOut;
        int channels = 0;
        bool isBool = false;
        for (std::size_t i = 0; i < keys->size(); ++i) {
            const Json& k = (*keys)[i];
            const std::string kw = animjson::Index(where, "keys", i);
            Keyframe frame;
            frame.interpolation = defaultInterpolation;
            KeyValue value;
            const Json* timeJson = nullptr;
            const Json* valueJson = nullptr;
            bool hasIn = false;
            bool hasOut = false;
            // The short form: [0.5, 2] is time 0.5 and value 2, with the curve's interpolation and
            // no tangents.
            if (k.is_array() && k.size() == 2) {
                timeJson = &k[0];
                valueJson = &k[1];
            } else if (k.is_object()) {
                in.CheckKeys(k, {"time", "value", "interpolation", "inTangent", "outTangent"}, kw);
                // Both forms only set the two pointers, so the checks below serve either one; a
                // missing member stays null and is reported there.
                if (auto t = k.find("time"); t != k.end()) timeJson = &*t;
                if (auto v = k.find("value"); v != k.end()) valueJson = &*v;
                if (k.contains("interpolation")) {
                    auto mode = ParseInterpolation(in.String(k, "interpolation", "", kw));
                    if (!mode) {
                        in.Error(kw, "interpolation must be CONSTANT, LINEAR or SMOOTH");
                        return;
                    }
                    frame.interpolation = *mode;
                }
            } else {
                in.Error(kw, "expected [time, value] or an object with time and value, found " +
                                 Reader::Describe(k));
                return;
            }
            if (!timeJson || !Reader::ToFloat(*timeJson, frame.time) || frame.time < 0.0f) {
                in.Error(kw, "time must be a number of seconds from 0");
                return;
            }
            if (!valueJson || !ReadKeyValue(*valueJson, value)) {
                in.Error(kw, "value must be a number, true/false or an array of 2 to 4 numbers");
                return;
            }
            // The first key sets the shape for the curve: CheckShape runs once, and later keys
            // need only match its channel count and bool flag.
            if (i == 0) {
                channels = value.channels;
                isBool = value.isBool;
                if (std::string shape = CheckShape(curve.target, whole, channels, isBool); !shape.empty()) {
                    in.Error(kw, shape);
                    return;
                }
            } else if (value.channels != channels || value.isBool != isBool) {
                in.Error(kw, "every key of a curve needs the same kind of value as the first");
                return;
            }
            // Equal times pass, so two keys may share a time; only going back is refused.
            if (!frames.empty() && frame.time < frames.back().time) {
                in.Error(kw, "time " + std::to_string(frame.time) + " comes before the previous key's " +
                                 std::to_string(frames.back().time));
                return;
            }
            frame.value = value.v;
            if (k.is_object()) {
                if (auto t = k.find("inTangent"); t != k.end()) {
                    if (!ReadTangent(*t, channels, frame.inTangent)) {
                        in.Error(kw, "inTangent must be " +
                                         std::string(channels == 1 ? "a number" : "an array like the value"));
                        return;
                    }
                    hasIn = true;
                }
                if (auto t = k.find("outTangent"); t != k.end()) {
                    if (!ReadTangent(*t, channels, frame.outTangent)) {
                        in.Error(kw, "outTangent must be " +
                                         std::string(channels == 1 ? "a number" : "an array like the value"));
                        return;
                    }
                    hasOut = true;
                }
            }
            frames.push_back(frame);
            explicitIn.push_back(hasIn);
            explicitOut.push_back(hasOut);
        }
        curve.curve = AnimationCurve(channels, isBool, std::move(frames), explicitIn, explicitOut);
        clip.clipCurves.push_back(std::move(curve));
    }

    void ReadEvent(const Json& e, const std::string& at) {
        if (!e.is_object()) {
            in.Error(at, "expected an object, found " + Reader::Describe(e));
            return;
        }
        in.CheckKeys(e, {"time", "method", "int", "float", "string"}, at);
        AnimationEvent ev;
        auto t = e.find("time");
        if (t == e.end() || !Reader::ToFloat(*t, ev.time) || ev.time < 0.0f) {
            in.Error(at, "time must be a number of seconds from 0");
            return;
        }
        ev.method = in.String(e, "method", "", at);
        if (ev.method.empty()) {
            in.Error(at, "an event needs a method name");
            return;
        }
        const std::string where = at + " (" + ev.method + ")";
        // Counts the argument members: int and float together make 2 and are refused, while none
        // leaves the argument as constructed.
        const int given = static_cast<int>(e.contains("int")) + static_cast<int>(e.contains("float")) +
                          static_cast<int>(e.contains("string"));
        if (given > 1) {
            in.Error(where, "an event takes at most one of int, float and string");
            return;
        }
        if (e.contains("int")) {
            values::Read<int> number = values::ReadInt(e["int"]);
            if (!number) {
                in.Error(where, "int: " + number.problem);
                return;
            }
            ev.argument.kind = ArgKind::INT;
            ev.argument.intValue = *number;
            // An int argument fills floatValue as well, so 3 can also be read as 3.0; a float
            // argument leaves intValue alone.
            ev.argument.floatValue = static_cast<float>(ev.argument.intValue);
        } else if (e.contains("float")) {
            values::Read<float> number = values::ReadFloat(e["float"]);
            if (!number) {
                in.Error(where, "float: " + number.problem);
                return;
            }
            ev.argument.kind = ArgKind::FLOAT;
            ev.argument.floatValue = *number;
        } else if (e.contains("string")) {
            values::Read<std::string> text = values::ReadString(e["string"]);
            if (!text) {
                in.Error(where, "string: " + text.problem);
                return;
            }
            ev.argument.kind = ArgKind::STRING;
            ev.argument.stringValue = *text;
        }
        clip.clipEvents.push_back(std::move(ev));
    }

    void Read(const Json& doc) {
        in.CheckKeys(doc, {"length", "loop", "wrapMode", "curves", "events"}, "");
        clip.looping = in.Bool(doc, "loop", false, "");
        // loop picks the default mode. A valid wrapMode then replaces wrap alone, while looping
        // keeps what loop said; an unknown mode is reported and changes nothing.
        clip.wrap = clip.looping ? AnimationWrapMode::LOOP : AnimationWrapMode::ONCE;
        if (doc.contains("wrapMode")) {
            auto mode = ParseWrapMode(in.String(doc, "wrapMode", "", ""));
            if (mode)
                clip.wrap = *mode;
            else
                in.Error("wrapMode", "expected ONCE, LOOP, PING_PONG or CLAMP_FOREVER");
        }
        if (const Json* curves = in.Array(doc, "curves", ""))
            for (std::size_t i = 0; i < curves->size(); ++i)
                ReadCurve((*curves)[i], animjson::Index("", "curves", i));
        if (const Json* events = in.Array(doc, "events", ""))
            for (std::size_t i = 0; i < events->size(); ++i)
                ReadEvent((*events)[i], animjson::Index("", "events", i));
        // A stable sort keeps events with equal times in document order.
        std::stable_sort(clip.clipEvents.begin(), clip.clipEvents.end(),
                         [](const AnimationEvent& a, const AnimationEvent& b) { return a.time < b.time; });

        // Without a given length the clip runs to its last key or event: keys up to 2 s and an
        // event at 2.5 s give 2.5.
        float lastTime = 0.0f;
        for (const ClipCurve& c : clip.clipCurves) lastTime = std::max(lastTime, c.curve.lastKeyTime());
        for (const AnimationEvent& e : clip.clipEvents) lastTime = std::max(lastTime, e.time);
        clip.clipLength = lastTime;
        if (doc.contains("length")) {
            // A negative length keeps the derived one. A given length may be shorter than the last
            // key; the curves are not cut to it.
            float length = in.Float(doc, "length", -1.0f, "");
            if (length < 0.0f)
                in.Error("length", "expected seconds from 0; using " + std::to_string(lastTime));
            else
                clip.clipLength = length;
        }
        // An event past the end would never fire; say so rather than drop it silently.
        std::erase_if(clip.clipEvents, [&](const AnimationEvent& e) {
            // An event exactly at the end stays: with length 2, one at 2.0 is kept and one at 2.5
            // goes. Erasing does not disturb the sorted order.
            if (e.time <= clip.clipLength) return false;
            in.Error("events", "event " + e.method + " at " + std::to_string(e.time) +
                                   " s is past the clip's length of " + std::to_string(clip.clipLength) +
                                   " s and never fires");
            return true;
        });

        // A running sum: curves of 3, 1 and 4 channels get offsets 0, 3 and 4, and totalChannels
        // ends at 8. offsets has one entry per curve, in the order of clipCurves, so both can be
        // walked with the same index.
        clip.offsets.clear();
        clip.totalChannels = 0;
        for (const ClipCurve& c : clip.clipCurves) {
            clip.offsets.push_back(clip.totalChannels);
            clip.totalChannels += c.curve.channels();
        }
    }
};

// Gives null only when the text does not parse to an object; errors inside the object are reported
// and still give a clip, perhaps with fewer curves or events.
std::shared_ptr<AnimationClip> AnimationClip::FromJson(std::string_view text, const std::string& source) {
    animjson::Reader reader("Animation clip", source);
    auto doc = reader.ParseObject(text);
    if (!doc) return nullptr;
    auto clip = std::make_shared<AnimationClip>();
    clip->sourceName = source;
    AnimationClipLoader loader{reader, *clip};
    loader.Read(*doc);
    return clip;
}

// contentPath, not the file's own path, becomes the clip's source name and appears in messages.
std::shared_ptr<Asset> AnimationClip::LoadFile(const std::filesystem::path& file,
                                               const std::string& contentPath) {
    std::string error;
    auto text = Resources::ReadText(file, &error);
    if (!text) {
        Log::Error("Animation clip " + contentPath + ": " + error);
        return nullptr;
    }
    return FromJson(*text, contentPath);
}

void AnimationClipLoader::Register() {
    Resources::RegisterLoader(typeid(AnimationClip), {".anim.json"}, &AnimationClip::LoadFile);
}

namespace {
// The constructor does the registering, so defining one static object is enough and no start-up
// code has to call Register.
struct ClipLoaderRegistration {
    ClipLoaderRegistration() { AnimationClipLoader::Register(); }
};
// Constructed during static initialisation, whose order across source files is not fixed, so
// whatever Register uses must be ready by then.
const ClipLoaderRegistration registration;
}  // namespace

}  // namespace engine
