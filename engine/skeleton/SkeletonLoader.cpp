#include "engine/skeleton/SkeletonLoader.hpp"

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <map>
#include <sstream>

#include <nlohmann/json.hpp>

#include "engine/core/Log.hpp"
#include "engine/data/ContentValues.hpp"

namespace engine::rig {

namespace {

// Ordered, so that timelines keep the order the file gives them.
using Json = nlohmann::ordered_json;
using NameIndex = std::map<std::string, int, std::less<>>;

// Thrown inside the loader only; LoadFromText turns it into an error result.
struct LoadFailure {
    std::string message;
};

[[noreturn]] void Fail(const std::string& path, const std::string& message) {
    throw LoadFailure{path.empty() ? message : path + ": " + message};
}

std::string Quote(std::string_view text) { return "\"" + std::string(text) + "\""; }

std::string Child(const std::string& path, std::string_view key) { return values::FieldPath(path, key); }

std::string Item(const std::string& path, std::size_t index) { return values::ElementPath(path, index); }

std::string TypeOf(const Json& value) { return value.type_name(); }

const Json* Member(const Json& object, const char* key) { return values::Member(object, key); }

// The value read, or the load fails with its problem at `path`.
template <class T>
T Require(const values::Read<T>& read, const std::string& path) {
    if (!read) Fail(path, read.problem);
    return *read;
}

const Json& ExpectObject(const Json& value, const std::string& path) {
    if (!value.is_object()) Fail(path, "expected an object, found " + TypeOf(value));
    return value;
}

const Json& ExpectArray(const Json& value, const std::string& path) {
    if (!value.is_array()) Fail(path, "expected an array, found " + TypeOf(value));
    return value;
}

float ToFloat(const Json& value, const std::string& path) { return Require(values::ReadFloat(value), path); }

float ReadFloat(const Json& object, const char* key, float fallback, const std::string& path) {
    const Json* value = Member(object, key);
    return value ? ToFloat(*value, Child(path, key)) : fallback;
}

float ReadNonNegative(const Json& object, const char* key, float fallback, const std::string& path) {
    const float value = ReadFloat(object, key, fallback, path);
    if (value < 0.0f) Fail(Child(path, key), "must not be negative");
    return value;
}

int ReadInt(const Json& object, const char* key, int fallback, const std::string& path) {
    const Json* value = Member(object, key);
    if (!value) return fallback;
    // A fraction is truncated toward zero, as the game's record reader does.
    return Require(values::ReadInt(*value, {.fraction = values::Fraction::TRUNCATE}), Child(path, key));
}

std::string ReadString(const Json& object, const char* key, const std::string& fallback,
                       const std::string& path) {
    const Json* value = Member(object, key);
    if (!value) return fallback;
    return Require(values::ReadString(*value), Child(path, key));
}

std::string ReadName(const Json& object, const std::string& path, const char* what) {
    const Json* value = Member(object, "name");
    const std::string namePath = Child(path, "name");
    if (!value) Fail(namePath, std::string("missing; every ") + what + " needs a name");
    if (!value->is_string()) Fail(namePath, "expected a string, found " + TypeOf(*value));
    std::string name = value->get<std::string>();
    if (name.empty()) Fail(namePath, "must not be empty");
    return name;
}

Color ReadColor(const Json& object, const char* key, const std::string& path) {
    const Json* value = Member(object, key);
    return value ? Require(values::ReadColor(*value), Child(path, key)) : Color::white();
}

Curve ReadCurve(const Json& key, const std::string& path) {
    const Json* value = Member(key, "curve");
    if (!value) return Curve::Linear();
    const std::string curvePath = Child(path, "curve");
    if (value->is_string()) {
        const std::string& name = value->get_ref<const std::string&>();
        if (name == "linear") return Curve::Linear();
        if (name == "stepped") return Curve::Stepped();
        Fail(curvePath,
             "unknown curve " + Quote(name) + "; expected \"linear\", \"stepped\" or [cx1, cy1, cx2, cy2]");
    }
    if (!value->is_array()) {
        Fail(curvePath, "expected \"linear\", \"stepped\" or [cx1, cy1, cx2, cy2], found " + TypeOf(*value));
    }
    if (value->size() != 4) {
        Fail(curvePath, "expected 4 numbers [cx1, cy1, cx2, cy2], found " + std::to_string(value->size()));
    }
    float c[4];
    for (std::size_t i = 0; i < 4; ++i) c[i] = ToFloat((*value)[i], Item(curvePath, i));
    for (std::size_t i : {std::size_t{0}, std::size_t{2}}) {
        if (c[i] < 0.0f || c[i] > 1.0f)
            Fail(Item(curvePath, i), "the x of a control point must lie in [0, 1]");
    }
    return Curve::Bezier(c[0], c[1], c[2], c[3]);
}

// Everything read from the file, moved into the SkeletonData once complete.
struct Parsed {
    std::string name;
    float defaultMix = 0.0f;
    std::vector<BoneData> bones;
    std::vector<SlotData> slots;
    std::vector<Skin> skins;
    std::vector<EventData> events;
    std::vector<std::shared_ptr<const Animation>> animations;
    NameIndex boneIndex;
    NameIndex slotIndex;
    NameIndex eventIndex;
};

int Find(const NameIndex& index, std::string_view name) {
    auto it = index.find(name);
    return it == index.end() ? -1 : it->second;
}

void ReadSkeletonBlock(const Json& root, Parsed& out) {
    const Json* block = Member(root, "skeleton");
    if (!block) return;
    ExpectObject(*block, "skeleton");
    out.name = ReadString(*block, "name", out.name, "skeleton");
    out.defaultMix = ReadNonNegative(*block, "defaultMix", 0.0f, "skeleton");
}

void ReadBones(const Json& root, Parsed& out) {
    const Json* bones = Member(root, "bones");
    if (!bones) return;
    ExpectArray(*bones, "bones");
    for (std::size_t i = 0; i < bones->size(); ++i) {
        const std::string path = Item("bones", i);
        const Json& json = ExpectObject((*bones)[i], path);
        BoneData bone;
        bone.index = static_cast<int>(i);
        bone.name = ReadName(json, path, "bone");
        if (out.boneIndex.count(bone.name))
            Fail(Child(path, "name"), "duplicate bone name " + Quote(bone.name));
        if (const Json* parent = Member(json, "parent"); parent && !parent->is_null()) {
            if (!parent->is_string())
                Fail(Child(path, "parent"), "expected a bone name, found " + TypeOf(*parent));
            const std::string& parentName = parent->get_ref<const std::string&>();
            bone.parent = Find(out.boneIndex, parentName);
            if (bone.parent < 0) {
                Fail(Child(path, "parent"),
                     "unknown bone " + Quote(parentName) + " (a parent must be listed before its children)");
            }
        }
        bone.x = ReadFloat(json, "x", 0.0f, path);
        bone.y = ReadFloat(json, "y", 0.0f, path);
        bone.rotation = ReadFloat(json, "rotation", 0.0f, path);
        bone.scaleX = ReadFloat(json, "scaleX", 1.0f, path);
        bone.scaleY = ReadFloat(json, "scaleY", 1.0f, path);
        bone.length = ReadNonNegative(json, "length", 0.0f, path);
        out.boneIndex.emplace(bone.name, bone.index);
        out.bones.push_back(std::move(bone));
    }
}

void ReadSlots(const Json& root, Parsed& out) {
    const Json* slots = Member(root, "slots");
    if (!slots) return;
    ExpectArray(*slots, "slots");
    for (std::size_t i = 0; i < slots->size(); ++i) {
        const std::string path = Item("slots", i);
        const Json& json = ExpectObject((*slots)[i], path);
        SlotData slot;
        slot.index = static_cast<int>(i);
        slot.name = ReadName(json, path, "slot");
        if (out.slotIndex.count(slot.name))
            Fail(Child(path, "name"), "duplicate slot name " + Quote(slot.name));
        const Json* bone = Member(json, "bone");
        if (!bone) Fail(Child(path, "bone"), "missing; every slot needs a bone");
        if (!bone->is_string()) Fail(Child(path, "bone"), "expected a bone name, found " + TypeOf(*bone));
        slot.bone = Find(out.boneIndex, bone->get_ref<const std::string&>());
        if (slot.bone < 0)
            Fail(Child(path, "bone"), "unknown bone " + Quote(bone->get_ref<const std::string&>()));
        if (const Json* attachment = Member(json, "attachment"); attachment && !attachment->is_null()) {
            if (!attachment->is_string()) {
                Fail(Child(path, "attachment"),
                     "expected an attachment name or null, found " + TypeOf(*attachment));
            }
            slot.attachmentName = attachment->get<std::string>();
        }
        slot.color = ReadColor(json, "color", path);
        out.slotIndex.emplace(slot.name, slot.index);
        out.slots.push_back(std::move(slot));
    }
}

RegionAttachment ReadRegion(const Json& json, const std::string& name, const std::string& path) {
    ExpectObject(json, path);
    const std::string type = ReadString(json, "type", "region", path);
    if (type != "region")
        Fail(Child(path, "type"), "unknown attachment type " + Quote(type) + "; expected \"region\"");
    RegionAttachment region;
    region.name = name;
    region.image = ReadString(json, "image", name, path);
    region.x = ReadFloat(json, "x", 0.0f, path);
    region.y = ReadFloat(json, "y", 0.0f, path);
    region.rotation = ReadFloat(json, "rotation", 0.0f, path);
    region.scaleX = ReadFloat(json, "scaleX", 1.0f, path);
    region.scaleY = ReadFloat(json, "scaleY", 1.0f, path);
    region.width = ReadNonNegative(json, "width", 0.0f, path);
    region.height = ReadNonNegative(json, "height", 0.0f, path);
    region.color = ReadColor(json, "color", path);
    region.UpdateOffsets();
    return region;
}

void ReadSkins(const Json& root, Parsed& out) {
    const Json* skins = Member(root, "skins");
    if (!skins) return;
    ExpectArray(*skins, "skins");
    NameIndex skinIndex;
    for (std::size_t i = 0; i < skins->size(); ++i) {
        const std::string path = Item("skins", i);
        const Json& json = ExpectObject((*skins)[i], path);
        Skin skin(ReadName(json, path, "skin"), static_cast<int>(out.slots.size()));
        if (skinIndex.count(skin.GetName()))
            Fail(Child(path, "name"), "duplicate skin name " + Quote(skin.GetName()));
        if (const Json* attachments = Member(json, "attachments")) {
            const std::string attachmentsPath = Child(path, "attachments");
            ExpectObject(*attachments, attachmentsPath);
            for (const auto& [slotName, slotJson] : attachments->items()) {
                const std::string slotPath = Child(attachmentsPath, slotName);
                const int slot = Find(out.slotIndex, slotName);
                if (slot < 0) Fail(slotPath, "unknown slot " + Quote(slotName));
                ExpectObject(slotJson, slotPath);
                for (const auto& [attachmentName, attachmentJson] : slotJson.items()) {
                    const std::string attachmentPath = Child(slotPath, attachmentName);
                    if (attachmentName.empty()) Fail(attachmentPath, "attachment names must not be empty");
                    if (!skin.AddAttachment(slot,
                                            ReadRegion(attachmentJson, attachmentName, attachmentPath))) {
                        Fail(attachmentPath, "duplicate attachment name " + Quote(attachmentName));
                    }
                }
            }
        }
        skinIndex.emplace(skin.GetName(), static_cast<int>(i));
        out.skins.push_back(std::move(skin));
    }
}

bool AnySkinHas(const Parsed& parsed, int slot, std::string_view attachmentName) {
    return std::any_of(parsed.skins.begin(), parsed.skins.end(),
                       [&](const Skin& skin) { return skin.GetAttachment(slot, attachmentName) != nullptr; });
}

void CheckSetupAttachments(const Parsed& parsed) {
    for (const SlotData& slot : parsed.slots) {
        if (slot.attachmentName.empty() || AnySkinHas(parsed, slot.index, slot.attachmentName)) continue;
        Fail(Child(Item("slots", static_cast<std::size_t>(slot.index)), "attachment"),
             "no skin has attachment " + Quote(slot.attachmentName) + " for slot " + Quote(slot.name));
    }
}

void ReadEvents(const Json& root, Parsed& out) {
    const Json* events = Member(root, "events");
    if (!events) return;
    ExpectArray(*events, "events");
    for (std::size_t i = 0; i < events->size(); ++i) {
        const std::string path = Item("events", i);
        const Json& json = ExpectObject((*events)[i], path);
        EventData event;
        event.name = ReadName(json, path, "event");
        if (out.eventIndex.count(event.name))
            Fail(Child(path, "name"), "duplicate event name " + Quote(event.name));
        event.intValue = ReadInt(json, "int", 0, path);
        event.floatValue = ReadFloat(json, "float", 0.0f, path);
        event.stringValue = ReadString(json, "string", "", path);
        out.eventIndex.emplace(event.name, static_cast<int>(out.events.size()));
        out.events.push_back(std::move(event));
    }
}

float ReadKeyTime(const Json& key, const std::string& path) {
    return ReadNonNegative(key, "time", 0.0f, path);
}

[[noreturn]] void FailKeyOrder(const std::string& keyPath, float time, float previous) {
    std::ostringstream text;
    text << "keys must be in time order: " << time << " comes after " << previous;
    Fail(Child(keyPath, "time"), text.str());
}

// One bone timeline ("rotate", "translate" or "scale") of an animation.
std::shared_ptr<const Timeline> ReadBoneTimeline(const Json& keys, TimelineKind kind, int bone,
                                                 const std::string& path) {
    ExpectArray(keys, path);
    auto timeline = std::make_shared<Timeline>(kind, bone);
    for (std::size_t j = 0; j < keys.size(); ++j) {
        const std::string keyPath = Item(path, j);
        const Json& key = ExpectObject(keys[j], keyPath);
        const float time = ReadKeyTime(key, keyPath);
        float values[2] = {};
        std::size_t count = 2;
        if (kind == TimelineKind::ROTATE) {
            values[0] = ReadFloat(key, "angle", 0.0f, keyPath);
            count = 1;
        } else {
            const float fallback = kind == TimelineKind::SCALE ? 1.0f : 0.0f;
            values[0] = ReadFloat(key, "x", fallback, keyPath);
            values[1] = ReadFloat(key, "y", fallback, keyPath);
        }
        const Curve curve = ReadCurve(key, keyPath);
        if (!timeline->AddValueKey(time, std::span<const float>(values, count), curve)) {
            FailKeyOrder(keyPath, time, timeline->GetLastKeyTime());
        }
    }
    return timeline;
}

std::shared_ptr<const Timeline> ReadAttachmentTimeline(const Json& keys, const Parsed& parsed, int slot,
                                                       const std::string& path) {
    ExpectArray(keys, path);
    auto timeline = std::make_shared<Timeline>(TimelineKind::ATTACHMENT, slot);
    for (std::size_t j = 0; j < keys.size(); ++j) {
        const std::string keyPath = Item(path, j);
        const Json& key = ExpectObject(keys[j], keyPath);
        const float time = ReadKeyTime(key, keyPath);
        const Json* name = Member(key, "name");
        const std::string namePath = Child(keyPath, "name");
        if (!name) Fail(namePath, "missing; give an attachment name, or null to clear the slot");
        std::optional<std::string> shown;
        if (!name->is_null()) {
            if (!name->is_string())
                Fail(namePath, "expected an attachment name or null, found " + TypeOf(*name));
            const std::string& attachmentName = name->get_ref<const std::string&>();
            if (!attachmentName.empty()) {
                if (!AnySkinHas(parsed, slot, attachmentName)) {
                    Fail(namePath, "no skin has attachment " + Quote(attachmentName) + " for slot " +
                                       Quote(parsed.slots[static_cast<std::size_t>(slot)].name));
                }
                shown = attachmentName;
            }
        }
        if (!timeline->AddAttachmentKey(time, std::move(shown)))
            FailKeyOrder(keyPath, time, timeline->GetLastKeyTime());
    }
    return timeline;
}

std::shared_ptr<const Timeline> ReadColorTimeline(const Json& keys, int slot, const std::string& path) {
    ExpectArray(keys, path);
    auto timeline = std::make_shared<Timeline>(TimelineKind::COLOR, slot);
    for (std::size_t j = 0; j < keys.size(); ++j) {
        const std::string keyPath = Item(path, j);
        const Json& key = ExpectObject(keys[j], keyPath);
        const float time = ReadKeyTime(key, keyPath);
        const Color color = ReadColor(key, "color", keyPath);
        const float values[4] = {color.r, color.g, color.b, color.a};
        if (!timeline->AddValueKey(time, values, ReadCurve(key, keyPath))) {
            FailKeyOrder(keyPath, time, timeline->GetLastKeyTime());
        }
    }
    return timeline;
}

std::shared_ptr<const Timeline> ReadEventTimeline(const Json& keys, const Parsed& parsed,
                                                  const std::string& path) {
    ExpectArray(keys, path);
    std::vector<Event> events;
    for (std::size_t j = 0; j < keys.size(); ++j) {
        const std::string keyPath = Item(path, j);
        const Json& key = ExpectObject(keys[j], keyPath);
        Event event;
        event.time = ReadKeyTime(key, keyPath);
        event.name = ReadName(key, keyPath, "event key");
        const int definition = Find(parsed.eventIndex, event.name);
        if (definition < 0) Fail(Child(keyPath, "name"), "unknown event " + Quote(event.name));
        const EventData& data = parsed.events[static_cast<std::size_t>(definition)];
        event.intValue = ReadInt(key, "int", data.intValue, keyPath);
        event.floatValue = ReadFloat(key, "float", data.floatValue, keyPath);
        event.stringValue = ReadString(key, "string", data.stringValue, keyPath);
        events.push_back(std::move(event));
    }
    // Events are separate happenings rather than keys of one curve: any listed order is fine.
    std::stable_sort(events.begin(), events.end(),
                     [](const Event& a, const Event& b) { return a.time < b.time; });
    auto timeline = std::make_shared<Timeline>(TimelineKind::EVENT, -1);
    for (Event& event : events) timeline->AddEventKey(std::move(event));
    return timeline;
}

std::shared_ptr<const Animation> ReadAnimation(const std::string& name, const Json& json,
                                               const Parsed& parsed) {
    const std::string path = Child("animations", name);
    ExpectObject(json, path);
    std::vector<std::shared_ptr<const Timeline>> timelines;
    auto keep = [&](std::shared_ptr<const Timeline> timeline) {
        if (timeline->GetKeyCount() > 0) timelines.push_back(std::move(timeline));
    };
    if (const Json* bones = Member(json, "bones")) {
        const std::string bonesPath = Child(path, "bones");
        ExpectObject(*bones, bonesPath);
        for (const auto& [boneName, boneJson] : bones->items()) {
            const std::string bonePath = Child(bonesPath, boneName);
            const int bone = Find(parsed.boneIndex, boneName);
            if (bone < 0) Fail(bonePath, "unknown bone " + Quote(boneName));
            ExpectObject(boneJson, bonePath);
            for (const auto& [type, keys] : boneJson.items()) {
                const std::string timelinePath = Child(bonePath, type);
                TimelineKind kind;
                if (type == "rotate") {
                    kind = TimelineKind::ROTATE;
                } else if (type == "translate") {
                    kind = TimelineKind::TRANSLATE;
                } else if (type == "scale") {
                    kind = TimelineKind::SCALE;
                } else {
                    Fail(timelinePath, "unknown bone timeline " + Quote(type) +
                                           "; expected \"rotate\", \"translate\" or \"scale\"");
                }
                keep(ReadBoneTimeline(keys, kind, bone, timelinePath));
            }
        }
    }
    if (const Json* slots = Member(json, "slots")) {
        const std::string slotsPath = Child(path, "slots");
        ExpectObject(*slots, slotsPath);
        for (const auto& [slotName, slotJson] : slots->items()) {
            const std::string slotPath = Child(slotsPath, slotName);
            const int slot = Find(parsed.slotIndex, slotName);
            if (slot < 0) Fail(slotPath, "unknown slot " + Quote(slotName));
            ExpectObject(slotJson, slotPath);
            for (const auto& [type, keys] : slotJson.items()) {
                const std::string timelinePath = Child(slotPath, type);
                if (type == "attachment") {
                    keep(ReadAttachmentTimeline(keys, parsed, slot, timelinePath));
                } else if (type == "color") {
                    keep(ReadColorTimeline(keys, slot, timelinePath));
                } else {
                    Fail(timelinePath,
                         "unknown slot timeline " + Quote(type) + "; expected \"attachment\" or \"color\"");
                }
            }
        }
    }
    if (const Json* events = Member(json, "events"))
        keep(ReadEventTimeline(*events, parsed, Child(path, "events")));
    float duration = 0.0f;
    for (const auto& timeline : timelines) duration = std::max(duration, timeline->GetLastKeyTime());
    return std::make_shared<Animation>(name, std::move(timelines), duration);
}

void ReadAnimations(const Json& root, Parsed& out) {
    const Json* animations = Member(root, "animations");
    if (!animations) return;
    ExpectObject(*animations, "animations");
    for (const auto& [name, json] : animations->items()) {
        if (name.empty()) Fail(Child("animations", name), "animation names must not be empty");
        out.animations.push_back(ReadAnimation(name, json, out));
    }
}

}  // namespace

SkeletonLoadResult SkeletonLoader::LoadFromText(std::string_view json, std::string_view sourceName) {
    return Load(json, sourceName, "", sourceName);
}

SkeletonLoadResult SkeletonLoader::LoadFromFile(const std::filesystem::path& path) {
    const std::string source = path.generic_string();
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    if (file) text << file.rdbuf();
    if (!file || file.bad()) {
        std::string error = source + ": cannot read the file";
        Log::Error("Skeleton load failed: " + error);
        return {nullptr, error};
    }
    return LoadFromFileText(text.str(), path);
}

SkeletonLoadResult SkeletonLoader::LoadFromFileText(std::string_view json,
                                                    const std::filesystem::path& path) {
    return Load(json, path.generic_string(), path.parent_path().generic_string(), path.stem().string());
}

SkeletonLoadResult SkeletonLoader::Load(std::string_view json, std::string_view sourceName,
                                        std::string_view folder, std::string_view fallbackName) {
    const std::string source = sourceName.empty() ? std::string("skeleton") : std::string(sourceName);
    std::string error;
    try {
        Json root;
        try {
            root = Json::parse(json.begin(), json.end());
        } catch (const Json::parse_error& e) {
            throw LoadFailure{std::string("invalid JSON: ") + e.what()};
        }
        ExpectObject(root, "(root)");
        Parsed parsed;
        parsed.name = std::string(fallbackName);
        ReadSkeletonBlock(root, parsed);
        ReadBones(root, parsed);
        ReadSlots(root, parsed);
        ReadSkins(root, parsed);
        CheckSetupAttachments(parsed);
        ReadEvents(root, parsed);
        ReadAnimations(root, parsed);

        auto data = std::make_shared<SkeletonData>();
        data->name = std::move(parsed.name);
        data->folder = std::string(folder);
        data->defaultMix = parsed.defaultMix;
        data->bones = std::move(parsed.bones);
        data->slots = std::move(parsed.slots);
        data->skins = std::move(parsed.skins);
        data->events = std::move(parsed.events);
        data->animations = std::move(parsed.animations);
        data->Finish();
        return {std::move(data), ""};
    } catch (const LoadFailure& failure) {
        error = source + ": " + failure.message;
    } catch (const std::exception& e) {
        error = source + ": " + e.what();
    }
    Log::Error("Skeleton load failed: " + error);
    return {nullptr, error};
}

}  // namespace engine::rig
