/*
 * Keeps one name-keyed map of attachments per slot, sized at construction, and puts the same range
 * check before each access by slot index.
 */
#include "engine/skeleton/Skin.hpp"

namespace engine::rig {

namespace {
// Shared empty map, so GetAttachments can return a reference that stays valid even for a bad slot
// index.
const Skin::SlotAttachments NO_ATTACHMENTS;
}

Skin::Skin(std::string name_, int slotCount)
    : name(std::move(name_)), bySlot(static_cast<std::size_t>(slotCount > 0 ? slotCount : 0)) {}

const RegionAttachment* Skin::GetAttachment(int slotIndex, std::string_view attachmentName) const {
    if (slotIndex < 0 || slotIndex >= GetSlotCount()) return nullptr;
    const SlotAttachments& attachments = bySlot[static_cast<std::size_t>(slotIndex)];
    auto it = attachments.find(attachmentName);
    return it == attachments.end() ? nullptr : &it->second;
}

const Skin::SlotAttachments& Skin::GetAttachments(int slotIndex) const {
    if (slotIndex < 0 || slotIndex >= GetSlotCount()) return NO_ATTACHMENTS;
    return bySlot[static_cast<std::size_t>(slotIndex)];
}

bool Skin::AddAttachment(int slotIndex, RegionAttachment attachment) {
    if (slotIndex < 0 || slotIndex >= GetSlotCount()) return false;
    SlotAttachments& attachments = bySlot[static_cast<std::size_t>(slotIndex)];
    // Copied first, so the key does not depend on the attachment that the same call moves from.
    std::string key = attachment.name;
    return attachments.emplace(std::move(key), std::move(attachment)).second;
}

}  // namespace engine::rig
