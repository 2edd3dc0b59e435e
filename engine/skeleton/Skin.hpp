#pragma once
// A named set of attachments, keyed by slot and attachment name. A skeleton looks an attachment up in
// its current skin first and then in the data's default skin.

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/skeleton/RegionAttachment.hpp"

namespace engine::rig {

class Skin {
public:
    using SlotAttachments = std::map<std::string, RegionAttachment, std::less<>>;

    Skin(std::string name, int slotCount);

    const std::string& GetName() const { return name; }
    int GetSlotCount() const { return static_cast<int>(bySlot.size()); }

    // Null when this skin has no such attachment (or the slot index is out of range).
    const RegionAttachment* GetAttachment(int slotIndex, std::string_view attachmentName) const;
    // Every attachment of one slot, by name (empty for an index out of range).
    const SlotAttachments& GetAttachments(int slotIndex) const;

    // Takes the attachment under its name; false (and nothing added) for a slot out of range or a name the
    // slot already has. Addresses of added attachments never change.
    bool AddAttachment(int slotIndex, RegionAttachment attachment);

private:
    std::string name;
    std::vector<SlotAttachments> bySlot;
};

}  // namespace engine::rig
