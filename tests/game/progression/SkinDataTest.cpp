/*
 * Checks how skins are loaded and grouped by kind, and how owned and equipped skins are kept as
 * JSON under the "skinData" key of PlayerPrefs. Most tests drive the static SkinData store, which
 * loads itself on first use and then keeps its state in memory, so a test that needs a stored
 * record writes it before its first SkinData call that reads one. Outcomes are read back from
 * return values, the saved text, the log and the simulated analytics events. The tests near the
 * end work on single skins and on the mapping from skin kinds to unit types.
 */
#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <vector>

#include "engine/content/Resources.hpp"
#include "engine/data/Json.hpp"
#include "engine/data/PlayerPrefs.hpp"
#include "engine/services/Services.hpp"
#include "engine/services/SimAnalytics.hpp"
#include "game/progression/SkinData.hpp"
#include "tests/support/TestSupport.hpp"

using engine::PlayerPrefs;
using SkinableUnit = Vornhal::Skin::SkinableUnit;
using Type = Unit::Type;

namespace {

// A small skin folder: two miner skins (one free), a priced archer skin and no free one, a free
// zazuvevero skin, and a castle-archer skin although that kind takes none.
class SkinDataTest : public testsupport::EngineTest {
protected:
    // GoogleTest runs the constructor before SetUp, so the content folder is already set in the
    // options by then.
    SkinDataTest() {
        options.contentDir = std::string(VORNHAL_SOURCE_DIR) + "/tests/game/progression/fixtures";
    }

    // Returns a copy taken at the moment of the call, so each check after a further action has to
    // call it again.
    static std::vector<engine::AnalyticsEvent> Events() {
        return engine::Services::SimulatedAnalytics()->events();
    }

    // Parses the saved text instead of asking SkinData, so a check on it proves that a change was
    // written and not just held in memory. The key must already hold JSON.
    static engine::Json Record() { return engine::Json::parse(PlayerPrefs::GetString("skinData")); }
};

TEST_F(SkinDataTest, FolderIsGroupedByKindInFolderOrder) {
    const SkinData::SkinList* miners = SkinData::GetSkins(SkinableUnit::MINER);
    ASSERT_NE(miners, nullptr);
    ASSERT_EQ(miners->size(), 2u);
    EXPECT_EQ((*miners)[0]->name(), "BasicMiner");
    EXPECT_EQ((*miners)[1]->name(), "GoldMiner");
    EXPECT_EQ((*miners)[1]->cost, 50);
    EXPECT_TRUE((*miners)[1]->hasIncreasedBuildSpeed);
    EXPECT_FALSE((*miners)[1]->hasLifeSteal);
    ASSERT_NE(SkinData::GetSkins(SkinableUnit::CASTLE_ARCHER), nullptr);
    // This kind can take skins, but the fixture folder has none for it. The answer is a null
    // pointer, not an empty list, so callers must check before they use it.
    EXPECT_EQ(SkinData::GetSkins(SkinableUnit::VUDARERO), nullptr);
    ASSERT_TRUE(SkinData::data);
    // Two miner skins, one archer, one zazuvevero and one castle-archer make five: the
    // castle-archer skin is loaded and listed like the others.
    EXPECT_EQ(SkinData::data->skins.size(), 5u);
}

TEST_F(SkinDataTest, KindsWithoutSkinsHaveNoneAndWearTheDefault) {
    for (Type type : {Type::GIANT, Type::STATUE, Type::ZOMBIE, Type::MINION, Type::REVORAZO_GOLD}) {
        SCOPED_TRACE(engine::EnumToString(type));
        EXPECT_EQ(SkinData::GetSkins(type), nullptr);
        // Compares pointers, not contents: None() hands out one shared default skin, so callers
        // can test for "no skin" by identity.
        EXPECT_EQ(SkinData::GetCurrentSkin(type), SkinData::None());
    }
    const SkinData::SkinPtr& none = SkinData::None();
    EXPECT_EQ(none->name(), "Default");
    EXPECT_EQ(none->cost, 0);
    EXPECT_EQ(none->GetType(), "default");
    EXPECT_TRUE(none->weaponAttachments.empty());
}

TEST_F(SkinDataTest, FirstStartWritesAnEmptyRecordAndEquipsEachKindsFirstFreeSkin) {
    SkinData::Load();
    // Loading alone equips nothing. The exact text also fixes the order of the two sections and
    // the compact form without spaces.
    EXPECT_EQ(PlayerPrefs::GetString("skinData"), R"({"currentSkins":{},"purchasedSkins":{}})");

    // This getter can write: with no skin equipped for the kind, it picks the first one that costs
    // 0, equips it and saves the record, as the next line shows.
    EXPECT_EQ(SkinData::GetCurrentSkin(Type::MINER)->name(), "BasicMiner");
    EXPECT_EQ(Record()["currentSkins"].dump(), R"({"MINER":"BasicMiner"})");
    EXPECT_TRUE(log->Contains("Set skin for: MINER as BasicMiner"));
    // No free archer skin: the default look, and nothing equipped.
    EXPECT_EQ(SkinData::GetCurrentSkin(Type::ARCHER), SkinData::None());
    EXPECT_EQ(SkinData::GetCurrentSkin(Type::ZAZUVEVERO)->name(), "PlainZazuvevero");
    // The second equip adds its entry after the first and leaves the miner's in place.
    EXPECT_EQ(Record()["currentSkins"].dump(), R"({"MINER":"BasicMiner","ZAZUVEVERO":"PlainZazuvevero"})");
    // An equip by the store itself is not the player's action.
    EXPECT_TRUE(Events().empty());
}

TEST_F(SkinDataTest, EquippedNameThatNoLongerExistsGivesTheDefault) {
    // A stored name that matches no skin is not the same as no stored name: it gives None(),
    // although BasicMiner is free and would be equipped if the entry were absent.
    PlayerPrefs::SetString("skinData", R"({"currentSkins":{"MINER":"RetiredMiner"},"purchasedSkins":{}})");
    EXPECT_EQ(SkinData::GetCurrentSkin(Type::MINER), SkinData::None());
}

TEST_F(SkinDataTest, OwnershipByPriceListAndKind) {
    PlayerPrefs::SetString("skinData",
                           R"({"currentSkins":{},"purchasedSkins":{"ARCHER":["LongbowArcher"]}})");
    struct Case {
        Type unit;
        const char* name;
        bool owned;
    };
    // A name is looked up in the kind's list, and one that isn't found stands for the default
    // skin, whose cost of 0 makes it owned. So true does not prove that the skin exists:
    // "NoSuchSkin" is owned for MINER. GIANT has no list at all, so even "Default" is not owned
    // there.
    const Case cases[] = {
        {Type::MINER, "BasicMiner", true},      // free
        {Type::MINER, "GoldMiner", false},      // priced, not bought
        {Type::ARCHER, "LongbowArcher", true},  // bought
        {Type::MINER, "LongbowArcher", true},   // no miner skin of that name: the free default
        {Type::MINER, "NoSuchSkin", true},     {Type::MINER, "Default", true},
        {Type::GIANT, "Default", false},  // a kind without skins owns nothing
        {Type::ZOMBIE, "BasicMiner", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(engine::EnumToString(c.unit) + " " + c.name);
        EXPECT_EQ(SkinData::IsPurchased(c.unit, c.name), c.owned);
    }
    const SkinData::SkinList* castle = SkinData::GetSkins(SkinableUnit::CASTLE_ARCHER);
    ASSERT_NE(castle, nullptr);
    // A castle-archer skin is looked up among the miners, finds no such miner skin, and so counts as
    // owned.
    EXPECT_TRUE(SkinData::IsPurchased(castle->front().get()));
    // The cast picks the overload that takes a skin pointer, since a bare nullptr does not name
    // its type. A null skin counts as not owned.
    EXPECT_FALSE(SkinData::IsPurchased(static_cast<const Vornhal::Skin*>(nullptr)));
}

TEST_F(SkinDataTest, FreePurchaseOfAPricedSkinOwnsItReportsItsPriceAndDoesNotEquipIt) {
    // Equips BasicMiner before the purchase, so the later check can show that buying GoldMiner
    // left the equipped skin alone.
    SkinData::GetCurrentSkin(Type::MINER);
    const SkinData::SkinList* miners = SkinData::GetSkins(Type::MINER);
    ASSERT_NE(miners, nullptr);
    // Passing true grants the skin without payment, yet the event below still carries the list
    // price of 50.
    EXPECT_TRUE(SkinData::Purchase((*miners)[1].get(), true));
    EXPECT_TRUE(SkinData::IsPurchased(Type::MINER, "GoldMiner"));
    EXPECT_EQ(SkinData::GetCurrentSkin(Type::MINER)->name(), "BasicMiner");
    EXPECT_EQ(Record()["purchasedSkins"].dump(), R"({"MINER":["GoldMiner"]})");
    ASSERT_EQ(Events().size(), 1u);
    EXPECT_EQ(Events()[0].name, "Purchase Skin");
    EXPECT_EQ(Events()[0].parameters,
              (engine::AnalyticsParameters{{"skin", std::string("GoldMiner")}, {"cost", 50}}));

    // Owned already: true, nothing added, nothing reported.
    EXPECT_TRUE(SkinData::Purchase(Type::MINER, "GoldMiner", true));
    // Ownership is settled before payment, so even a purchase that would need gems succeeds for a
    // skin the player already has.
    EXPECT_TRUE(SkinData::Purchase(Type::MINER, "GoldMiner", false));
    EXPECT_EQ(Record()["purchasedSkins"].dump(), R"({"MINER":["GoldMiner"]})");
    EXPECT_EQ(Events().size(), 1u);
}

TEST_F(SkinDataTest, FreePurchaseOfAFreeSkinReportsNothing) {
    // A skin that costs 0 is owned without an entry in purchasedSkins, so the call succeeds with
    // nothing to report.
    EXPECT_TRUE(SkinData::Purchase(Type::ZAZUVEVERO, "PlainZazuvevero", true));
    EXPECT_TRUE(Events().empty());
}

TEST_F(SkinDataTest, PurchaseThatNeedsGemsIsRefusedUntilTheGemStoreExists) {
    // Loads first so that the empty record is already written. Otherwise the first load inside
    // Purchase would change the saved text, and the comparison with the earlier text would fail.
    SkinData::Load();
    const std::string before = PlayerPrefs::GetString("skinData");
    EXPECT_FALSE(SkinData::Purchase(Type::ARCHER, "LongbowArcher", false));
    EXPECT_FALSE(SkinData::IsPurchased(Type::ARCHER, "LongbowArcher"));
    EXPECT_EQ(PlayerPrefs::GetString("skinData"), before);
    EXPECT_TRUE(Events().empty());
    EXPECT_TRUE(log->Contains(engine::LogLevel::Error, "LongbowArcher"));
    // And a kind without skins buys nothing.
    EXPECT_FALSE(SkinData::Purchase(Type::GIANT, "Default", true));
}

TEST_F(SkinDataTest, SetSkinEquipsOwnedSkinsAndReportsOnlyThePlayersChoice) {
    SkinData::Load();
    // The count of committed transactions shows that a refused equip saves nothing at all, not
    // even the same text again.
    const auto saves = PlayerPrefs::CommittedTransactions();
    EXPECT_FALSE(SkinData::SetSkin(Type::MINER, "GoldMiner", true));
    EXPECT_EQ(PlayerPrefs::CommittedTransactions(), saves);
    EXPECT_TRUE(Events().empty());

    ASSERT_TRUE(SkinData::Purchase(Type::MINER, "GoldMiner", true));
    // The last argument marks the player's own choice: true sends an "Equip Skin" event, false
    // equips without one. The purchase sent the first event, so this one is at index 1.
    EXPECT_TRUE(SkinData::SetSkin(Type::MINER, "GoldMiner", true));
    EXPECT_EQ(SkinData::GetCurrentSkin(Type::MINER)->name(), "GoldMiner");
    ASSERT_EQ(Events().size(), 2u);
    EXPECT_EQ(Events()[1].name, "Equip Skin");
    EXPECT_EQ(Events()[1].parameters, (engine::AnalyticsParameters{{"skin", std::string("GoldMiner")}}));

    EXPECT_TRUE(SkinData::SetSkin(Type::MINER, "BasicMiner", false));
    EXPECT_EQ(Events().size(), 2u);
    EXPECT_EQ(Record()["currentSkins"].dump(), R"({"MINER":"BasicMiner"})");
}

TEST_F(SkinDataTest, AttachmentByKindSkinSlotAndLevel) {
    struct Case {
        SkinableUnit unit;
        const char* skin;
        const char* slot;
        int level;
        // Two different kinds of nothing: an empty string means the slot is known but the skin
        // puts nothing in it, while nullopt means there is no such slot mapping or no skins for
        // the kind.
        std::optional<std::string> attachment;
    };
    // The level is an index into the slot's list, held to its ends. BasicMiner's weapon list runs
    // from pick0 to pick3, so level 5 becomes 3 and gives "pick3", and level -1 becomes 0 and
    // gives "pick0".
    const Case cases[] = {
        {SkinableUnit::MINER, "BasicMiner", Unit::SLOT_WEAPON, 0, "pick0"},
        {SkinableUnit::MINER, "BasicMiner", Unit::SLOT_WEAPON, 2, "pick2"},
        {SkinableUnit::MINER, "BasicMiner", Unit::SLOT_WEAPON, 5, "pick3"},  // past the end: the last
        {SkinableUnit::MINER, "BasicMiner", Unit::SLOT_WEAPON, -1, "pick0"},
        {SkinableUnit::MINER, "BasicMiner", Unit::SLOT_BAG, 1, ""},     // listed empty
        {SkinableUnit::MINER, "BasicMiner", Unit::SLOT_HELMET, 1, ""},  // not listed: empty too
        {SkinableUnit::MINER, "BasicMiner", "Cape", 1, std::nullopt},   // no such mapping
        {SkinableUnit::MINER, "GoldMiner", Unit::SLOT_WEAPON, 3, "goldpick"},
        {SkinableUnit::MINER, "NoSuchSkin", Unit::SLOT_WEAPON, 0, ""},  // the default's empty lists
        {SkinableUnit::ARCHER, "LongbowArcher", Unit::SLOT_QUIVER, 1, "quiver1"},
        {SkinableUnit::VUDARERO, "Default", Unit::SLOT_WEAPON, 0, std::nullopt},  // kind without a list
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.skin) + " " + c.slot + " " + std::to_string(c.level));
        EXPECT_EQ(SkinData::GetAttachment(c.unit, c.skin, c.slot, c.level), c.attachment);
    }
}

TEST_F(SkinDataTest, SlotMappingsComeInTheirFixedOrder) {
    const SkinData::SkinList* miners = SkinData::GetSkins(SkinableUnit::MINER);
    ASSERT_NE(miners, nullptr);
    auto mappings = miners->front()->GetAllSlotMappings();
    std::vector<std::string> slots;
    for (const auto& m : mappings) slots.push_back(m.slotName);
    // All five slots appear even where the skin lists nothing for them, so a position always means
    // the same slot.
    EXPECT_EQ(slots, (std::vector<std::string>{"weapon", "bag", "helm", "Quiver1", "Arrow1"}));
    // One entry for each of levels 0 to 3, pick0 to pick3.
    EXPECT_EQ(mappings[0].attachments.size(), 4u);
}

TEST_F(SkinDataTest, RecordKeepsAcquisitionOrderAndSkipsUnknownKinds) {
    // ZAZUVEVERO stands before MINER on purpose: a container sorted by name would put MINER first,
    // so the checks below can tell stored order from sorted order. "OldMiner" matches no skin in
    // the folder and must still stay among the purchases.
    PlayerPrefs::SetString(
        "skinData",
        R"({"currentSkins":{"FOO_UNIT":"X","ZAZUVEVERO":"PlainZazuvevero","MINER":"BasicMiner"},)"
        R"("purchasedSkins":{"FOO_UNIT":["X"],"MINER":["GoldMiner","OldMiner"],"ARCHER":["LongbowArcher"]}})");
    SkinData::Load();
    EXPECT_TRUE(log->Contains("Load purchase data"));
    // FOO_UNIT names no known unit type, so two of the three entries remain.
    ASSERT_EQ(SkinData::currentSkinForEachUnit.size(), 2u);
    EXPECT_EQ(SkinData::currentSkinForEachUnit.begin()->first, Type::ZAZUVEVERO);
    EXPECT_EQ(SkinData::purchasedSkins[Type::MINER], (std::vector<std::string>{"GoldMiner", "OldMiner"}));
    // Loading writes nothing back; the next change writes the kept entries in their order.
    EXPECT_NE(PlayerPrefs::GetString("skinData").find("FOO_UNIT"), std::string::npos);
    // The stored purchase makes LongbowArcher owned, so it can be equipped without buying it. Its
    // entry goes to the end, and the rewritten record no longer holds FOO_UNIT.
    ASSERT_TRUE(SkinData::SetSkin(Type::ARCHER, "LongbowArcher", false));
    EXPECT_EQ(
        PlayerPrefs::GetString("skinData"),
        R"({"currentSkins":{"ZAZUVEVERO":"PlainZazuvevero","MINER":"BasicMiner","ARCHER":"LongbowArcher"},)"
        R"("purchasedSkins":{"MINER":["GoldMiner","OldMiner"],"ARCHER":["LongbowArcher"]}})");
}

TEST_F(SkinDataTest, StoreLoadsOncePerProcess) {
    SkinData::Load();
    PlayerPrefs::SetString("skinData", R"({"currentSkins":{"MINER":"GoldMiner"},"purchasedSkins":{}})");
    // The second call does nothing: the text changed in between is not read, and the skins are not
    // added again, which would make four miners instead of two.
    SkinData::Load();
    EXPECT_FALSE(SkinData::currentSkinForEachUnit.contains(Type::MINER));
    EXPECT_EQ(SkinData::GetSkins(SkinableUnit::MINER)->size(), 2u);
}

TEST(SkinFamilyTest, FamilyWordStartsAtTheFirstCapital) {
    struct Case {
        const char* name;
        const char* family;
    };
    // The family runs from the first capital to the end, with that capital made small:
    // "heavyKnight" gives "Knight", then "knight". "GoldMiner" already starts with a capital, so
    // the whole name stays. Without a capital the name is returned as it is, and an empty name
    // gives an empty family.
    const Case cases[] = {{"GoldMiner", "goldMiner"}, {"heavyKnight", "knight"},
                          {"Default", "default"},     {"abc", "abc"},
                          {"minerGold", "gold"},      {"", ""}};
    for (const Case& c : cases) {
        Vornhal::Skin skin;
        // The name is the part of the path after the slash. If the whole path counted, the capital
        // S of "Skins" would start the family in each case.
        skin.SetIdentity(std::string("Skins/") + c.name);
        EXPECT_EQ(skin.GetType(), c.family) << c.name;
    }
}

TEST(SkinKindTest, OnlyTheFiveSkinableKindsMapToTheirUnits) {
    // Kinds that take no skins map to MINER, and so does 42, a number that stands for no listed
    // kind. A result of MINER therefore does not prove that the kind was MINER.
    const std::pair<SkinableUnit, Type> cases[] = {
        {SkinableUnit::MINER, Type::MINER},          {SkinableUnit::ZAZUVEVERO, Type::ZAZUVEVERO},
        {SkinableUnit::ARCHER, Type::ARCHER},        {SkinableUnit::REVORAZO, Type::REVORAZO},
        {SkinableUnit::VUDARERO, Type::VUDARERO},    {SkinableUnit::CASTLE_ARCHER, Type::MINER},
        {SkinableUnit::GIANT, Type::MINER},          {SkinableUnit::STATUE, Type::MINER},
        {static_cast<SkinableUnit>(42), Type::MINER}};
    for (auto [kind, unit] : cases) EXPECT_EQ(SkinData::GetTypeFromSkinnableUnit(kind), unit);
}

TEST_F(SkinDataTest, SkinFileWithAnUnknownFieldIsReportedAndTheRestRead) {
    // An unknown field is logged and skipped: the other fields are still read, and title keeps its
    // empty default because only the misspelt key was given. A file that is not a JSON object
    // gives no skin at all.
    auto skin = engine::Resources::Load<Vornhal::Skin>("BadSkins/Typo");
    ASSERT_TRUE(skin);
    EXPECT_TRUE(log->Contains(engine::LogLevel::Error, "Skin BadSkins/Typo: unknown field 'tilte'"));
    EXPECT_EQ(skin->unit, SkinableUnit::REVORAZO);
    EXPECT_EQ(skin->cost, 40);
    EXPECT_TRUE(skin->hasLifeSteal);
    EXPECT_EQ(skin->title, "");

    EXPECT_FALSE(engine::Resources::Load<Vornhal::Skin>("BadSkins/NotAnObject"));
    EXPECT_TRUE(log->Contains(engine::LogLevel::Error, "Skin BadSkins/NotAnObject: expected a JSON object"));
}

}  // namespace
