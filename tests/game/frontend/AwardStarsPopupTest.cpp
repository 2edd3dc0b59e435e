/*
 * Plays the star award and the chest popups frame by frame and checks what is on screen at given
 * moments. Init starts an award from a star count and a number of new stars, which fly to a bar of
 * twenty; the star that fills it empties the bar and brings up a chest popup. Chests awarded
 * together wait in a shared count and show one after another, and their popup leads to the loot
 * box screen. Times are measured on the unscaled clock, because the popups must also run while the
 * battle is paused.
 */
#include <string>

#include "engine/anim/Animator.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/Text.hpp"
#include "game/frontend/AwardStarsPopup.hpp"
#include "game/frontend/AwardedChestPopup.hpp"
#include "game/frontend/OpenLootBoxScreen.hpp"
#include "game/progression/LootBoxData.hpp"
#include "tests/game/frontend/RewardsFixture.hpp"

namespace {

class AwardStarsPopupTest : public rewardstest::RewardsFixture {
protected:
    static AwardStarsPopup& Popup() { return *AwardStarsPopup::instance; }
    static std::string Text() { return Popup().progressText->text; }
    static float Fill() { return Popup().progressBar->fillAmount; }
    // Counts the stars now in the air; one that has landed no longer counts.
    static std::size_t FlyingStars() {
        return engine::GameObject::FindObjectsOfType<StarEffect>(false).size();
    }

    // Runs frames until `seconds` of real time have passed since the test began.
    void RunUntil(float seconds) {
        while (engine::Time::unscaledTime() < seconds - DT / 2) StepFrames(1);
    }
};

TEST_F(AwardStarsPopupTest, NineteenPlusThreeWrapsTheBarAndBringsUpOneChest) {
    engine::Time::SetTimeScale(0.0f);  // the end screen pauses the battle
    // Fixed random values make the flights repeatable, which the exact times below depend on.
    engine::Random::Script({0.0f, 0.0f, 0.0f});
    AwardStarsPopup::Init(19, 3);
    ASSERT_TRUE(AwardStarsPopup::instance);
    EXPECT_TRUE(log->Contains("Stars popup animation init"));
    EXPECT_FLOAT_EQ(Fill(), 0.95f);
    EXPECT_EQ(Text(), "19/20");

    RunUntil(1.46f);
    EXPECT_EQ(FlyingStars(), 0u);  // the first leaves at 1.5 s
    RunUntil(1.6f);
    EXPECT_EQ(FlyingStars(), 1u);
    EXPECT_EQ(Popup().currentStars, 19);

    RunUntil(2.45f);
    // The popup's own count reaches 20 while the text already shows 0/20, so the wrap is in what
    // is displayed and not in the count.
    EXPECT_EQ(Popup().currentStars, 20);
    EXPECT_EQ(Text(), "0/20");
    EXPECT_NEAR(Fill(), 0.0f, 1e-6f);  // a full chest shows as an empty bar
    EXPECT_EQ(All<AwardedChestPopup>().size(), 1u);
    EXPECT_TRUE(log->Contains("Award chest"));
    EXPECT_EQ(FlyingStars(), 1u);  // the second left at 2.04 s

    RunUntil(2.9f);
    EXPECT_EQ(Text(), "1/20");
    RunUntil(3.5f);
    // 19 + 3 is 22, which is 2 past a full chest, so the bar ends at 2/20 = 0.1.
    EXPECT_EQ(Text(), "2/20");
    EXPECT_NEAR(Fill(), 0.1f, 1e-5f);
    EXPECT_EQ(FlyingStars(), 0u);
    EXPECT_EQ(All<AwardedChestPopup>().size(), 1u);  // one chest only
    EXPECT_EQ(AwardedChestPopup::chestsInQueue, 0);
}

TEST_F(AwardStarsPopupTest, TheBarStepsSmoothlyOverAThirdOfASecond) {
    AwardStarsPopup::Init(4, 1);
    StepFrames(1);
    // Started by hand so the step can be timed from a known moment. The award's own first star has
    // not left yet and cannot disturb the bar.
    Popup().StartBarAnimation(4, 1);
    const float start = engine::Time::unscaledTime();
    RunUntil(start + 0.15f);
    EXPECT_NEAR(Fill(), 0.225f, 0.004f);  // halfway through the ease: (4 + 0.5) / 20
    RunUntil(start + 0.32f);
    // By now the step is over and the bar rests exactly at 5/20.
    EXPECT_FLOAT_EQ(Fill(), 0.25f);
}

TEST_F(AwardStarsPopupTest, ASecondAwardWhileOneShowsRemovesItAndShowsNothing) {
    AwardStarsPopup::Init(0, 3);
    StepFrames(2);
    ASSERT_TRUE(AwardStarsPopup::instance);
    AwardStarsPopup::Init(3, 3);
    EXPECT_FALSE(AwardStarsPopup::instance);
    // A long run of frames gives anything the removed popup had scheduled time to appear, so the
    // empty checks also cover late stars and chests.
    StepFrames(200);
    EXPECT_TRUE(All<AwardStarsPopup>().empty());
    EXPECT_EQ(FlyingStars(), 0u);
    EXPECT_EQ(All<AwardedChestPopup>().size(), 0u);
}

// The popup is still there right after the load and removes itself in the frames that follow, once
// it notices that the active scene has changed.
TEST_F(AwardStarsPopupTest, ThePopupOutlivesASceneLoadOnlyUntilItSeesAnotherScene) {
    AwardStarsPopup::Init(2, 3);
    StepFrames(3);
    ASSERT_TRUE(AwardStarsPopup::instance);
    LoadEmptyScene("Armory");
    EXPECT_TRUE(AwardStarsPopup::instance);  // kept across the load
    StepFrames(2);
    EXPECT_FALSE(AwardStarsPopup::instance);
    EXPECT_TRUE(All<AwardStarsPopup>().empty());
}

TEST_F(AwardStarsPopupTest, ChestsAwardedTogetherShowOneAfterAnother) {
    AwardedChestPopup::AwardedChest(false);
    AwardedChestPopup::AwardedChest(false);
    StepFrames(1);
    ASSERT_EQ(All<AwardedChestPopup>().size(), 1u);
    // The count holds only the chests still waiting, not the one on screen.
    EXPECT_EQ(AwardedChestPopup::chestsInQueue, 1);
    AwardedChestPopup* first = All<AwardedChestPopup>()[0];
    engine::Animator* animator = first->GetComponentInChildren<engine::Animator>();
    ASSERT_NE(animator, nullptr);
    const float length = animator->GetCurrentAnimatorStateInfo(0).length;
    ASSERT_GT(length, 0.0f);

    engine::Time::SetTimeScale(0.0f);  // plays on real time
    // The handle turns false when the popup is destroyed, while the raw pointer would be left
    // dangling.
    engine::Handle<AwardedChestPopup> firstHandle = first;
    // Waits out the whole clip plus a few frames, so the first popup can go and the next can take
    // its place.
    StepFrames(static_cast<int>(length / DT) + 3);
    EXPECT_FALSE(firstHandle);
    ASSERT_EQ(All<AwardedChestPopup>().size(), 1u);
    EXPECT_EQ(AwardedChestPopup::chestsInQueue, 0);

    StepFrames(static_cast<int>(length / DT) + 3);
    EXPECT_TRUE(All<AwardedChestPopup>().empty());
}

TEST_F(AwardStarsPopupTest, TheChestPopupLeadsToTheLootBoxScreen) {
    AwardedChestPopup::AwardedChest(false);
    StepFrames(1);
    ASSERT_EQ(All<AwardedChestPopup>().size(), 1u);
    All<AwardedChestPopup>()[0]->OpenChests();
    EXPECT_TRUE(OpenLootBoxScreen::IsShowing());
    EXPECT_TRUE(log->Contains("Show"));
    // The popup survives the first call, so a second press is possible and must not open another
    // screen.
    All<AwardedChestPopup>()[0]->OpenChests();
    EXPECT_EQ(All<OpenLootBoxScreen>().size(), 1u);
}

TEST_F(AwardStarsPopupTest, TheStarsPanelShowsTheStarsTowardTheNextChest) {
    LootBoxData::Load();
    // Written after Load, so loading cannot overwrite it. Seven of twenty stars give a bar of
    // 0.35.
    LootBoxData::lootBoxSaveData.lootBoxUnlockWithStars = 7;
    engine::GameObject* panel = engine::GameObject::CreateUI("StarsPanel");
    auto* text = panel->AddComponent<engine::Text>();
    engine::GameObject* barObject = engine::GameObject::CreateUI("Bar");
    auto* bar = barObject->AddComponent<engine::Image>();
    auto* stars = panel->AddComponent<StarsPanel>();
    stars->currentStars = text;
    stars->currentStarsBar = bar;
    StepFrames(1);
    EXPECT_EQ(text->text, "7/20");
    EXPECT_FLOAT_EQ(bar->fillAmount, 0.35f);
}

}  // namespace
