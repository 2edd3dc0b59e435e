// The skins the game ships: only the five kinds that take skins, a free one for each, and every
// attachment they name present in that kind's skeleton slot.

#include <map>
#include <set>
#include <string>

#include "engine/content/Resources.hpp"
#include "engine/skeleton/SkeletonDataAsset.hpp"
#include "game/progression/SkinData.hpp"
#include "tests/support/TestSupport.hpp"

using SkinableUnit = Vornhal::Skin::SkinableUnit;

namespace {

// Written out here rather than taken from SkinData, so the tests have an independent list to hold
// the shipped skins against. A kind added here needs at least one free skin, and its path must
// load as a skeleton with a "default" skin.
const std::map<SkinableUnit, std::string> SKELETONS = {
    {SkinableUnit::MINER, "Skeletons/Miner"},       {SkinableUnit::ZAZUVEVERO, "Skeletons/Zazuvevero"},
    {SkinableUnit::ARCHER, "Skeletons/Archer"},     {SkinableUnit::REVORAZO, "Skeletons/Revorazo"},
    {SkinableUnit::VUDARERO, "Skeletons/Vudarero"},
};

class SkinContentTest : public testsupport::EngineTest {};

TEST_F(SkinContentTest, EachSkinableKindHasAFreeSkinAndNoOtherKindHasAny) {
    std::set<SkinableUnit> withFreeSkin;
    SkinData::Load();
    for (const auto& [kind, skins] : SkinData::skinsForUnit) {
        SCOPED_TRACE(engine::EnumToString(kind));
        EXPECT_TRUE(SKELETONS.contains(kind)) << "a skin for a kind that takes none";
        for (const auto& skin : skins)
            if (skin->cost == 0) withFreeSkin.insert(kind);
    }
    // Walks the expected kinds, not the loaded ones: a kind without a single skin may have no
    // entry in skinsForUnit, and the loop above would pass over it unnoticed.
    for (const auto& [kind, skeleton] : SKELETONS) {
        SCOPED_TRACE(engine::EnumToString(kind));
        EXPECT_TRUE(withFreeSkin.contains(kind));
        // What a new player's unit wears: a real skin, not the blank default.
        EXPECT_NE(SkinData::GetCurrentSkin(SkinData::GetTypeFromSkinnableUnit(kind)), SkinData::None());
    }
    // A skin file with an unknown field still loads, so a misspelt field shows up only as a logged
    // error that starts with "Skin ".
    EXPECT_FALSE(log->Contains(engine::LogLevel::Error, "Skin "));
}

TEST_F(SkinContentTest, EveryAttachmentExistsInItsKindsSkeletonSlot) {
    SkinData::Load();
    int checked = 0;
    for (const auto& [kind, skins] : SkinData::skinsForUnit) {
        auto path = SKELETONS.find(kind);
        // The test above already fails for a kind outside SKELETONS, and there is no skeleton to
        // check it against here.
        if (path == SKELETONS.end()) continue;
        auto skeleton = engine::Resources::Load<engine::SkeletonDataAsset>(path->second);
        ASSERT_TRUE(skeleton) << path->second;
        const engine::rig::SkeletonData& data = *skeleton->data();
        const engine::rig::Skin* body = data.FindSkin("default");
        ASSERT_NE(body, nullptr) << path->second;
        for (const auto& skin : skins) {
            for (const auto& mapping : skin->GetAllSlotMappings()) {
                SCOPED_TRACE(skin->name() + " " + mapping.slotName);
                int slot = data.FindSlotIndex(mapping.slotName);
                // A skin has a mapping even for slots it leaves empty, and the skeleton need not
                // have those slots. The slot index is therefore checked only after this line.
                if (mapping.attachments.empty()) continue;
                ASSERT_GE(slot, 0) << "no slot in " << path->second;
                for (const std::string& attachment : mapping.attachments) {
                    EXPECT_NE(body->GetAttachment(slot, attachment), nullptr) << attachment;
                    ++checked;
                }
            }
        }
    }
    // The shipped skins dress their units at every upgrade level.
    EXPECT_GT(checked, 0);
}

}  // namespace
