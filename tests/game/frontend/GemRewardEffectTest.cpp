/*
 * Checks the fly-ins that carry granted gems and items across the screen to the gem counter.
 * MakeCounter builds a landing pad and a text with the tags from GemRewardEffect; it has to come
 * before Show, which has already fixed the landing point when it returns. RunUntilLanded then
 * steps frames until the effects have removed themselves. The gem tests compare the static
 * ShopData::gemsToDisplay and the counter's text with the grant, while the item tests look at
 * timing, visibility and the chosen target.
 */
#include <cmath>
#include <string>
#include <vector>

#include "engine/ui/Canvas.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/RectTransform.hpp"
#include "engine/ui/Text.hpp"
#include "game/frontend/GemRewardEffect.hpp"
#include "game/frontend/ItemRewardEffect.hpp"
#include "game/progression/ShopData.hpp"
#include "tests/game/frontend/RewardsFixture.hpp"

using Item = ShopData::Item;

namespace {

class GemRewardEffectTest : public rewardstest::RewardsFixture {
protected:
    // A gem counter on an overlay canvas: the landing pad at `at` (screen pixels) and its text.
    engine::Text* MakeCounter(engine::Vector2 at) {
        engine::GameObject* canvasObject = engine::GameObject::CreateUI("Counter");
        canvasObject->AddComponent<engine::Canvas>();
        engine::GameObject* pad = engine::GameObject::CreateUI("Pad");
        pad->transform()->SetParent(canvasObject->transform(), false);
        pad->SetTag(GemRewardEffect::LANDING_PAD_TAG);
        // Placed once it is under the canvas, so that `at` is its final position; the tests
        // compare the effects' landing points with it.
        pad->transform()->SetPosition({at.x, at.y, 0.0f});
        engine::GameObject* label = engine::GameObject::CreateUI("Gems");
        label->transform()->SetParent(canvasObject->transform(), false);
        label->SetTag(GemRewardEffect::GEMS_TEXT_TAG);
        auto* text = label->AddComponent<engine::Text>();
        // A text no effect would write, so a number found here later must have come from the
        // fly-in.
        text->SetText("?");
        return text;
    }

    // Runs until no fly-in is left; the number of frames it took.
    int RunUntilLanded(int limit = 3000) {
        // The limit turns a fly-in that never lands into a test failure instead of an endless
        // loop. The check comes before the step, so a call with nothing in flight returns 0.
        for (int i = 0; i < limit; ++i) {
            if (All<GemRewardEffect>().empty() && All<ItemRewardEffect>().empty()) return i;
            StepFrames(1);
        }
        ADD_FAILURE() << "the fly-ins did not land";
        return limit;
    }
};

TEST_F(GemRewardEffectTest, TheGrantIsSplitIntoIcons) {
    struct Case {
        int gems;
        int icons;
        float increment;
    };
    // The grants of 1, 50 and 99 fly as one icon per gem. At 100 the number drops to 32 icons,
    // each worth 100 / 32 = 3.125 gems. A zero or negative grant has no icons, so its increment is
    // not checked.
    const Case cases[] = {
        {0, 0, 0.0f},   {-5, 0, 0.0f},     {1, 1, 1.0f},           {50, 50, 1.0f},
        {99, 99, 1.0f}, {100, 32, 3.125f}, {500, 39, 500.0f / 39}, {24000, 450, 24000.0f / 450},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.gems);
        // Show takes the old and the new total, and the grant is their difference: the case -5 is
        // a total going from 1000 down to 995.
        GemRewardEffect* effect = GemRewardEffect::Show(1000, 1000 + c.gems, nullptr);
        ASSERT_NE(effect, nullptr);
        EXPECT_EQ(effect->gemsAvatarsToCollect, c.icons);
        EXPECT_EQ(effect->gemsAvatarsToCreate, c.icons);
        if (c.icons > 0) {
            EXPECT_FLOAT_EQ(effect->gemIncrementPerGem, c.increment);
            EXPECT_TRUE(log->Contains("Create " + std::to_string(c.icons) + " gems"));
        }
        // Removed before the next case, so that effects which were never stepped do not pile up.
        engine::Object::DestroyImmediate(effect->gameObject());
    }
}

TEST_F(GemRewardEffectTest, NothingToFlySetsTheTextAndEndsOnTheFirstFrame) {
    engine::Text* text = MakeCounter({600, 300});
    ASSERT_NE(GemRewardEffect::Show(40, 40, nullptr), nullptr);
    StepFrames(1);
    EXPECT_TRUE(All<GemRewardEffect>().empty());
    // The text shows the new total although gemsToDisplay is 0, so with no icons to land it is not
    // taken from the running count.
    EXPECT_EQ(text->text, "40");
    EXPECT_FLOAT_EQ(ShopData::gemsToDisplay, 0.0f);
}

TEST_F(GemRewardEffectTest, TheShownCountRisesByExactlyTheGrantWhilePaused) {
    engine::Text* text = MakeCounter({1100, 650});
    // With game time stopped the gems must still arrive, so the flight cannot depend on scaled
    // time.
    engine::Time::SetTimeScale(0.0f);
    // The running count starts at the old total, because landing icons add to it: 12 + 500 = 512.
    ShopData::gemsToDisplay = 12.0f;
    float shopGems = 0.0f;
    // The callback holds a reference to a local, so the gems have to land before this test
    // returns.
    GemRewardEffect::shopGemsArrived = [&](float gems) { shopGems += gems; };

    GemRewardEffect* effect = GemRewardEffect::Show(12, 512, nullptr);
    ASSERT_NE(effect, nullptr);
    StepFrames(10);
    EXPECT_LT(ShopData::gemsToDisplay, 512.0f);  // still flying
    RunUntilLanded();
    // Compared exactly on purpose: 500 gems in 39 icons are about 12.82 each, and adding such
    // fractions must not leave the count a little off.
    EXPECT_EQ(ShopData::gemsToDisplay, 512.0f);
    EXPECT_EQ(shopGems, 500.0f);
    EXPECT_EQ(text->text, "512");
}

TEST_F(GemRewardEffectTest, IconsCreatedAtThirtyASecondFlyIntoThePad) {
    MakeCounter({1000, 600});
    GemRewardEffect* effect = GemRewardEffect::Show(0, 10, nullptr);
    ASSERT_NE(effect, nullptr);
    EXPECT_FLOAT_EQ(effect->gemsLandingPad.x, 1000.0f);
    EXPECT_FLOAT_EQ(effect->gemsLandingPad.y, 600.0f);

    // One icon per frame at most, and only when more than 1/30 s has passed since the last (the
    // clock starts at 0): frames of 0.02 s make one every other frame.
    StepFrames(1);
    EXPECT_EQ(All<GemRewardEffectGem>().size(), 1u);  // only the hidden template
    // The clock now stands at 0.04 s, which is more than 1/30 s (about 0.033), so the first icon
    // appears; at 0.02 s it was too early.
    StepFrames(1);
    EXPECT_EQ(All<GemRewardEffectGem>().size(), 2u);
    StepFrames(1);
    EXPECT_EQ(All<GemRewardEffectGem>().size(), 2u);
    StepFrames(1);
    EXPECT_EQ(All<GemRewardEffectGem>().size(), 3u);

    // Follow one icon to its end.
    GemRewardEffectGem* first = nullptr;
    // The template is inactive, so the active check leaves just the flying icons; the last one
    // found is followed.
    for (GemRewardEffectGem* gem : All<GemRewardEffectGem>())
        if (gem->gameObject()->activeSelf()) first = gem;
    ASSERT_NE(first, nullptr);
    // The handle turns false when the icon is destroyed, which ends the loop below. The raw
    // pointer could not tell.
    engine::Handle<GemRewardEffectGem> icon = first;
    engine::Vector3 last;
    while (icon) {
        last = icon->transform()->position();
        StepFrames(1);
    }
    // `last` was read before the frame in which the icon went away, so it lies near the pad rather
    // than exactly on it.
    EXPECT_LT(engine::Vector2::Distance(last.xy(), {1000.0f, 600.0f}), 30.0f);
    RunUntilLanded();
}

TEST_F(GemRewardEffectTest, WithoutAPadTheGemsGoToTheCorner) {
    GemRewardEffect* effect = GemRewardEffect::Show(0, 3, nullptr);
    ASSERT_NE(effect, nullptr);
    EXPECT_EQ(effect->gemsLandingPad, engine::Vector3{});
    const int frames = RunUntilLanded();
    // 200 frames of 0.02 s are 4 s, far below the limit at which RunUntilLanded gives up.
    EXPECT_LT(frames, 200);
    EXPECT_FLOAT_EQ(ShopData::gemsToDisplay, 3.0f);
}

TEST_F(GemRewardEffectTest, AStalledFrameMovesNothing) {
    MakeCounter({1000, 600});
    GemRewardEffect::Show(0, 5, nullptr);
    StepFrames(40);  // past the icons' 0.4 s wait
    std::vector<engine::Vector3> before;
    std::vector<GemRewardEffectGem*> icons;
    for (GemRewardEffectGem* gem : All<GemRewardEffectGem>()) {
        // The hidden template does not fly and would only blur the comparison.
        if (!gem->gameObject()->activeSelf()) continue;
        icons.push_back(gem);
        before.push_back(gem->transform()->position());
    }
    ASSERT_FALSE(icons.empty());
    // One frame of 1.2 s stands for a stall. Positions must stay exactly equal, so the icons do
    // not jump ahead by the lost time.
    Step(1, 1.2f);
    for (std::size_t i = 0; i < icons.size(); ++i) EXPECT_EQ(icons[i]->transform()->position(), before[i]);
    // A normal frame afterwards must move at least one icon, which shows that the stall delayed
    // the flight and did not end it.
    StepFrames(1);
    bool moved = false;
    for (std::size_t i = 0; i < icons.size(); ++i)
        moved = moved || !(icons[i]->transform()->position() == before[i]);
    EXPECT_TRUE(moved);
}

TEST_F(GemRewardEffectTest, GemsFromAnOriginStartAtItsScreenPoint) {
    engine::GameObject* canvasObject = engine::GameObject::CreateUI("Screen");
    canvasObject->AddComponent<engine::Canvas>();
    engine::GameObject* card = engine::GameObject::CreateUI("Card");
    card->transform()->SetParent(canvasObject->transform(), false);
    card->transform()->SetPosition({300, 200, 0});
    GemRewardEffect* effect = GemRewardEffect::Show(0, 4, card);
    ASSERT_NE(effect, nullptr);
    // The origin is taken inside Show, so it can be read before a frame has run.
    EXPECT_FLOAT_EQ(effect->gemsOrigin.x, 300.0f);
    EXPECT_FLOAT_EQ(effect->gemsOrigin.y, 200.0f);
    StepFrames(1);
    for (GemRewardEffectGem* gem : All<GemRewardEffectGem>()) {
        if (!gem->gameObject()->activeSelf()) continue;
        // Within the small offset of an origin's burst.
        EXPECT_LE(engine::Vector2::Distance(gem->flight.startPosition.xy(), {300.0f, 200.0f}), 1.0f + 1e-4f);
    }
}

TEST_F(GemRewardEffectTest, AnItemFlyInShowsTheItemAndABoughtOneIsTwiceAsFast) {
    MakeCounter({1000, 600});
    auto flightFrames = [&](bool bought) {
        // The same launch for both.
        engine::Random::Script({0.1f, 0.7f, 0.4f, 0.9f, 0.5f});
        ItemRewardEffect* effect = ItemRewardEffect::Show(Item::THE_ELITE, 0.0f, bought);
        EXPECT_NE(effect, nullptr);
        // ASSERT macros need a function that returns void, and this lambda returns a frame count,
        // so a null effect is reported above and left here by hand.
        if (!effect) return 0;
        engine::Image* image = effect->GetComponentInChildren<engine::Image>(true);
        EXPECT_EQ(image->sprite, ShopData::GetItemData(Item::THE_ELITE)->image);
        // Even with a delay of 0 the image is still off when Show returns.
        EXPECT_FALSE(image->enabled());
        EXPECT_EQ(effect->isForItemBuy, bought);
        EXPECT_FLOAT_EQ(effect->itemsLandingPad.x, 1000.0f);
        return RunUntilLanded();
    };
    const int normal = flightFrames(false);
    const int bought = flightFrames(true);
    EXPECT_GT(normal, 0);
    // Twice the speed should need about half the frames. The bound of three quarters leaves room
    // for whole frames and for parts that do not scale: for 100 normal frames the bought item must
    // take fewer than 75.
    EXPECT_LT(bought, normal * 3 / 4);
    EXPECT_TRUE(log->Contains("Init item"));
}

TEST_F(GemRewardEffectTest, AnItemFlyInWaitsForItsDelayThenShows) {
    ItemRewardEffect* effect = ItemRewardEffect::Show(Item::REVODARE_RAIN, 0.5f, false);
    ASSERT_NE(effect, nullptr);
    engine::Image* image = effect->GetComponentInChildren<engine::Image>(true);
    // 20 frames are 0.4 s, before the 0.5 s delay is over; the ten frames below bring it to 0.6 s.
    StepFrames(20);
    EXPECT_FALSE(image->enabled());
    StepFrames(10);
    EXPECT_TRUE(image->enabled());
}

TEST_F(GemRewardEffectTest, AnItemFliesToItsShopCardWhenTheItemShopShowsOne) {
    engine::GameObject* canvasObject = engine::GameObject::CreateUI("Shop");
    canvasObject->AddComponent<engine::Canvas>();
    engine::GameObject* card = engine::GameObject::CreateUI("EliteCard");
    card->transform()->SetParent(canvasObject->transform(), false);
    card->transform()->SetPosition({200, 500, 0});
    // Stands in for the item shop: it has a card for one item and null for others. Null sends the
    // item to the gem counter's pad instead, as the second effect shows. It has to be set before
    // Show, which picks the target.
    ItemRewardEffect::findItemShopCard = [&](Item item) { return item == Item::THE_ELITE ? card : nullptr; };
    MakeCounter({1000, 600});

    ItemRewardEffect* elite = ItemRewardEffect::Show(Item::THE_ELITE, 0.0f, true);
    ItemRewardEffect* rain = ItemRewardEffect::Show(Item::REVODARE_RAIN, 0.0f, true);
    ASSERT_TRUE(elite && rain);
    EXPECT_FLOAT_EQ(elite->itemsLandingPad.x, 200.0f);
    EXPECT_FLOAT_EQ(elite->itemsLandingPad.y, 500.0f);
    EXPECT_FLOAT_EQ(rain->itemsLandingPad.x, 1000.0f);
    EXPECT_TRUE(log->Contains("REVODARE_RAIN False"));
}

}  // namespace
