#pragma once
// One posable instance of a SkeletonData: bones with a local pose and world transforms, slots with an
// attachment and a colour, the current skin, and the skeleton's own position, scale and flip.
// "World" here means skeleton space: the skeleton's x, y, scale and flip are applied, the game object's
// transform is not.

#include <array>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Math.hpp"
#include "engine/skeleton/SkeletonData.hpp"

namespace engine::rig {

class AnimationState;
class Skeleton;

class Bone {
public:
    // Local pose relative to the parent bone; animations and game code write it, UpdateWorldTransform
    // reads it.
    float x = 0.0f;
    float y = 0.0f;
    float rotation = 0.0f;  // degrees, counter-clockwise
    float scaleX = 1.0f;
    float scaleY = 1.0f;

    const BoneData& GetData() const { return *data; }
    int GetIndex() const { return data->index; }
    int GetParentIndex() const { return data->parent; }
    void SetToSetupPose();

    // Valid after Skeleton::UpdateWorldTransform (a pose still owed is made first).
    float GetWorldX() const {
        Settle();
        return worldX;
    }
    float GetWorldY() const {
        Settle();
        return worldY;
    }
    Vector2 GetWorldPosition() const {
        Settle();
        return {worldX, worldY};
    }
    // Direction of the bone's x axis in skeleton space, degrees in (-180, 180].
    float GetWorldRotationX() const;
    float GetWorldScaleX() const;
    float GetWorldScaleY() const;
    Vector2 LocalToWorld(Vector2 local) const;

private:
    friend class Skeleton;
    Bone(const BoneData& boneData, Skeleton& owner);
    void Settle() const;

    const BoneData* data;
    Skeleton* skeleton;
    // World transform: [a b; c d] plus (worldX, worldY).
    float a = 1.0f;
    float b = 0.0f;
    float c = 0.0f;
    float d = 1.0f;
    float worldX = 0.0f;
    float worldY = 0.0f;
};

class Slot {
public:
    Color color;

    const SlotData& GetData() const { return *data; }
    int GetIndex() const { return data->index; }
    int GetBoneIndex() const { return data->bone; }

    // The attachment shown, null for none. Reading it and setting it back later restores the slot exactly.
    const RegionAttachment* GetAttachment() const { return attachment; }
    // Any attachment of any skin of the data (or null to clear).
    void SetAttachment(const RegionAttachment* shown) { attachment = shown; }

private:
    friend class Skeleton;
    explicit Slot(const SlotData& slotData);

    const SlotData* data;
    const RegionAttachment* attachment = nullptr;
};

// Outcome of Skeleton::SetAttachment: empty error on success, otherwise a text fit for the log.
class AttachmentResult {
public:
    AttachmentResult() = default;
    explicit AttachmentResult(std::string errorText) : error(std::move(errorText)) {}

    bool Ok() const { return error.empty(); }
    explicit operator bool() const { return Ok(); }
    const std::string& Error() const { return error; }

private:
    std::string error;
};

// One region to draw, in skeleton space.
struct RegionQuad {
    std::string_view image;            // relative to the skeleton data's folder
    std::array<Vector2, 4> corners{};  // the image's bottom-left, bottom-right, top-right, top-left
    std::array<Vector2, 4> uvs{};      // texture coordinates of those corners, v running down the image
    Color tint;                        // skeleton colour x slot colour x region colour
    int slotIndex = 0;
    const RegionAttachment* attachment = nullptr;
};

class Skeleton {
public:
    // Starts in the setup pose with the default skin's attachments, world transforms computed.
    explicit Skeleton(std::shared_ptr<const SkeletonData> data);
    ~Skeleton();
    // Bones point back at their skeleton.
    Skeleton(const Skeleton&) = delete;
    Skeleton& operator=(const Skeleton&) = delete;

    const SkeletonData& GetData() const { return *data; }
    const std::shared_ptr<const SkeletonData>& GetDataPtr() const { return data; }

    // Placement of the whole skeleton: position, scale, and flip as the sign of each scale.
    float x = 0.0f;
    float y = 0.0f;
    float scaleX = 1.0f;
    float scaleY = 1.0f;
    // Tint of every region.
    Color color;

    bool GetFlipX() const { return scaleX < 0.0f; }
    bool GetFlipY() const { return scaleY < 0.0f; }
    // Keep the scale's size, set its sign.
    void SetFlipX(bool flip);
    void SetFlipY(bool flip);

    std::span<Bone> GetBones() {
        PayOwedPose();
        return bones;
    }
    std::span<const Bone> GetBones() const {
        PayOwedPose();
        return bones;
    }
    std::span<Slot> GetSlots() {
        PayOwedPose();
        return slots;
    }
    std::span<const Slot> GetSlots() const {
        PayOwedPose();
        return slots;
    }
    Bone* FindBone(std::string_view boneName);
    const Bone* FindBone(std::string_view boneName) const;
    Slot* FindSlot(std::string_view slotName);
    const Slot* FindSlot(std::string_view slotName) const;

    // Switches skin. Every slot showing an attachment shows the new skin's one of the same name (the
    // default skin's when the new skin has none, nothing when neither has it); when there was no skin
    // before, empty slots also get their setup attachment. An empty name leaves only the default skin.
    // False, with a log line, for an unknown skin (nothing changes).
    bool SetSkin(std::string_view skinName);
    // Null while only the default skin is in use.
    const Skin* GetSkin() const { return skin; }

    // Bones take their setup transform, slots their setup colour and setup attachment, looked up in the
    // current skin and then the default skin. A pooled skeleton keeps nothing of its previous life.
    void SetToSetupPose();
    void SetBonesToSetupPose();
    void SetSlotsToSetupPose();

    // The attachment of that name for a slot, from the current skin and then the default skin; null when
    // neither has it.
    const RegionAttachment* GetAttachment(std::string_view slotName, std::string_view attachmentName) const;
    const RegionAttachment* GetAttachment(int slotIndex, std::string_view attachmentName) const;
    // Shows an attachment in a slot; an empty name clears the slot. Fails, changing nothing, when the slot
    // or the attachment does not exist. Logs nothing: the caller decides what to say.
    AttachmentResult SetAttachment(std::string_view slotName, std::string_view attachmentName);

    // Computes every bone's world transform from the local poses. Call after posing and before reading
    // world positions, bounds or quads.
    void UpdateWorldTransform();

    // A pose left for later: the state's next Apply (and a world transform update) is made the first
    // time anything reads or writes the bones, reads world transforms, bounds or quads, or changes the
    // state's tracks. Whoever skips posing a skeleton nobody draws owes it this way, so what game code
    // reads matches a drawn skeleton. Replaces a pose owed before; the state must outlive the debt or
    // forget it (its destructor does).
    void OwePose(AnimationState& state);
    bool IsPoseOwed() const { return owedBy != nullptr; }
    // Drops the owed pose unmade: the state's next frame supersedes a pose nobody read.
    void ForgetOwedPose();
    // Makes the owed pose now, if any.
    void PayOwedPose() const;

    // Box around every visible region; false (min and max untouched) when none is visible.
    bool GetBounds(Vector2& min, Vector2& max) const;
    // The visible regions in draw order (slot order), replacing out's contents. A region is visible when
    // its slot shows it and its tint's alpha is above 0. Keep `out` between frames to reuse its storage.
    void GetRegionQuads(std::vector<RegionQuad>& out) const;

private:
    const RegionAttachment* SetupAttachment(int slotIndex) const;
    bool MakeQuad(const Slot& slot, RegionQuad& quad) const;

    std::shared_ptr<const SkeletonData> data;
    std::vector<Bone> bones;
    std::vector<Slot> slots;
    const Skin* skin = nullptr;
    friend class AnimationState;
    AnimationState* owedBy = nullptr;
};

inline void Bone::Settle() const { skeleton->PayOwedPose(); }

}  // namespace engine::rig
