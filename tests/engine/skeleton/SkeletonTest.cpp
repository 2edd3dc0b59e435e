/*
 * Checks the skeleton runtime against one small rig whose bone positions, skins and attachments
 * are known numbers. Most tests build a Skeleton from LoadRig(), change its pose, skin or
 * attachments, and then read bones, slots, quads or bounds back. Bone and placement fields are
 * plain values, so the tests call UpdateWorldTransform() after writing them and before reading
 * world positions. A new skeleton can be read without that call, because it starts out posed.
 * Skins and slots come next: attachments are looked up by name in the active skin and then in the
 * default one, and the slots' results feed the region quads and the bounds.
 */
#include "engine/skeleton/Skeleton.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/Log.hpp"
#include "tests/engine/skeleton/RigFixture.hpp"

using namespace engine;
using namespace engine::rig;
using skeleton_test::LoadRig;

namespace {

// An absolute tolerance: coordinates here stay in the low hundreds, where rounding in a float is
// far below 1e-4, while a wrong offset or turn shows at once.
constexpr float TOLERANCE = 1e-4f;

// Degrees into (-180, 180] for comparing directions.
float Direction(float degrees) {
    // fmod keeps the sign of its input, so d lies between -360 and 360 and one correction either
    // way is enough. For example 270 stays 270 here and becomes -90 below.
    float d = std::fmod(degrees, 360.0f);
    // The comparison includes -180 itself, so that -180 and 180, which are the same direction,
    // both come out as 180 and compare equal.
    if (d <= -180.0f) d += 360.0f;
    if (d > 180.0f) d -= 360.0f;
    return d;
}

// The label names the bone or corner, since a failure is reported at these lines and not at the
// caller's loop. Both checks are non-fatal, so a wrong x does not hide a wrong y.
void ExpectNear(Vector2 actual, Vector2 expected, const std::string& label) {
    EXPECT_NEAR(actual.x, expected.x, TOLERANCE) << label;
    EXPECT_NEAR(actual.y, expected.y, TOLERANCE) << label;
}

}  // namespace

// Reads the world transforms straight after construction, with no UpdateWorldTransform() call, so
// it also fixes that the constructor leaves a posed skeleton. The right arm shows the chain: its
// offset (20, 10) on a torso turned 90 degrees becomes (-10, 20), which added to (0, 70) gives
// (-10, 90).
TEST(SkeletonTest, SetupPoseWorldTransformsFollowTheBoneChain) {
    Skeleton skeleton(LoadRig());
    struct Case {
        const char* bone;
        Vector2 position;
        float rotation;
    };
    // torso is turned 90 degrees, so its children's local x runs up the screen.
    const Case cases[] = {{"root", {0, 0}, 0},      {"hip", {0, 50}, 0},        {"torso", {0, 70}, 90},
                          {"leftarm", {0, 95}, 90}, {"rightarm", {-10, 90}, 0}, {"leg", {0, 50}, -90}};
    for (const Case& c : cases) {
        const Bone* bone = skeleton.FindBone(c.bone);
        // Fatal, because the next lines dereference the bone.
        ASSERT_NE(bone, nullptr) << c.bone;
        ExpectNear(bone->GetWorldPosition(), c.position, c.bone);
        EXPECT_NEAR(Direction(bone->GetWorldRotationX()), c.rotation, TOLERANCE) << c.bone;
        // The world scale has to stay 1 through the turned bones too: a turn on its own must not
        // change a bone's length.
        EXPECT_NEAR(bone->GetWorldScaleX(), 1.0f, TOLERANCE) << c.bone;
    }
    EXPECT_EQ(skeleton.FindBone("tail"), nullptr);
    EXPECT_EQ(skeleton.FindSlot("tail"), nullptr);
}

// Three skeletons are built from the same data, and changing two must leave the plain one in its
// setup pose, as it is the reference for both comparisons.
TEST(SkeletonTest, FlipMirrorsEveryBoneAndPlacementMovesAndScalesIt) {
    auto data = LoadRig();
    Skeleton plain(data);
    Skeleton flipped(data);
    flipped.SetFlipX(true);
    EXPECT_TRUE(flipped.GetFlipX());
    EXPECT_FLOAT_EQ(flipped.scaleX, -1.0f);
    // SetFlipX() changes the sign of scaleX; the test updates the world transforms before it reads
    // any bone.
    flipped.UpdateWorldTransform();
    Skeleton placed(data);
    placed.x = 100.0f;
    placed.y = -20.0f;
    placed.scaleX = 2.0f;
    placed.scaleY = 2.0f;
    placed.UpdateWorldTransform();
    // Bones are paired by index, which works because all three skeletons come from the same data.
    for (std::size_t i = 0; i < plain.GetBones().size(); ++i) {
        const Bone& p = plain.GetBones()[i];
        const Bone& f = flipped.GetBones()[i];
        const Bone& s = placed.GetBones()[i];
        const std::string& name = p.GetData().name;
        // Mirroring negates x and keeps y: the right arm goes from (-10, 90) to (10, 90).
        ExpectNear(f.GetWorldPosition(), {-p.GetWorldX(), p.GetWorldY()}, name);
        // Mirroring across the y axis turns a direction d into 180 - d. The root goes from 0 to
        // 180, the torso stays at 90, and the leg's 180 + 90 = 270 needs Direction() to become -90
        // again.
        EXPECT_NEAR(Direction(f.GetWorldRotationX()), Direction(180.0f - p.GetWorldRotationX()), TOLERANCE)
            << name;
        // The scale applies around the skeleton's origin before the offset is added: the torso at
        // (0, 70) lands at (100, -20 + 140) = (100, 120).
        ExpectNear(s.GetWorldPosition(), {100.0f + 2.0f * p.GetWorldX(), -20.0f + 2.0f * p.GetWorldY()},
                   name);
        EXPECT_NEAR(s.GetWorldScaleX(), 2.0f, TOLERANCE) << name;
    }
    // Flipping keeps the scale's size; unflipping restores it.
    placed.SetFlipX(true);
    EXPECT_FLOAT_EQ(placed.scaleX, -2.0f);
    placed.SetFlipX(false);
    EXPECT_FLOAT_EQ(placed.scaleX, 2.0f);
    // The y flip is independent of the x flip, and it too changes the sign while keeping the size
    // 2.
    placed.SetFlipY(true);
    EXPECT_TRUE(placed.GetFlipY());
    EXPECT_FLOAT_EQ(placed.scaleY, -2.0f);
}

// Writes a bone's local rotation directly, the way game code would aim a limb, and checks that the
// children follow after one update.
TEST(SkeletonTest, ABoneTurnedAfterPosingMovesItsChildren) {
    Skeleton skeleton(LoadRig());
    Bone* torso = skeleton.FindBone("torso");
    ASSERT_NE(torso, nullptr);
    torso->rotation = 0.0f;  // lie the torso along +x
    skeleton.UpdateWorldTransform();
    // With the torso at 0 degrees its children's local offsets are added unturned to (0, 70): (25,
    // 0) gives (25, 70) and (20, 10) gives (20, 80).
    ExpectNear(skeleton.FindBone("leftarm")->GetWorldPosition(), {25, 70}, "leftarm");
    ExpectNear(skeleton.FindBone("rightarm")->GetWorldPosition(), {20, 80}, "rightarm");
    // The right arm's own turn is -90. In the setup pose the torso's 90 cancelled it to 0; now it
    // shows in full.
    EXPECT_NEAR(Direction(skeleton.FindBone("rightarm")->GetWorldRotationX()), -90.0f, TOLERANCE);
    ExpectNear(torso->LocalToWorld({10, 0}), {10, 70}, "torso local point");
    // Restores the local values from the data. Only the local rotation is checked afterwards, so
    // no further UpdateWorldTransform() is needed here.
    skeleton.SetBonesToSetupPose();
    EXPECT_FLOAT_EQ(torso->rotation, 90.0f);
}

// A failed SetSkin() must leave the earlier skin in place and not clear it, so a wrong name does
// not undress a character.
TEST(SkeletonTest, UnknownSkinIsRefusedWithALogLine) {
    Skeleton skeleton(LoadRig());
    ASSERT_TRUE(skeleton.SetSkin("gold"));
    // Created after the successful call, so the line it finds must come from the refused one.
    LogCapture log;
    EXPECT_FALSE(skeleton.SetSkin("silver"));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "skin not found: \"silver\""));
    ASSERT_NE(skeleton.GetSkin(), nullptr);
    EXPECT_EQ(skeleton.GetSkin()->GetName(), "gold");
}

// Follows one skeleton through two uses, as a pool would reuse it. Each use sets the skin first
// and then calls SetToSetupPose(), so that the setup attachments are resolved through the skin
// that is now active.
TEST(SkeletonTest, SetupPoseResolvesThroughTheSkinThenTheDefaultSkin) {
    Skeleton skeleton(LoadRig());
    // The slot pointers are fetched once and used through both lives, so skin changes and setup
    // resets must not replace the Slot objects.
    Slot* body = skeleton.FindSlot("body");
    Slot* weapon = skeleton.FindSlot("weapon");
    ASSERT_NE(body, nullptr);
    ASSERT_NE(weapon, nullptr);

    // A friendly life in the gold skin with an upgrade weapon and a tinted, turned body.
    ASSERT_TRUE(skeleton.SetSkin("gold"));
    skeleton.SetToSetupPose();
    ASSERT_NE(body->GetAttachment(), nullptr);
    EXPECT_EQ(body->GetAttachment()->image, "gold-body.svg");  // the skin's own
    ASSERT_NE(weapon->GetAttachment(), nullptr);
    EXPECT_EQ(weapon->GetAttachment()->image, "sword.svg");  // gold has no sword: the default's
    // Change three separate kinds of state, an attachment, a slot colour and a bone rotation, so
    // that a reset which forgets one of them fails below.
    ASSERT_TRUE(skeleton.SetAttachment("weapon", "gold-sword").Ok());
    body->color = Color(1, 0, 0, 0.5f);
    skeleton.FindBone("torso")->rotation = 10.0f;

    // The pooled object's next life has no skin: nothing of the first life stays.
    ASSERT_TRUE(skeleton.SetSkin(""));
    skeleton.SetToSetupPose();
    EXPECT_EQ(skeleton.GetSkin(), nullptr);
    EXPECT_EQ(body->GetAttachment()->image, "body.svg");
    EXPECT_EQ(weapon->GetAttachment()->image, "sword.svg");
    EXPECT_EQ(body->color, Color::white());
    EXPECT_FLOAT_EQ(skeleton.FindBone("torso")->rotation, 90.0f);
    // The name exists in the gold skin alone, so it must stop resolving once that skin is gone.
    EXPECT_FALSE(skeleton.SetAttachment("weapon", "gold-sword").Ok());
}

// Here SetSkin() is not followed by a reset to the setup pose: the switch itself has to look up
// each shown attachment's name in the new skin.
TEST(SkeletonTest, SwitchingSkinsSwapsTheShownAttachmentsByName) {
    Skeleton skeleton(LoadRig());
    Slot* body = skeleton.FindSlot("body");
    Slot* weapon = skeleton.FindSlot("weapon");
    // An attachment that differs from the setup pose's sword. If switching skins fell back to the
    // setup pose, the weapon would show sword.svg below and not the axe.
    ASSERT_TRUE(skeleton.SetAttachment("weapon", "axe").Ok());
    ASSERT_TRUE(skeleton.SetSkin("gold"));
    EXPECT_EQ(body->GetAttachment()->image, "gold-body.svg");
    EXPECT_EQ(weapon->GetAttachment()->image, "axe.svg");  // gold has no axe: the default's stays
    ASSERT_TRUE(skeleton.SetSkin("default"));
    EXPECT_EQ(body->GetAttachment()->image, "body.svg");

    // Showing nothing stays so when going from one skin to another.
    ASSERT_TRUE(skeleton.SetAttachment("weapon", "").Ok());
    ASSERT_TRUE(skeleton.SetSkin("gold"));
    EXPECT_EQ(weapon->GetAttachment(), nullptr);
}

// SetAttachment() reports failure through its result and leaves the slot as it was. Each row gives
// the skin, the call, a fragment of the expected text and the image shown afterwards.
TEST(SkeletonTest, SetAttachmentFailsWithAReadableText) {
    struct Case {
        const char* skin;
        const char* slot;
        const char* attachment;
        bool ok;
        const char* error;  // fragment of the text; empty when ok
        const char* shown;  // image in the weapon slot afterwards; empty for none
    };
    const Case cases[] = {
        {"", "weapon", "axe", true, "", "axe.svg"},
        {"gold", "weapon", "gold-sword", true, "", "gold-sword.svg"},
        {"gold", "weapon", "axe", true, "", "axe.svg"},  // through the default skin
        {"", "weapon", "", true, "", ""},                // empty clears
        {"", "helm", "axe", false, "slot \"helm\" not found in skeleton \"rig\"", "sword.svg"},
        {"", "weapon", "bow", false, "attachment \"bow\" not found for slot \"weapon\" in the default skin",
         "sword.svg"},
        {"gold", "weapon", "bow", false, "in skin \"gold\" or the default skin", "sword.svg"},
        {"", "weapon", "gold-sword", false, "attachment \"gold-sword\" not found", "sword.svg"},
    };
    for (const Case& c : cases) {
        // A new skeleton per row keeps rows independent; a failed row therefore still shows the
        // setup pose's sword.
        Skeleton skeleton(LoadRig());
        ASSERT_TRUE(skeleton.SetSkin(c.skin));
        LogCapture log;
        AttachmentResult result = skeleton.SetAttachment(c.slot, c.attachment);
        const std::string label = std::string(c.slot) + "/" + c.attachment + " in '" + c.skin + "'";
        EXPECT_EQ(result.Ok(), c.ok) << label;
        // The conversion to bool must agree with Ok(), as callers may use either one.
        EXPECT_EQ(static_cast<bool>(result), c.ok) << label;
        if (c.ok) {
            EXPECT_TRUE(result.Error().empty()) << label;
        } else {
            EXPECT_NE(result.Error().find(c.error), std::string::npos) << label << ": " << result.Error();
        }
        // Unlike SetSkin(), which logs an unknown name itself, this call must stay silent even
        // when it fails.
        EXPECT_TRUE(log.Lines().empty()) << label << ": the caller decides what to log";
        const RegionAttachment* shown = skeleton.FindSlot("weapon")->GetAttachment();
        // A slot may show nothing, so a null attachment is compared as an empty image name.
        EXPECT_EQ(shown ? shown->image : std::string(), std::string(c.shown)) << label;
    }
}

// Covers the pattern of saving what a slot shows, swapping it for a while and putting it back. The
// saved pointer has to stay usable while another attachment is shown.
TEST(SkeletonTest, ASlotsAttachmentCanBeReadAndRestored) {
    Skeleton skeleton(LoadRig());
    ASSERT_TRUE(skeleton.SetSkin("gold"));
    ASSERT_TRUE(skeleton.SetAttachment("weapon", "gold-sword").Ok());
    Slot* weapon = skeleton.FindSlot("weapon");
    const RegionAttachment* saved = weapon->GetAttachment();
    ASSERT_TRUE(skeleton.SetAttachment("weapon", "axe").Ok());
    EXPECT_NE(weapon->GetAttachment(), saved);
    // The slot takes the pointer directly, with no lookup by name and no skin involved.
    weapon->SetAttachment(saved);
    EXPECT_EQ(weapon->GetAttachment(), saved);
    // Compares addresses: looking the name up again must yield the very object that was saved, not
    // an equal copy.
    EXPECT_EQ(skeleton.GetAttachment("weapon", "gold-sword"), saved);
    EXPECT_EQ(skeleton.GetAttachment("weapon", "bow"), nullptr);
    EXPECT_EQ(skeleton.GetAttachment("helm", "axe"), nullptr);
}

TEST(SkeletonTest, RegionQuadsAreInDrawOrderWithCornersUvsAndTint) {
    Skeleton skeleton(LoadRig());
    std::vector<RegionQuad> quads;
    skeleton.GetRegionQuads(quads);
    ASSERT_EQ(quads.size(), 2u);
    EXPECT_EQ(quads[0].image, "body.svg");
    EXPECT_EQ(quads[1].image, "sword.svg");
    EXPECT_EQ(quads[1].slotIndex, 1);

    // The body turns -90 on a torso turned 90: upright, 40 wide and 60 high, centred 15 up the torso.
    const Vector2 body[4] = {{-20, 55}, {20, 55}, {20, 115}, {-20, 115}};
    // The sword lies along the right arm (world direction 0) from (-10, 90), centred 10 along it.
    const Vector2 sword[4] = {{-10, 88}, {10, 88}, {10, 92}, {-10, 92}};
    for (std::size_t i = 0; i < 4; ++i) {
        ExpectNear(quads[0].corners[i], body[i], "body corner " + std::to_string(i));
        ExpectNear(quads[1].corners[i], sword[i], "sword corner " + std::to_string(i));
    }
    // The uvs follow the corners' order, and v runs downwards: the bottom edge has v = 1 while
    // world y grows upwards.
    EXPECT_EQ(quads[0].uvs[0], Vector2(0, 1));  // bottom-left of the image
    EXPECT_EQ(quads[0].uvs[2], Vector2(1, 0));  // top-right

    Vector2 min, max;
    // The bounds enclose both regions. The sword lies wholly inside the body's rectangle, so the
    // result equals the body's corners.
    ASSERT_TRUE(skeleton.GetBounds(min, max));
    ExpectNear(min, {-20, 55}, "bounds min");
    ExpectNear(max, {20, 115}, "bounds max");

    // Tint: skeleton colour x slot colour x region colour (the axe is orange).
    skeleton.color = Color(0.5f, 1, 1, 1);
    skeleton.FindSlot("weapon")->color = Color(1, 1, 0.5f, 0.5f);
    // Set after the slot's colour on purpose: changing the attachment must not reset that colour.
    ASSERT_TRUE(skeleton.SetAttachment("weapon", "axe").Ok());
    // The same vector is passed again. It must be refilled, not appended to, or the size would be
    // 4.
    skeleton.GetRegionQuads(quads);
    ASSERT_EQ(quads.size(), 2u);
    EXPECT_NEAR(quads[1].tint.r, 0.5f, 1e-6f);
    // Green comes from the axe alone, 1 x 1 x 128/255, while red is halved by the skeleton and
    // alpha by the slot. Blue is 0 in the axe's orange, so the slot's 0.5 cannot change it.
    EXPECT_NEAR(quads[1].tint.g, 128.0f / 255.0f, 1e-6f);
    EXPECT_NEAR(quads[1].tint.b, 0.0f, 1e-6f);
    EXPECT_NEAR(quads[1].tint.a, 0.5f, 1e-6f);
}

// Drawing and bounds must agree on what is visible, so both are checked after each of the two ways
// to hide a region: no attachment, and an alpha of 0.
TEST(SkeletonTest, HiddenRegionsAreNeitherDrawnNorBounded) {
    Skeleton skeleton(LoadRig());
    std::vector<RegionQuad> quads;
    ASSERT_TRUE(skeleton.SetAttachment("body", "").Ok());
    skeleton.GetRegionQuads(quads);
    ASSERT_EQ(quads.size(), 1u);
    EXPECT_EQ(quads[0].image, "sword.svg");
    Vector2 min, max;
    ASSERT_TRUE(skeleton.GetBounds(min, max));
    ExpectNear(min, {-10, 88}, "sword only");

    skeleton.FindSlot("weapon")->color.a = 0.0f;  // faded out
    skeleton.GetRegionQuads(quads);
    EXPECT_TRUE(quads.empty());
    // Marker values: when nothing is visible GetBounds() must return false and leave the caller's
    // min untouched.
    min = {7, 7};
    EXPECT_FALSE(skeleton.GetBounds(min, max));
    EXPECT_EQ(min, Vector2(7, 7));
}

// A null data pointer must give a skeleton with no bones on which calls fail or do nothing, so
// callers need no check of their own before each call.
TEST(SkeletonTest, WithoutDataASkeletonIsEmptyAndSafe) {
    LogCapture log;
    Skeleton skeleton(nullptr);
    EXPECT_TRUE(skeleton.GetBones().empty());
    EXPECT_FALSE(skeleton.SetAttachment("weapon", "axe").Ok());
    skeleton.SetToSetupPose();
    skeleton.UpdateWorldTransform();
    Vector2 min, max;
    EXPECT_FALSE(skeleton.GetBounds(min, max));
}
