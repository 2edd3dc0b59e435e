// The battle's state digest: what it covers and what it ignores.

#include "game/battle/BattleDigest.hpp"
#include "tests/game/battle/BattleFixture.hpp"

using battletest::BattleFixture;

namespace {

// Checks that the battle digest is repeatable, that it reacts to each listed part of the state and
// that it ignores very small moves. The main test takes a base digest of a running battle, then
// changes one value at a time and undoes it, comparing with the base both times. The other tests
// check the hexadecimal text and the line that sums up a side.
class BattleDigestTest : public BattleFixture {};

TEST(BattleDigestFormatTest, TheDigestIsSixteenLowerCaseHexDigits) {
    EXPECT_EQ(BattleDigest::ToHex(0), "0000000000000000");
    EXPECT_EQ(BattleDigest::ToHex(0xcbf29ce484222325ull), "cbf29ce484222325");
    EXPECT_EQ(BattleDigest::ToHex(~0ull), "ffffffffffffffff");
}

TEST_F(BattleDigestTest, EachPartOfTheStateChangesTheDigest) {
    LoadBattle();
    StartBattle();
    Steps(5);
    const std::uint64_t base = BattleDigest::Compute(*game);
    // Computed twice with no step between. If computing changed the battle or read anything that
    // varies, every later comparison with the base would mean nothing.
    EXPECT_EQ(BattleDigest::Compute(*game), base) << "the same state gives the same digest";

    Unit* unit = Soldiers(Enemy()).front();
    struct Case {
        const char* part;
        std::function<void()> change;
        std::function<void()> undo;
    };
    const float health = unit->health;
    const engine::Vector3 at = unit->transform()->position();
    const int gold = Friendly().gold;
    const int population = Enemy().population;
    const Case cases[] = {
        {"health", [&] { unit->health = health - 1.0f; }, [&] { unit->health = health; }},
        {"position",
         [&] {
             unit->transform()->SetPosition(at + engine::Vector3{0.01f, 0.0f, 0.0f});
         },
         [&] { unit->transform()->SetPosition(at); }},
        {"gold", [&] { Friendly().gold = gold + 1; }, [&] { Friendly().gold = gold; }},
        {"population", [&] { Enemy().population = population + 1; },
         [&] { Enemy().population = population; }},
        {"garrison", [&] { unit->isGarrisoned = !unit->isGarrisoned; },
         [&] { unit->isGarrisoned = !unit->isGarrisoned; }},
    };
    // The second comparison after undo keeps the cases independent: a change left behind would
    // make the next case differ for the wrong reason.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.part);
        c.change();
        EXPECT_NE(BattleDigest::Compute(*game), base);
        c.undo();
        EXPECT_EQ(BattleDigest::Compute(*game), base);
    }
    // Below a thousandth of a unit the digest does not see a move.
    unit->transform()->SetPosition(at + engine::Vector3{0.0001f, 0.0f, 0.0f});
    // The move is 0.0001, a tenth of the digest's step, while the position case above moved 0.01,
    // ten steps.
    EXPECT_EQ(BattleDigest::Compute(*game), base);
}

TEST_F(BattleDigestTest, TheSideTallyCountsTheLivingTheBuiltAndTheLost) {
    LoadBattle("Levels/Skirmish", [](Level& l) {
        l.friendlyTeam.startingUnits = {Unit::Type::MINER, Unit::Type::ZAZUVEVERO, Unit::Type::ARCHER};
    });
    StartBattle();
    Unit* archer = nullptr;
    for (Unit* u : Soldiers(Friendly()))
        if (u->type == Unit::Type::ARCHER) archer = u;
    ASSERT_NE(archer, nullptr);
    // Health is set to zero by hand and Kill is called directly, so no attack is needed to get one
    // death.
    archer->health = 0.0f;
    archer->Kill();
    // Starting units count as built. Three are built and one dies, so 3 - 1 = 2 are alive, while
    // the built count stays at 3.
    EXPECT_EQ(BattleDigest::SideSummary("Friendly", Friendly()), "Friendly side: alive 2, built 3, killed 1");
}

}  // namespace
