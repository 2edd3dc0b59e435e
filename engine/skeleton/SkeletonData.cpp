#include "engine/skeleton/SkeletonData.hpp"

namespace engine::rig {

namespace {

int Lookup(const std::map<std::string, int, std::less<>>& index, std::string_view key) {
    auto it = index.find(key);
    return it == index.end() ? -1 : it->second;
}

template <typename T>
void BuildIndex(std::map<std::string, int, std::less<>>& index, const std::vector<T>& items) {
    index.clear();
    for (std::size_t i = 0; i < items.size(); ++i) index.emplace(items[i].name, static_cast<int>(i));
}

}  // namespace

SkeletonData::SkeletonData() { Finish(); }

void SkeletonData::Finish() {
    BuildIndex(boneIndex, bones);
    BuildIndex(slotIndex, slots);
    BuildIndex(eventIndex, events);
    skinIndex.clear();
    for (std::size_t i = 0; i < skins.size(); ++i) skinIndex.emplace(skins[i].GetName(), static_cast<int>(i));
    if (skinIndex.find(DEFAULT_SKIN_NAME) == skinIndex.end()) {
        skins.emplace_back(DEFAULT_SKIN_NAME, static_cast<int>(slots.size()));
        skinIndex.emplace(DEFAULT_SKIN_NAME, static_cast<int>(skins.size() - 1));
    }
    defaultSkin = skinIndex.find(DEFAULT_SKIN_NAME)->second;
    animationIndex.clear();
    for (std::size_t i = 0; i < animations.size(); ++i) {
        animationIndex.emplace(animations[i]->GetName(), static_cast<int>(i));
    }
}

const BoneData* SkeletonData::FindBone(std::string_view boneName) const {
    int i = Lookup(boneIndex, boneName);
    return i < 0 ? nullptr : &bones[static_cast<std::size_t>(i)];
}

int SkeletonData::FindBoneIndex(std::string_view boneName) const { return Lookup(boneIndex, boneName); }

const SlotData* SkeletonData::FindSlot(std::string_view slotName) const {
    int i = Lookup(slotIndex, slotName);
    return i < 0 ? nullptr : &slots[static_cast<std::size_t>(i)];
}

int SkeletonData::FindSlotIndex(std::string_view slotName) const { return Lookup(slotIndex, slotName); }

const Skin* SkeletonData::FindSkin(std::string_view skinName) const {
    int i = Lookup(skinIndex, skinName);
    return i < 0 ? nullptr : &skins[static_cast<std::size_t>(i)];
}

const EventData* SkeletonData::FindEvent(std::string_view eventName) const {
    int i = Lookup(eventIndex, eventName);
    return i < 0 ? nullptr : &events[static_cast<std::size_t>(i)];
}

std::shared_ptr<const Animation> SkeletonData::FindAnimation(std::string_view animationName) const {
    const auto* found = FindAnimationPtr(animationName);
    return found ? *found : nullptr;
}

const std::shared_ptr<const Animation>* SkeletonData::FindAnimationPtr(std::string_view animationName) const {
    int i = Lookup(animationIndex, animationName);
    return i < 0 ? nullptr : &animations[static_cast<std::size_t>(i)];
}

}  // namespace engine::rig
