/*
 * Holds the live pose of one skeleton and turns it into world transforms, bounds and drawable
 * quads. Local bone values are combined parent by parent in UpdateWorldTransform, and MakeQuad
 * then carries each visible region's corners through its bone. A pose may be left owed by an
 * animation state: the two objects point at each other, and methods that depend on the pose call
 * PayOwedPose first, which applies the state and refreshes the world transforms. After changing
 * local values directly, UpdateWorldTransform must run before world values are read.
 */
#include "engine/skeleton/Skeleton.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.hpp"
#include "engine/skeleton/AnimationState.hpp"

namespace engine::rig {

namespace {

// Guarantees a non-null data pointer, so the rest of the class dereferences it unchecked.
// Skeletons made without data share one empty instance.
std::shared_ptr<const SkeletonData> OrEmpty(std::shared_ptr<const SkeletonData> data) {
    if (data) return data;
    Log::ErrorOnce("Skeleton: made without skeleton data; it stays empty");
    static const auto EMPTY = std::make_shared<const SkeletonData>();
    return EMPTY;
}

std::string Quoted(std::string_view text) {
    std::string quoted;
    quoted.reserve(text.size() + 2);
    quoted += '"';
    quoted += text;
    quoted += '"';
    return quoted;
}

}  // namespace

// Keeps raw pointers: the bone data lives as long as the skeleton's shared data, and the owner
// cannot be copied or moved away.
Bone::Bone(const BoneData& boneData, Skeleton& owner) : data(&boneData), skeleton(&owner) {
    SetToSetupPose();
}

void Bone::SetToSetupPose() {
    x = data->x;
    y = data->y;
    rotation = data->rotation;
    scaleX = data->scaleX;
    scaleY = data->scaleY;
}

// (a, c) is where the bone's x axis points after all parents and flips. An unrotated root bone
// with scale 1 under a skeleton scaleX of -1 has a = -1 and c = 0, which gives 180.
float Bone::GetWorldRotationX() const {
    Settle();
    return std::atan2(c, a) * Rad2Deg;
}

// The length of the transformed x axis, so it is never negative: a root bone with scaleX -2 under
// an unscaled skeleton reports 2. The sign shows up in the rotation instead.
float Bone::GetWorldScaleX() const {
    Settle();
    return std::sqrt(a * a + c * c);
}

float Bone::GetWorldScaleY() const {
    Settle();
    return std::sqrt(b * b + d * d);
}

Vector2 Bone::LocalToWorld(Vector2 local) const {
    Settle();
    return {a * local.x + b * local.y + worldX, c * local.x + d * local.y + worldY};
}

Slot::Slot(const SlotData& slotData) : color(slotData.color), data(&slotData) {}

Skeleton::Skeleton(std::shared_ptr<const SkeletonData> data_) : data(OrEmpty(std::move(data_))) {
    bones.reserve(data->GetBones().size());
    for (const BoneData& boneData : data->GetBones()) bones.push_back(Bone(boneData, *this));
    slots.reserve(data->GetSlots().size());
    for (const SlotData& slotData : data->GetSlots()) slots.push_back(Slot(slotData));
    SetSlotsToSetupPose();
    UpdateWorldTransform();
}

Skeleton::~Skeleton() {
    if (owedBy) owedBy->owing = nullptr;
}

// Keeps the link one to one: a state that owed this skeleton before, and a skeleton this state
// owed before, are both detached so neither keeps a pointer without its counterpart.
void Skeleton::OwePose(AnimationState& state) {
    if (owedBy && owedBy != &state) owedBy->owing = nullptr;
    if (state.owing && state.owing != this) state.owing->owedBy = nullptr;
    owedBy = &state;
    state.owing = this;
}

void Skeleton::ForgetOwedPose() {
    if (owedBy) owedBy->owing = nullptr;
    owedBy = nullptr;
}

void Skeleton::PayOwedPose() const {
    if (!owedBy) return;
    // Only a skeleton that was handed to OwePose, so never a const object.
    auto* self = const_cast<Skeleton*>(this);
    AnimationState* state = owedBy;
    // Both ends are cleared before the pose is made, because UpdateWorldTransform calls
    // PayOwedPose again and would recurse without end while the debt still stood.
    self->owedBy = nullptr;
    state->owing = nullptr;
    state->Apply(*self);
    self->UpdateWorldTransform();
}

void Skeleton::SetFlipX(bool flip) {
    if (flip == GetFlipX()) return;  // the per-frame "keep facing" call makes no owed pose
    // The owed pose is computed under the old sign. The new one reaches the bones' world
    // transforms at the next UpdateWorldTransform.
    PayOwedPose();
    scaleX = flip ? -std::fabs(scaleX) : std::fabs(scaleX);
}

void Skeleton::SetFlipY(bool flip) {
    if (flip == GetFlipY()) return;
    PayOwedPose();
    scaleY = flip ? -std::fabs(scaleY) : std::fabs(scaleY);
}

Bone* Skeleton::FindBone(std::string_view boneName) {
    // Paid before the pointer is handed out, since the caller may write through it and a pose
    // applied later could overwrite that.
    PayOwedPose();
    int i = data->FindBoneIndex(boneName);
    return i < 0 ? nullptr : &bones[static_cast<std::size_t>(i)];
}

const Bone* Skeleton::FindBone(std::string_view boneName) const {
    PayOwedPose();
    int i = data->FindBoneIndex(boneName);
    return i < 0 ? nullptr : &bones[static_cast<std::size_t>(i)];
}

Slot* Skeleton::FindSlot(std::string_view slotName) {
    PayOwedPose();
    int i = data->FindSlotIndex(slotName);
    return i < 0 ? nullptr : &slots[static_cast<std::size_t>(i)];
}

const Slot* Skeleton::FindSlot(std::string_view slotName) const {
    PayOwedPose();
    int i = data->FindSlotIndex(slotName);
    return i < 0 ? nullptr : &slots[static_cast<std::size_t>(i)];
}

bool Skeleton::SetSkin(std::string_view skinName) {
    PayOwedPose();
    const Skin* newSkin = nullptr;
    if (!skinName.empty()) {
        newSkin = data->FindSkin(skinName);
        if (!newSkin) {
            Log::Error("Skeleton " + Quoted(data->GetName()) + ": skin not found: " + Quoted(skinName));
            return false;
        }
    }
    // Must be read before skin is replaced, as it decides whether empty slots are filled. Going
    // from one named skin to another leaves them empty, so an attachment hidden on purpose stays
    // hidden.
    const bool hadSkin = skin != nullptr;
    skin = newSkin;
    for (Slot& slot : slots) {
        if (slot.attachment) {
            // The lookup already sees the new skin, and goes by the shown attachment's own name,
            // whether or not it is the slot's setup attachment.
            slot.attachment = GetAttachment(slot.GetIndex(), slot.attachment->name);
        } else if (!hadSkin) {
            slot.attachment = SetupAttachment(slot.GetIndex());
        }
    }
    return true;
}

void Skeleton::SetToSetupPose() {
    PayOwedPose();
    SetBonesToSetupPose();
    SetSlotsToSetupPose();
}

void Skeleton::SetBonesToSetupPose() {
    // Settling the debt first matters even though the values are about to be replaced: left
    // standing, it would put the animated pose back over the setup pose at the next read.
    PayOwedPose();
    for (Bone& bone : bones) bone.SetToSetupPose();
}

void Skeleton::SetSlotsToSetupPose() {
    PayOwedPose();
    for (Slot& slot : slots) {
        slot.color = slot.data->color;
        slot.attachment = SetupAttachment(slot.GetIndex());
    }
}

const RegionAttachment* Skeleton::SetupAttachment(int slotIndex) const {
    const std::string& setupName = data->GetSlots()[static_cast<std::size_t>(slotIndex)].attachmentName;
    return setupName.empty() ? nullptr : GetAttachment(slotIndex, setupName);
}

const RegionAttachment* Skeleton::GetAttachment(std::string_view slotName,
                                                std::string_view attachmentName) const {
    return GetAttachment(data->FindSlotIndex(slotName), attachmentName);
}

const RegionAttachment* Skeleton::GetAttachment(int slotIndex, std::string_view attachmentName) const {
    if (skin) {
        if (const RegionAttachment* found = skin->GetAttachment(slotIndex, attachmentName)) return found;
    }
    return data->GetDefaultSkin().GetAttachment(slotIndex, attachmentName);
}

AttachmentResult Skeleton::SetAttachment(std::string_view slotName, std::string_view attachmentName) {
    PayOwedPose();
    Slot* slot = FindSlot(slotName);
    if (!slot) {
        return AttachmentResult("slot " + Quoted(slotName) + " not found in skeleton " +
                                Quoted(data->GetName()));
    }
    // Checked after the slot lookup, so clearing an unknown slot still reports an error.
    if (attachmentName.empty()) {
        slot->attachment = nullptr;
        return {};
    }
    const RegionAttachment* attachment = GetAttachment(slot->GetIndex(), attachmentName);
    if (!attachment) {
        std::string skins =
            skin ? "skin " + Quoted(skin->GetName()) + " or the default skin" : "the default skin";
        return AttachmentResult("attachment " + Quoted(attachmentName) + " not found for slot " +
                                Quoted(slotName) + " in " + skins + " of skeleton " +
                                Quoted(data->GetName()));
    }
    slot->attachment = attachment;
    return {};
}

// Relies on bones being stored parents first, so that one forward pass finds each parent's
// transform already updated. For example, with the skeleton at the origin and unscaled, a root at
// (10, 0) rotated by 90 has a = 0 and c = 1, so its child at local (5, 0) lands at (10, 5).
void Skeleton::UpdateWorldTransform() {
    PayOwedPose();
    for (Bone& bone : bones) {
        const float radians = bone.rotation * Deg2Rad;
        const float cosine = std::cos(radians);
        const float sine = std::sin(radians);
        // The local matrix is rotation times scale: scaleX stretches the first column and scaleY
        // the second.
        const float la = cosine * bone.scaleX;
        const float lb = -sine * bone.scaleY;
        const float lc = sine * bone.scaleX;
        const float ld = cosine * bone.scaleY;
        // The skeleton's own placement is the parent of every root bone.
        float pa = scaleX, pb = 0.0f, pc = 0.0f, pd = scaleY, px = x, py = y;
        const int parent = bone.GetParentIndex();
        // A parent that does not come earlier would still hold values from the previous update, so
        // such a bone is placed as a root.
        if (parent >= 0 && parent < bone.GetIndex()) {
            const Bone& p = bones[static_cast<std::size_t>(parent)];
            pa = p.a;
            pb = p.b;
            pc = p.c;
            pd = p.d;
            px = p.worldX;
            py = p.worldY;
        }
        bone.worldX = pa * bone.x + pb * bone.y + px;
        bone.worldY = pc * bone.x + pd * bone.y + py;
        bone.a = pa * la + pb * lc;
        bone.b = pa * lb + pb * ld;
        bone.c = pc * la + pd * lc;
        bone.d = pc * lb + pd * ld;
    }
}

bool Skeleton::MakeQuad(const Slot& slot, RegionQuad& quad) const {
    const RegionAttachment* region = slot.attachment;
    if (!region) return false;
    const Color tint = color * slot.color * region->color;
    // Written as a negated comparison so that a NaN alpha also counts as invisible.
    if (!(tint.a > 0.0f)) return false;
    const Bone& bone = bones[static_cast<std::size_t>(slot.GetBoneIndex())];
    // The quad only views the name held by the attachment, so it must not outlive the skeleton
    // data.
    quad.image = region->image;
    for (std::size_t i = 0; i < 4; ++i) quad.corners[i] = bone.LocalToWorld(region->offsets[i]);
    quad.uvs = RegionAttachment::UVS;
    quad.tint = tint;
    quad.slotIndex = slot.GetIndex();
    quad.attachment = region;
    return true;
}

bool Skeleton::GetBounds(Vector2& min, Vector2& max) const {
    PayOwedPose();
    bool any = false;
    Vector2 lo, hi;
    RegionQuad quad;
    for (const Slot& slot : slots) {
        if (!MakeQuad(slot, quad)) continue;
        for (const Vector2& corner : quad.corners) {
            // The first visible corner seeds both limits. Starting from a default vector could
            // wrongly stretch the box to a point no region covers.
            if (!any) {
                lo = hi = corner;
                any = true;
            }
            lo = {std::min(lo.x, corner.x), std::min(lo.y, corner.y)};
            hi = {std::max(hi.x, corner.x), std::max(hi.y, corner.y)};
        }
    }
    if (any) {
        min = lo;
        max = hi;
    }
    return any;
}

void Skeleton::GetRegionQuads(std::vector<RegionQuad>& out) const {
    PayOwedPose();
    // Clearing keeps the vector's capacity, so refilling it with no more quads than before
    // allocates nothing.
    out.clear();
    RegionQuad quad;
    for (const Slot& slot : slots) {
        if (MakeQuad(slot, quad)) out.push_back(quad);
    }
}

}  // namespace engine::rig
