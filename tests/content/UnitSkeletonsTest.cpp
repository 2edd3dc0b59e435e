// The six unit skeletons load, carry every name the unit code reads, land their blows inside
// their attacks and stand at battle size.

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "engine/skeleton/Skeleton.hpp"
#include "engine/skeleton/SkeletonLoader.hpp"
#include "tests/support/TestSupport.hpp"

using namespace engine;
using namespace engine::rig;

namespace {

// One row of the table below and the parameter of each UnitSkeletonsTest case. The name doubles as
// the skeleton's file name and as the suffix of the test's name, so it must match the file
// exactly.
struct UnitKind {
    const char* name;
    // Both ends are allowed. At 0.01 per skeleton unit, 1.3 to 2.0 means a skeleton 130 to 200
    // units tall.
    float minHeight, maxHeight;  // world units at the default scale of 0.01
    // Only widens how far the feet may reach below the ground in StandsAtBattleSize; the height
    // limits above are already final and are not multiplied by it.
    float rootScale;
    // The order matters for the second entry: the run test takes animations[1] as the run cycle.
    // The others are only looked up by name.
    std::vector<std::string> animations;
    std::vector<std::string> attacks;  // each lands exactly one "Hit"
    std::vector<std::string> bones;
    // slot, then attachments the skins and upgrades put there
    std::vector<std::pair<std::string, std::vector<std::string>>> attachments;
};

// The table is built on the first call and the same object is returned from then on. A new row
// here is enough to put another kind through every parameterized test below.
const std::vector<UnitKind>& Kinds() {
    static const std::vector<UnitKind> kinds = {
        {"Miner",
         1.3f,
         2.0f,
         1.0f,
         {"Stand", "Run", "Run-Blocking", "Stand-Blocking", "Block1", "Block-Neutral", "Miner-Mine1",
          "Miner-Mine2", "Fall1", "Idle1"},
         {"Attack1", "Block-Attack"},
         {"weapon"},
         {{"weapon", {"Pickaxe0", "Pickaxe1", "Pickaxe2", "Pickaxe3"}},
          {"bag", {"Bag0", "Bag1", "Bag2", "Bag3"}},
          {"helm", {"MinerCap"}}}},
        {"Zazuvevero",
         1.3f,
         2.0f,
         1.0f,
         {"Stand", "Run", "Run-Blocking", "Stand-Blocking", "Block1", "Block2", "Block3", "Block-Neutral",
          "Fall2"},
         {"Attack1", "Attack2", "AttackSecondLine", "Block-Attack", "Zazuvevero-JumpAttack"},
         {"weapon"},
         {{"weapon", {"Sword0", "Sword1", "Sword2", "Sword3", "Sword4"}},
          {"helm", {"Helmet0", "Helmet1", "Helmet2", "Helmet3"}}}},
        {"Archer",
         1.3f,
         2.0f,
         1.0f,
         {"Stand", "Revodare-Run", "Revodare-Walk", "Revodare-Walk2", "Revodare-Hold", "Idle2"},
         {"Revodare-Draw"},
         {"bone3", "minerarm4", "weapon"},
         {{"Quiver1", {"Quiver0", "Quiver1", "Quiver2", "Quiver3"}},
          {"helm", {"ArcherHelm0", "ArcherHelm1", "ArcherHelm2", "ArcherHelm3"}},
          {"Arrow1", {"Arrow"}},
          {"weapon", {"Bow", "BowDrawn"}}}},
        {"Revorazo",
         1.3f,
         2.0f,
         1.0f,
         {"Stand", "Revorazo-Run", "Run-Blocking", "Block1", "Block-Neutral", "Revorazo-Lifted"},
         {"Attack1", "Attack2", "AttackSecondLine", "Revorazo-Block-Attack2", "Revorazo-SpearThrow"},
         {"minerarm4", "weapon", "shield"},
         {{"weapon", {"Spear0", "Spear1", "Spear2", "Spear3", "Sword"}},
          {"helm", {"Helmet0", "Helmet1", "Helmet2", "Helmet3"}},
          {"Arrow1", {"Shield0", "Shield1", "Shield2", "Shield3"}}}},
        {"Vudarero",
         1.3f,
         2.0f,
         1.0f,
         {"Stand", "Run", "Block1", "Block-Neutral"},
         {"Attack1", "Vudarero-Stun", "Vudarero-Summon"},
         {"weapon"},
         {{"weapon", {"Staff0", "Staff1", "Staff2", "Staff3"}}, {"helm", {"Hat0", "Hat1", "Hat2", "Hat3"}}}},
        {"Giant",
         2.4f,
         3.4f,
         1.9f,
         {"Stand", "Run", "Block1", "Block-Neutral"},
         {"Giant-Attack", "Giant-Attack2", "Giant-Stomp"},
         {"weapon"},
         {{"weapon", {"Club"}}}},
    };
    return kinds;
}

// Names every unit's code reads whatever its kind.
const std::vector<std::string> kCommonAnimations = {"Death1",
                                                    "Death2",
                                                    "Death3",
                                                    "Death-Headshot",
                                                    "Death-Headshot-Forward",
                                                    "Death-Headshot-Spear",
                                                    "Death-Headshot-Revorazo-Spear",
                                                    "Death-Headshot-Forward-Spear",
                                                    "Cheering",
                                                    "Control-Unit1"};

// A failed load is reported with EXPECT, because gtest's ASSERT macros cannot be used in a
// function that returns a value. The caller still gets the data pointer, so each test asserts it
// before using it.
std::shared_ptr<const SkeletonData> Load(const std::string& name) {
    auto result =
        SkeletonLoader::LoadFromFile(testsupport::ContentDir() + "/Skeletons/" + name + ".skeleton.json");
    EXPECT_TRUE(result) << result.error;
    return result.data;
}

// Gathers copies of the events in timeline order, then in the order within each timeline. Nothing
// sorts them by time across timelines, so callers count them or read an event after asserting that
// it is the only one.
std::vector<Event> EventsOf(const Animation& animation, const std::string& name) {
    std::vector<Event> found;
    for (const Timeline* t : animation.GetEventTimelines())
        for (const Event& e : t->GetEvents())
            if (e.name == name) found.push_back(e);
    return found;
}

// gtest finds this by argument-dependent lookup, so it has to stay in the namespace of UnitKind.
// Without it a failing case would print the parameter as raw bytes.
void PrintTo(const UnitKind& kind, std::ostream* os) { *os << kind.name; }

class UnitSkeletonsTest : public ::testing::TestWithParam<UnitKind> {};

TEST_P(UnitSkeletonsTest, HasTheNamesTheUnitCodeReads) {
    const UnitKind& kind = GetParam();
    auto data = Load(kind.name);
    ASSERT_TRUE(data);
    EXPECT_TRUE(data->FindSkin("Friendly")) << kind.name;
    EXPECT_TRUE(data->FindSkin("Enemy")) << kind.name;
    for (const char* event : {"Hit", "Mine", "Sound"}) EXPECT_TRUE(data->FindEvent(event)) << event;
    // Works on a copy, since the shared list is const and must stay the same for the next kind.
    // Attacks are added too, so a missing attack is reported here by name as well as in the blow
    // test.
    std::vector<std::string> animations = kCommonAnimations;
    animations.insert(animations.end(), kind.animations.begin(), kind.animations.end());
    animations.insert(animations.end(), kind.attacks.begin(), kind.attacks.end());
    for (const auto& a : animations) EXPECT_TRUE(data->FindAnimation(a)) << kind.name << " lacks " << a;
    for (const auto& b : kind.bones) EXPECT_TRUE(data->FindBone(b)) << kind.name << " lacks bone " << b;

    // The selection star lives in slot "root", empty until the unit is selected.
    const SlotData* root = data->FindSlot("root");
    // Fatal, because the next line dereferences the slot.
    ASSERT_TRUE(root);
    EXPECT_TRUE(root->attachmentName.empty());
    // No skin is chosen on this skeleton, so both stars must be reachable without a team skin.
    Skeleton skeleton(data);
    EXPECT_TRUE(skeleton.SetAttachment("root", "Starwdropshadow"));
    EXPECT_TRUE(skeleton.SetAttachment("root", "StarEnemy"));
}

TEST_P(UnitSkeletonsTest, EveryUpgradeAttachmentFitsItsSlotInBothTeamSkins) {
    const UnitKind& kind = GetParam();
    auto data = Load(kind.name);
    ASSERT_TRUE(data);
    for (const char* skin : {"Friendly", "Enemy"}) {
        // A new skeleton for each skin keeps attachments set under "Friendly" from carrying over
        // into the "Enemy" round.
        Skeleton skeleton(data);
        ASSERT_TRUE(skeleton.SetSkin(skin));
        for (const auto& [slot, names] : kind.attachments)
            for (const auto& name : names) {
                // Names for one slot replace each other in turn, so each is tried on its own. The
                // swordsman has 5 swords and 4 helmets, which makes 9 attachments per skin and 18
                // checks in all. A failure does not stop the loop, so one run lists all that are
                // missing.
                auto result = skeleton.SetAttachment(slot, name);
                EXPECT_TRUE(result) << kind.name << " " << skin << " " << slot << "/" << name << ": "
                                    << result.Error();
            }
    }
}

TEST_P(UnitSkeletonsTest, EachAttackLandsOneBlowWhileTheUnitStillCountsAsAttacking) {
    const UnitKind& kind = GetParam();
    auto data = Load(kind.name);
    ASSERT_TRUE(data);
    for (const auto& name : kind.attacks) {
        auto animation = data->FindAnimation(name);
        ASSERT_TRUE(animation) << name;
        auto hits = EventsOf(*animation, "Hit");
        // Fatal, since hits[0] is read next. A second "Hit" fails as well: one swing must strike
        // once.
        ASSERT_EQ(hits.size(), 1u) << kind.name << " " << name;
        // The strictest attack test counts a swing as under way below 80 % of its length.
        EXPECT_GT(hits[0].time, 0.0f) << name;
        // Both limits are strict. In an attack 1.0 s long the blow must fall after 0 and before
        // 0.8 s; a hit at exactly 0.8 s would come when the swing no longer counts as an attack,
        // as with the swordsman's JUMP_ATTACK_END.
        EXPECT_LT(hits[0].time, 0.8f * animation->GetDuration()) << kind.name << " " << name;
    }
}

TEST_P(UnitSkeletonsTest, RunSoundsItsStepsAndMovesBonesTheArmsOnlyRunKeeps) {
    const UnitKind& kind = GetParam();
    auto data = Load(kind.name);
    ASSERT_TRUE(data);
    const std::string run = kind.animations[1];  // the kind's run cycle follows its stand
    auto animation = data->FindAnimation(run);
    ASSERT_TRUE(animation) << run;
    auto sounds = EventsOf(*animation, "Sound");
    // Exactly two steps per cycle, one sound more or less fails. The count is fatal, so the names
    // are compared only once it is right.
    ASSERT_EQ(sounds.size(), 2u) << run;
    for (const auto& e : sounds) EXPECT_EQ(e.stringValue, "Step");
    int armTimelines = 0;
    for (const Timeline* t : animation->GetPoseTimelines()) {
        // A negative index marks a timeline that belongs to no bone. It has to be skipped before
        // the cast below, which would turn it into a huge unsigned index.
        if (t->GetBoneIndex() < 0) continue;
        const std::string& bone = data->GetBones()[static_cast<std::size_t>(t->GetBoneIndex())].name;
        // Matches by part of the name, so "minerarm4" counts. It counts timelines, not bones: two
        // timelines on one arm bone add 2.
        if (bone.find("arm") != std::string::npos) ++armTimelines;
    }
    EXPECT_GE(armTimelines, 4) << run << " must swing both arms";
}

TEST_P(UnitSkeletonsTest, StandsAtBattleSize) {
    const UnitKind& kind = GetParam();
    auto data = Load(kind.name);
    ASSERT_TRUE(data);
    Skeleton skeleton(data);
    ASSERT_TRUE(skeleton.SetSkin("Enemy"));
    // The world transforms are worked out after the skin is set and before the bounds are read. No
    // animation is applied, so the measured height is that of the setup pose.
    skeleton.UpdateWorldTransform();
    Vector2 lo, hi;
    ASSERT_TRUE(skeleton.GetBounds(lo, hi));
    // Converts skeleton units to world units: bounds from -5 to 155 give 160 * 0.01 = 1.6, inside
    // the 1.3 to 2.0 of a common unit.
    const float height = (hi.y - lo.y) * 0.01f;
    EXPECT_GE(height, kind.minHeight) << kind.name;
    EXPECT_LE(height, kind.maxHeight) << kind.name;
    // Feet on the ground: the boots' image boxes (outline and padding included) reach a little
    // below y 0, never above it (floating) nor far below (sunk).
    EXPECT_LE(lo.y, 0.0f) << kind.name;
    // This limit is in skeleton units, not world units: -7 for a root scale of 1.0 and -13.3 for
    // the Giant's 1.9.
    EXPECT_GE(lo.y, -7.0f * kind.rootScale) << kind.name;
}

// Stands outside the parameterized suite because only the Miner has these swings. They carry
// "Mine" where attacks carry "Hit", and the two must not mix.
TEST(UnitSkeletonsMining, TheMinersSwingsStrikeGoldOnce) {
    auto data = Load("Miner");
    ASSERT_TRUE(data);
    for (const char* name : {"Miner-Mine1", "Miner-Mine2"}) {
        auto animation = data->FindAnimation(name);
        ASSERT_TRUE(animation);
        auto mines = EventsOf(*animation, "Mine");
        ASSERT_EQ(mines.size(), 1u) << name;
        // mining counts while the swing is below 90 % of its length
        EXPECT_LT(mines[0].time, 0.9f * animation->GetDuration()) << name;
        EXPECT_TRUE(EventsOf(*animation, "Hit").empty()) << name << " must not strike a unit";
    }
}

// The lambda names each case after its kind, giving names such as
// Kinds/UnitSkeletonsTest.StandsAtBattleSize/Miner. gtest requires these suffixes to be unique and
// made of letters, digits and underscores, so a kind's name must be too.
INSTANTIATE_TEST_SUITE_P(Kinds, UnitSkeletonsTest, ::testing::ValuesIn(Kinds()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
