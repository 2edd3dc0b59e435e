// Statues: health from the level and the campaign's upgrade, their bar, their income, the player's
// statue with its crowns, size and sash, and their fall.

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.hpp"
#include "engine/audio/AudioSource.hpp"
#include "engine/render/SpriteRenderer.hpp"
#include "engine/render/TextMesh.hpp"
#include "game/battle/AssetCache.hpp"
#include "game/battle/HealthBar.hpp"
#include "game/battle/MainStatue.hpp"
#include "game/battle/SoundManager.hpp"
#include "game/battle/StatueDeath.hpp"
#include "game/progression/CampaignData.hpp"
#include "game/progression/SkinData.hpp"
#include "tests/game/battle/BattleFixture.hpp"

using battletest::BattleFixture;

namespace {

// Adds upgrade, pop-up and sound helpers to the battle fixture. Many tests set a timer back by
// hand and call FixedUpdate directly, so that a period can be checked without waiting for it.
class StatueTest : public BattleFixture {
protected:
    // Loads before writing, so the other campaign data is kept, and saves so that a battle loaded
    // afterwards sees the level. Income amounts follow a change even in a running battle; the
    // tests set the health level before LoadBattle.
    static void SetUpgrade(const char* upgrade, int level) {
        CampaignData::Load();
        CampaignData::upgrades[upgrade] = level;
        CampaignData::Save();
    }

    // A battle with no starting units: the friendly side's gold moves only by its statue.
    void LoadQuietBattle() {
        // The callback edits the level before the battle is built from it, so no unit or spawn
        // group of these lists reaches the field.
        LoadBattle("Levels/Skirmish", [](Level& l) {
            l.friendlyTeam.startingUnits.clear();
            l.enemyTeam.startingUnits.clear();
            l.enemyTeam.spawnGroups.clear();
        });
        StartBattle();
    }

    // Gives null when the friendly statue is not a MainStatue, so callers assert on the result
    // first.
    MainStatue* Main() { return dynamic_cast<MainStatue*>(game->friendlyStatue.Get()); }

    // The texts of the active pop-ups of an effect on the screen-space canvas.
    std::vector<std::string> PopUps(const std::string& effect) {
        std::vector<std::string> texts;
        for (engine::Transform* child : game->screenSpaceCanvas->transform()->Children()) {
            // Instances carry the effect's name with "(Clone)" added. Inactive ones are skipped,
            // so only pop-ups now showing are counted.
            if (!child->gameObject()->activeSelf() || child->gameObject()->name() != effect + "(Clone)")
                continue;
            auto* text = child->gameObject()->GetComponentInChildren<engine::TextMesh>(true);
            // A pop-up without a text still adds an entry, which keeps the size of the result
            // equal to the number of pop-ups.
            texts.push_back(text ? text->text : "");
        }
        return texts;
    }

    // Whether a clip of the sound group is playing.
    static bool IsPlaying(const std::string& group) {
        SoundManager* player = SoundManager::instance.Get();
        // Without a player nothing can be playing, so the answer is false and not a failure.
        if (!player) return false;
        for (auto& source : player->audioSources)
            if (source && source->isPlaying() && source->clip &&
                SoundManager::GroupKey(source->clip->name()) == group)
                return true;
        return false;
    }
};

// The five skinnable kinds wearing skins of the given names, made for the test.
void Wear(const std::vector<std::string>& names) {
    SkinData::Load();
    // The two arrays and the names share one order: miner, archer, zazuvevero, revorazo, vudarero.
    // The loop pairs them by index, so names must hold at least five entries.
    const Unit::Type kinds[] = {Unit::Type::MINER, Unit::Type::ARCHER, Unit::Type::ZAZUVEVERO,
                                Unit::Type::REVORAZO, Unit::Type::VUDARERO};
    const Vornhal::Skin::SkinableUnit units[] = {
        Vornhal::Skin::SkinableUnit::MINER, Vornhal::Skin::SkinableUnit::ARCHER,
        Vornhal::Skin::SkinableUnit::ZAZUVEVERO, Vornhal::Skin::SkinableUnit::REVORAZO,
        Vornhal::Skin::SkinableUnit::VUDARERO};
    for (std::size_t i = 0; i < 5; ++i) {
        auto skin = std::make_shared<Vornhal::Skin>();
        skin->SetIdentity("Skins/" + names[i]);
        skin->unit = units[i];
        // Each call appends to the list of skins but overwrites the current choice, so calling
        // again changes what is worn while earlier skins stay listed.
        SkinData::skinsForUnit[units[i]].push_back(skin);
        SkinData::currentSkinForEachUnit.set(kinds[i], names[i]);
    }
}

TEST_F(StatueTest, TheHealthUpgradeRaisesBothStatuesFromTheLevelsHealth) {
    CampaignData::Load();
    // Two levels at 0.1 each add 20 percent, so 1000 becomes 1200. The level is saved before the
    // battle loads, because the statues are checked straight after loading.
    CampaignData::upgrades["statue_health"] = 2;
    CampaignData::Save();
    LoadBattle("Levels/Skirmish", [](Level& l) {
        l.friendlyTeam.statueHealth = 1000;
        l.enemyTeam.statueHealth = 1000;
    });
    // The template's percentage per level is 0.1.
    ASSERT_FLOAT_EQ(game->friendlyStatue->statueHealthUpgradePercentagePerLevel, 0.1f);
    EXPECT_FLOAT_EQ(game->friendlyStatue->maxHealth, 1200.0f);
    EXPECT_FLOAT_EQ(game->friendlyStatue->health, 1200.0f);
    // The campaign upgrade is the player's, yet it raises the enemy statue by the same share.
    EXPECT_FLOAT_EQ(game->enemyStatue->maxHealth, 1200.0f);
    EXPECT_EQ(game->enemyStatue->type, Unit::Type::STATUE);
}

TEST_F(StatueTest, EachSideSeesItsStatueBarInItsColour) {
    LoadBattle();
    HealthBar* friendly = game->friendlyStatue->healthBar.Get();
    HealthBar* enemy = game->enemyStatue->healthBar.Get();
    ASSERT_NE(friendly, nullptr);
    ASSERT_NE(enemy, nullptr);
    EXPECT_FALSE(friendly->IsShown()) << "hidden until the statue is hurt";
    // The bar's depth comes from the statue's y, one unit less, and not from the statue's own z.
    EXPECT_FLOAT_EQ(friendly->gameObject()->transform()->position().z,
                    game->friendlyStatue->transform()->position().y - 1.0f);
    // Above the picture.
    EXPECT_GT(friendly->transform()->position().y, game->friendlyStatue->transform()->position().y);
}

TEST_F(StatueTest, AStatueTakesNoStatusEffects) {
    LoadBattle();
    Statue* statue = game->enemyStatue.Get();
    // Each effect is applied with its normal call, then its state is read back; a statue must
    // ignore all four.
    statue->Poison(50);
    statue->Burn();
    statue->Slow();
    statue->Freeze();
    EXPECT_FALSE(statue->IsPoisoned());
    EXPECT_FALSE(statue->IsSlowed());
    EXPECT_FALSE(statue->IsFrozen());
    EXPECT_FALSE(statue->IsBurnt());
}

TEST_F(StatueTest, AFallenStatueLeavesItsSideButStaysOnTheField) {
    LoadBattle();
    StartBattle();
    Statue* statue = game->enemyStatue.Get();
    const auto before = Enemy().units.size();
    // Kill is called directly here, without Damage, so the test brings the health to zero itself.
    statue->health = 0.0f;
    statue->Kill();
    // The statue is itself an entry in its side's units, so its fall shortens the list by one and
    // counts as one unit lost.
    EXPECT_EQ(Enemy().units.size(), before - 1);
    for (const auto& u : Enemy().units) EXPECT_NE(u.Get(), statue);
    // Only the component is switched off; the game object stays active so that the statue can
    // still be seen.
    EXPECT_FALSE(statue->enabled());
    EXPECT_TRUE(statue->gameObject()->activeInHierarchy());
    EXPECT_EQ(Enemy().unitsLost, 1);
}

// ---------------------------------------------------------------- income

TEST_F(StatueTest, IncomeComesOnTheFirstStepMoreThanAPeriodAfterTheLast) {
    LoadQuietBattle();
    Statue* statue = game->friendlyStatue.Get();
    std::vector<float> paidAt;
    int gold = Friendly().gold;
    for (int i = 0; i < 800; ++i) {  // 16 s of steps
        Steps(1);
        // A change in gold is taken as a payment, which holds because the quiet battle has no
        // other source of gold.
        if (Friendly().gold != gold) {
            EXPECT_EQ(Friendly().gold - gold, 5) << "5 gold a payment at level 0";
            paidAt.push_back(statue->lastPassiveIncomeTime);
            gold = Friendly().gold;
        }
    }
    ASSERT_GE(paidAt.size(), 2u);
    // Steps are 0.02 s long. A gap of exactly 5 s is not enough, so the payment falls on the next
    // step, 5.02 s after the last; the small tolerance covers float rounding.
    for (std::size_t i = 1; i < paidAt.size(); ++i) {
        EXPECT_GT(paidAt[i] - paidAt[i - 1], 5.0f);
        EXPECT_LE(paidAt[i] - paidAt[i - 1], 5.02f + 1e-4f) << "the first step past the period";
    }
}

TEST_F(StatueTest, AtExactlyOnePeriodNothingIsPaidYet) {
    LoadQuietBattle();
    Steps(550);  // 11 s in: between 10 and 16 the subtractions below are exact
    Statue* statue = game->friendlyStatue.Get();
    const float now = engine::Time::time();
    ASSERT_GE(now, 10.0f);
    const int gold = Friendly().gold;
    // Puts the last payment exactly 5 s back. Calling FixedUpdate by hand keeps the clock still,
    // so the elapsed time is not blurred by a step.
    statue->lastPassiveIncomeTime = now - 5.0f;
    statue->FixedUpdate();
    EXPECT_EQ(Friendly().gold, gold) << "exactly 5 s is not more than 5 s";
    statue->lastPassiveIncomeTime = now - 5.02f;
    statue->FixedUpdate();
    EXPECT_EQ(Friendly().gold, gold + 5);
    // The timer restarts from the present moment, not from the last payment plus 5 s, so the small
    // overshoot is not carried over.
    EXPECT_FLOAT_EQ(statue->lastPassiveIncomeTime, now);
}

TEST_F(StatueTest, TheIncomeUpgradeRaisesBothSidesAndOnlyThePlayerSeesIt) {
    LoadQuietBattle();
    struct Case {
        int level;
        int amount;
    };
    // The amount is 5 plus 5 for each level: level 3 gives 5 + 15 = 20. The battle is not reloaded
    // between cases, so the amount must follow the saved level as it changes.
    for (const Case c : {Case{0, 5}, Case{1, 10}, Case{3, 20}}) {
        SCOPED_TRACE(c.level);
        SetUpgrade("statue_income", c.level);
        EXPECT_EQ(game->friendlyStatue->GetPassiveIncomeAmount(), c.amount);
        EXPECT_EQ(game->enemyStatue->GetPassiveIncomeAmount(), c.amount)
            << "the player's level counts for both";
    }
    SetUpgrade("statue_income", 1);
    Steps(300);
    for (Statue* statue : {game->friendlyStatue.Get(), game->enemyStatue.Get()}) {
        ASSERT_EQ(statue->GetPassiveIncomeAmount(), 10);
        const float now = engine::Time::time();
        Team& side = statue == game->friendlyStatue.Get() ? Friendly() : Enemy();
        const int gold = side.gold;
        // Payments during the steps above may have left pop-ups on screen, so the test compares
        // with this count and not with zero.
        const std::size_t shown = PopUps("GoldIncome").size();
        // 6 s is past the 5 s period, so the next FixedUpdate pays once.
        statue->lastPassiveIncomeTime = now - 6.0f;
        statue->FixedUpdate();
        EXPECT_EQ(side.gold, gold + 10) << "the player's upgrade pays the enemy statue too";
        const std::vector<std::string> after = PopUps("GoldIncome");
        if (statue == game->friendlyStatue.Get()) {
            ASSERT_EQ(after.size(), shown + 1);
            // The new pop-up is the last child of the canvas, so its text comes last in the list.
            EXPECT_EQ(after.back(), "+10");
        } else {
            EXPECT_EQ(after.size(), shown) << "no pop-up for the enemy's income";
        }
    }
}

TEST_F(StatueTest, AStatueWithItsIncomeSwitchedOffPaysNothing) {
    LoadQuietBattle();
    game->friendlyStatue->isPassiveIncomeEnabled = false;
    const int gold = Friendly().gold;
    // 400 steps are 8 s, longer than one income period, and the quiet battle brings in no other
    // gold.
    Steps(400);
    EXPECT_EQ(Friendly().gold, gold);
}

// ---------------------------------------------------------------- the player's statue

TEST_F(StatueTest, OneCrownShowsForTheIncomeLevelAndTheStatueGrowsWithItsHealthLevel) {
    struct Case {
        int income;
        int health;
        int crown;  // -1: none
        float scale;
    };
    // The crown's index is the income level minus one, and the scale is 1 plus 0.1 for each health
    // level. For {3, 2, 2, 1.2}, level 3 shows crown 2 and two health levels give 1.2.
    const Case cases[] = {{0, 0, -1, 1.0f}, {1, 1, 0, 1.1f}, {2, 0, 1, 1.0f}, {3, 2, 2, 1.2f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.income) + "/" + std::to_string(c.health));
        SetUpgrade("statue_income", c.income);
        SetUpgrade("statue_health", c.health);
        // The battle is loaded afresh for each case, after both upgrades are saved, so the crown
        // and the size come from building the statue.
        LoadBattle();
        MainStatue* statue = Main();
        ASSERT_NE(statue, nullptr) << "the player's statue template uses MainStatue";
        ASSERT_EQ(statue->crowns.size(), 3u);
        for (std::size_t i = 0; i < statue->crowns.size(); ++i) {
            // Every crown is checked, so a second one left showing would fail as well as a missing
            // one.
            EXPECT_EQ(statue->crowns[i]->activeSelf(), static_cast<int>(i) == c.crown) << i;
            EXPECT_FLOAT_EQ(statue->crowns[i]->transform()->position().z,
                            statue->transform()->position().y - 0.1f);
        }
        const engine::Vector3 scale = statue->transform()->localScale();
        EXPECT_FLOAT_EQ(scale.x, c.scale);
        EXPECT_FLOAT_EQ(scale.y, c.scale);
        EXPECT_FLOAT_EQ(scale.z, 1.0f);
        // In battle only x and y grow and z stays 1; the menu's version scales z too.
        statue->SetScaleForUpgradeMenu();
        EXPECT_FLOAT_EQ(statue->transform()->localScale().z, c.scale) << "the armory's preview";
        EXPECT_EQ(dynamic_cast<MainStatue*>(game->enemyStatue.Get()), nullptr);
        // A negative x scale is what mirrors the enemy statue, so sizing must not overwrite its
        // sign.
        EXPECT_LT(game->enemyStatue->transform()->localScale().x, 0.0f)
            << "the enemy statue keeps its mirror";
    }
}

TEST_F(StatueTest, TheSashNeedsFiveKindsInOneThemeThatIsNeitherNoneNorDefault) {
    struct Case {
        const char* what;
        std::vector<std::string> skins;  // miner, archer, zazuvevero, revorazo, vudarero
        bool sash;
        bool goldShown;
    };
    // The sash and its picture are separate results. Five Knight skins count as one theme and set
    // the flag, but with only a Gold picture available nothing is shown. The literal skin Default
    // and the five skins ending in Default both count as no theme.
    const Case cases[] = {
        {"all gold",
         {"minerGold", "archerGold", "zazuveveroGold", "revorazoGold", "vudareroGold"},
         true,
         true},
        {"one differs",
         {"minerGold", "archerKnight", "zazuveveroGold", "revorazoGold", "vudareroGold"},
         false,
         false},
        {"all default",
         {"minerDefault", "archerDefault", "zazuveveroDefault", "revorazoDefault", "vudareroDefault"},
         false,
         false},
        {"all the default skin", {"Default", "Default", "Default", "Default", "Default"}, false, false},
        {"a theme without a sash picture",
         {"minerKnight", "archerKnight", "zazuveveroKnight", "revorazoKnight", "vudareroKnight"},
         true,
         false},
    };
    LoadBattle();
    MainStatue* statue = Main();
    ASSERT_NE(statue, nullptr);
    EXPECT_FALSE(statue->isAllSameSkin) << "the content's basic skins are of five themes";
    // The content offers one sash picture, so this object alone tells whether a sash is shown.
    ASSERT_EQ(statue->sashSkins.size(), 1u);
    engine::GameObject* gold = statue->sashSkins[0].sprite->gameObject();
    EXPECT_FALSE(gold->activeSelf());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Wear(c.skins);
        // Run again on the same statue for each case. As the first case shows the gold picture,
        // the second also proves that it is hidden again when the skins stop matching.
        statue->SetupSkinSash();
        EXPECT_EQ(statue->isAllSameSkin, c.sash);
        EXPECT_EQ(gold->activeSelf(), c.goldShown);
    }
}

TEST_F(StatueTest, TheSashPaysFourEveryTenSecondsAndHealsADamagedStatue) {
    // The skins must be worn before the battle loads, because the statue decides on its sash while
    // its side is built.
    Wear({"minerGold", "archerGold", "zazuveveroGold", "revorazoGold", "vudareroGold"});
    LoadQuietBattle();
    MainStatue* statue = Main();
    ASSERT_TRUE(statue->isAllSameSkin) << "set up when the side was built";
    EXPECT_FLOAT_EQ(statue->lastSashIncomeUpdate, 3.0f);
    EXPECT_FLOAT_EQ(statue->lastSashHealTime, 1.5f);
    Steps(300);
    const float now = engine::Time::time();
    statue->lastPassiveIncomeTime = now;  // only the sash pays in this step

    const int gold = Friendly().gold;
    // Exactly 10 s back must not pay. The heal timer is set to the present so that healing plays
    // no part in this check.
    statue->lastSashIncomeUpdate = now - 10.0f;
    statue->lastSashHealTime = now;
    statue->FixedUpdate();
    EXPECT_EQ(Friendly().gold, gold) << "not before more than 10 s";
    // 10.1 s is past the period, so the next call pays the 4 gold and shows its own kind of
    // pop-up.
    statue->lastSashIncomeUpdate = now - 10.1f;
    statue->FixedUpdate();
    EXPECT_EQ(Friendly().gold, gold + 4);
    const std::vector<std::string> shown = PopUps("GoldIncomeSash");
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0], "+4");

    // The statue is 20 short of full. With 5.1 s gone, one heal of 5 leaves it 15 short.
    statue->health = statue->maxHealth - 20.0f;
    statue->lastSashHealTime = now - 5.1f;
    statue->FixedUpdate();
    EXPECT_FLOAT_EQ(statue->health, statue->maxHealth - 15.0f);
    // The same moment again: the heal above moved the timer on, so this call must change nothing.
    statue->FixedUpdate();
    EXPECT_FLOAT_EQ(statue->health, statue->maxHealth - 15.0f) << "once per period";
    // At full health the timer is left where it is, so the unused heal does not start a new
    // period.
    statue->health = statue->maxHealth;
    statue->lastSashHealTime = now - 5.1f;
    statue->FixedUpdate();
    EXPECT_FLOAT_EQ(statue->lastSashHealTime, now - 5.1f) << "an unhurt statue is not healed";
}

// ---------------------------------------------------------------- damage and the fall

TEST_F(StatueTest, ABlowHurtsTheStatueShowsItsBarAndTheLastOneDestroysIt) {
    LoadQuietBattle();
    Statue* statue = game->enemyStatue.Get();
    const float full = statue->health;
    statue->Damage(100.0f, 1.0f, nullptr);
    EXPECT_FLOAT_EQ(statue->health, full - 100.0f);
    // The bar is read after a step, which gives it a frame to follow the new health.
    Step(1);
    EXPECT_TRUE(statue->healthBar->IsShown());
    EXPECT_LT(statue->healthBar->BarAmount(), 1.0f);
    EXPECT_FALSE(statue->IsPoisoned());

    // The statue has full - 100 left, so a blow of full goes past zero and must still end in one
    // ordinary death.
    statue->Damage(full, 1.0f, nullptr);
    EXPECT_TRUE(statue->IsDead());
    EXPECT_FALSE(statue->enabled());
    // Compares group keys, so any clip of the destruction sound will do.
    EXPECT_TRUE(IsPlaying("StatueDestroy"));
    for (const auto& u : Enemy().units) EXPECT_NE(u.Get(), statue);
    Step(1);
    EXPECT_FALSE(statue->healthBar->IsShown());
    EXPECT_TRUE(statue->gameObject()->activeInHierarchy()) << "it stays for its fall";
}

TEST_F(StatueTest, TheFallEffectTopplesTheStatueItCarries) {
    LoadQuietBattle();
    Statue* statue = game->enemyStatue.Get();
    statue->health = 0.0f;
    statue->Kill();
    // The test fetches the effect and attaches the statue itself, so the topple can be checked
    // apart from whatever else a death sets off.
    engine::GameObject* effect = AssetCache::GetEffect("StatueDeath");
    auto* death = effect->GetComponent<StatueDeath>();
    ASSERT_NE(death, nullptr);
    ASSERT_TRUE(death->statueParent);
    const engine::Vector3 base = statue->transform()->position();
    // The effect is moved to the statue first, so that it tips the statue about the spot where it
    // stands.
    effect->transform()->SetPosition(base);
    // The second argument keeps the world position through the change of parent, which the next
    // check confirms.
    statue->transform()->SetParent(death->statueParent.Get(), true);
    EXPECT_NEAR(statue->transform()->position().x, base.x, 1e-4f) << "re-parented where it stood";
    // A point high on the figure, as high as it stands and as far along the field as it is now.
    auto top = [&] { return statue->transform()->TransformPoint({0.0f, 4.0f, 0.0f}) - base; };
    const float standing = top().y;
    // These two checks fix the start: tall and upright. The later limits are shares of this
    // height, so they do not depend on the statue's scale.
    ASSERT_GT(standing, 3.0f);
    ASSERT_NEAR(top().x, 0.0f, 1e-3f);

    Steps(40);  // 0.8 s: on its way down
    // The absolute value accepts a fall to either side.
    EXPECT_GT(std::fabs(top().x), 1.0f) << "tipping over";
    EXPECT_GT(top().y, 0.5f * standing) << "not yet down";
    Steps(60);  // 2 s in: lying on the ground
    EXPECT_LT(top().y, 0.35f * standing) << "down on its side";
    // Lying flat, the height has turned into length: the point is now low, and at least nine
    // tenths of its old height away along x.
    EXPECT_GT(std::fabs(top().x), 0.9f * standing) << "its length along the ground";
    EXPECT_TRUE(statue->gameObject()->activeInHierarchy());
    EXPECT_TRUE(effect->activeSelf()) << "the effect stays with the fallen statue";
}

}  // namespace
