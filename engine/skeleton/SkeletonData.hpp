#pragma once
// The shared, immutable description of a skeleton: bones (parents first), slots (in setup draw order),
// skins, event definitions and animations. Loaded once per file by SkeletonLoader and shared by every
// Skeleton and AnimationState made from it.

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Math.hpp"
#include "engine/skeleton/Animation.hpp"
#include "engine/skeleton/Skin.hpp"

namespace engine::rig {

struct BoneData {
    int index = 0;
    std::string name;
    int parent = -1;  // index of the parent bone, always lower than index; -1 for a root
    float x = 0.0f;
    float y = 0.0f;
    float rotation = 0.0f;  // degrees, counter-clockwise
    float scaleX = 1.0f;
    float scaleY = 1.0f;
    float length = 0.0f;
};

struct SlotData {
    int index = 0;
    std::string name;
    int bone = 0;
    std::string attachmentName;  // setup attachment; empty for none
    Color color;
};

struct EventData {
    std::string name;
    int intValue = 0;
    float floatValue = 0.0f;
    std::string stringValue;
};

class SkeletonData {
public:
    static constexpr const char* DEFAULT_SKIN_NAME = "default";

    SkeletonData();

    const std::string& GetName() const { return name; }
    // Folder of the file it was loaded from (empty for text); region images are relative to it.
    const std::string& GetFolder() const { return folder; }
    // Mix duration used between two animations that have no mix of their own.
    float GetDefaultMix() const { return defaultMix; }

    const std::vector<BoneData>& GetBones() const { return bones; }
    const std::vector<SlotData>& GetSlots() const { return slots; }
    // Every skin, the default skin among them (an empty one when the file has none).
    const std::vector<Skin>& GetSkins() const { return skins; }
    const Skin& GetDefaultSkin() const { return skins[static_cast<std::size_t>(defaultSkin)]; }
    const std::vector<EventData>& GetEvents() const { return events; }
    const std::vector<std::shared_ptr<const Animation>>& GetAnimations() const { return animations; }

    // Lookups by name; null (or -1) when there is none.
    const BoneData* FindBone(std::string_view boneName) const;
    int FindBoneIndex(std::string_view boneName) const;
    const SlotData* FindSlot(std::string_view slotName) const;
    int FindSlotIndex(std::string_view slotName) const;
    const Skin* FindSkin(std::string_view skinName) const;
    const EventData* FindEvent(std::string_view eventName) const;
    std::shared_ptr<const Animation> FindAnimation(std::string_view animationName) const;
    // The same without touching the reference count, for lookups in a frame.
    const std::shared_ptr<const Animation>* FindAnimationPtr(std::string_view animationName) const;

private:
    friend class SkeletonLoader;
    // Builds the name indexes and the default skin once everything is in.
    void Finish();

    std::string name;
    std::string folder;
    float defaultMix = 0.0f;
    std::vector<BoneData> bones;
    std::vector<SlotData> slots;
    std::vector<Skin> skins;
    int defaultSkin = 0;
    std::vector<EventData> events;
    std::vector<std::shared_ptr<const Animation>> animations;

    std::map<std::string, int, std::less<>> boneIndex;
    std::map<std::string, int, std::less<>> slotIndex;
    std::map<std::string, int, std::less<>> skinIndex;
    std::map<std::string, int, std::less<>> eventIndex;
    std::map<std::string, int, std::less<>> animationIndex;
};

}  // namespace engine::rig
