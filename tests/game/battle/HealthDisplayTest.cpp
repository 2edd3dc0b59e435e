// The bar over a hurt unit and the floating numbers: when the bar shows, how it fills, its icon,
// and how numbers are written, sized and move.

#include "tests/game/battle/UnitFixture.hpp"

using namespace engine;
using unittest::UnitFixture;

namespace {

// Sets a unit's health, timestamps and status fields directly, then checks what the bar and the
// floating numbers display. Bar tests that change the unit call UpdateHealthBar or UpdateStatus by
// hand, so a check follows exactly one refresh. Tests of the numbers take an effect from
// AssetCache, call init on it and read its texts and velocity. Time is stepped only where the
// first frame, motion or the return to the pool matters.
class HealthDisplayTest : public UnitFixture {};

TEST_F(HealthDisplayTest, TheBarShowsForFiveSecondsAfterAChangeAndNeverAtFullHealth) {
    Unit* u = Soldier(Friendly(), 0.0f);
    HealthBar* bar = u->healthBar.Get();
    ASSERT_NE(bar, nullptr);
    struct Case {
        float health;
        float changedAgo;
        bool shown;
    };
    // 250 of 500 counts as hurt, but 499.5 is still treated as full. The last two rows bracket the
    // time limit: 4.9 s after a change the bar is up, at 5.0 s it is gone.
    const Case cases[] = {
        {500.0f, 0.0f, false}, {499.5f, 0.0f, false}, {250.0f, 4.9f, true}, {250.0f, 5.0f, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.changedAgo);
        u->health = c.health;
        u->lastHealthChange = Time::time() - c.changedAgo;
        u->UpdateHealthBar();
        EXPECT_EQ(bar->IsShown(), c.shown);
    }
}

TEST_F(HealthDisplayTest, AReappearingBarStartsAtTheCurrentShareThenEases) {
    Unit* u = Soldier(Friendly(), 0.0f);
    HealthBar* bar = u->healthBar.Get();
    u->health = 250.0f;
    u->lastHealthChange = Time::time();
    u->UpdateHealthBar();
    EXPECT_NEAR(bar->BarAmount(), 0.5f, 1e-5f);
    u->health = 100.0f;
    u->UpdateHealthBar();
    // The bar is already up, so it covers a tenth of the gap: from 0.5 towards 100 / 500 = 0.2
    // gives 0.47.
    EXPECT_NEAR(bar->BarAmount(), 0.5f + 0.1f * (0.2f - 0.5f), 1e-5f);
    u->health = 500.0f;
    u->UpdateHealthBar();
    EXPECT_FALSE(bar->IsShown());
    // Full health took the bar down, so this update brings it up anew and it must jump to 400 /
    // 500. Easing on from 0.47 would give 0.503 instead.
    u->health = 400.0f;
    u->UpdateHealthBar();
    EXPECT_NEAR(bar->BarAmount(), 0.8f, 1e-5f);  // not an easing from the old fill
}

TEST_F(HealthDisplayTest, TheBarTakesTheSidesColour) {
    Unit* mine = Soldier(Friendly(), 0.0f);
    Unit* theirs = Soldier(Enemy(), 5.0f);
    EXPECT_EQ(mine->healthBar->bar->color, mine->healthBar->goodColor);
    EXPECT_EQ(theirs->healthBar->bar->color, theirs->healthBar->badColor);
}

TEST_F(HealthDisplayTest, TheStatusIconPrefersSlowThenBurnThenPoison) {
    Unit* u = Soldier(Friendly(), 0.0f);
    HealthBar* bar = u->healthBar.Get();
    bar->Show();
    Step(1);  // the bar's first frame hides the icon
    EXPECT_FALSE(bar->statusIndicator->enabled());
    // Poison stays on underneath until the end, so slow and then burn each have to win over it.
    u->Poison(2);
    u->Slow();
    bar->UpdateStatus(u);
    EXPECT_TRUE(bar->statusIndicator->enabled());
    EXPECT_EQ(bar->statusIndicator->sprite, bar->slow);
    u->hasBeenSlowed = false;
    u->Burn();
    bar->UpdateStatus(u);
    EXPECT_EQ(bar->statusIndicator->sprite, bar->burn);
    // A start infinitely long ago makes the burn count as over without waiting for it.
    u->burnStartTime = Unit::NEG_INFINITY;
    bar->UpdateStatus(u);
    EXPECT_EQ(bar->statusIndicator->sprite, bar->poison);
    u->poisonPerPeriod = 0;
    bar->UpdateStatus(u);
    EXPECT_FALSE(bar->statusIndicator->enabled());
}

TEST_F(HealthDisplayTest, AmountsAreGroupedAndZeroIsEmpty) {
    struct Case {
        int amount;
        const char* text;
    };
    const Case cases[] = {{0, ""},          {7, "7"}, {999, "999"}, {1234, "1,234"}, {1234567, "1,234,567"},
                          {-1234, "-1,234"}};
    for (const Case& c : cases) EXPECT_EQ(HealthTick::FormatAmount(c.amount), c.text) << c.amount;
}

TEST_F(HealthDisplayTest, SizeFollowsTheShareOfHealth) {
    GameObject* go = AssetCache::GetEffect("HealthTick");
    HealthTick* tick = go->GetComponent<HealthTick>();
    struct Case {
        int amount;
        bool crit;
        float share;
        float size;
        FontStyle style;
    };
    // The first two rows differ only in the critical flag, which adds 5 to the size and swaps
    // italic for bold.
    const Case cases[] = {
        {10, false, 0.6f, 50.0f, FontStyle::ITALIC},
        {10, true, 0.6f, 55.0f, FontStyle::BOLD},
        {150, false, 0.25f, 34.0f, FontStyle::ITALIC},  // 32.5 + 150 / 75, truncated
    };
    // The same tick is reused, so init has to replace the size and style left by the row before.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.share);
        tick->init(1.0f, Vector3{}, c.amount, HealthTick::DisplayType::NORMAL, c.crit, c.share);
        EXPECT_FLOAT_EQ(tick->text->fontSize, c.size);
        EXPECT_EQ(tick->text->fontStyle, c.style);
        for (auto& s : tick->shadowTexts) EXPECT_FLOAT_EQ(s->fontSize, c.size);
    }
    const float before = tick->text->fontSize;
    tick->AdjustSize(10, false, 0.0f);  // no share: no change
    EXPECT_FLOAT_EQ(tick->text->fontSize, before);
}

TEST_F(HealthDisplayTest, HealingFloatsAndDamageFallsBack) {
    GameObject* heal = AssetCache::GetEffect("HealthTick");
    HealthTick* h = heal->GetComponent<HealthTick>();
    h->init(1.0f, Vector3(0.0f, 0.0f, 0.0f), "7", HealthTick::DisplayType::HEALING, false, 0.0f);
    EXPECT_EQ(h->text->text, "+7");
    for (auto& s : h->shadowTexts) EXPECT_EQ(s->text, "+7");
    EXPECT_EQ(h->text->color, h->healingColor);
    EXPECT_FLOAT_EQ(h->transform()->position().z, -5.0f);

    GameObject* hurt = AssetCache::GetEffect("HealthTick");
    HealthTick* p = hurt->GetComponent<HealthTick>();
    p->init(0.0f, Vector3(0.0f, 0.0f, 0.0f), "5", HealthTick::DisplayType::POISON, false, 0.0f);
    EXPECT_FLOAT_EQ(p->velocity.x, 0.0f);  // poison has no direction: straight up
    EXPECT_EQ(p->text->color, HealthTick::POISON_COLOR);

    const Vector3 hv = h->velocity;
    Step(1);
    // A healing number keeps 95% of its upward speed per step, so it slows without turning round,
    // unlike the poison number below.
    EXPECT_NEAR(h->velocity.y, hv.y * 0.95f, 1e-5f);
    EXPECT_GT(h->velocity.y, 0.0f);
    bool fell = false;
    for (int i = 0; i < 40 && !fell; ++i) {
        Step(1);
        fell = p->velocity.y < 0.0f;
    }
    EXPECT_TRUE(fell);
}

TEST_F(HealthDisplayTest, NumbersGoBackToTheirPoolSoItStaysBounded) {
    Unit* u = Soldier(Enemy(), 0.0f);
    // Thirty hits 0.1 s apart could leave thirty objects if none were reused. Finished numbers
    // have to come back during those three seconds for the total, inactive ones included, to stay
    // within 12.
    for (int i = 0; i < 30; ++i) {
        u->Damage(1.0f, -1.0f, nullptr, false, false, Unit::DAMAGE_TYPE::NORMAL);
        StepSeconds(0.1f);
    }
    StepSeconds(1.0f);
    EXPECT_TRUE(ActiveTicks().empty());
    EXPECT_LE(GameObject::FindObjectsOfType<HealthTick>(true).size(), 12u);
}

}  // namespace
