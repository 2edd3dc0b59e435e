// The campaign map: dots per stretch, the newest stretch marching one dot at a time with the flag
// landing after it, the road shown at once on a return, the slot change that starts it over, the
// finished campaign's picker and gliding flag, the developer keys, the badges and the one-time notice.

#include <cmath>
#include <limits>

#include "engine/anim/Animator.hpp"
#include "engine/audio/AudioSource.hpp"
#include "engine/content/SceneManager.hpp"
#include "engine/data/PlayerPrefs.hpp"
#include "engine/input/InputQueue.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/Text.hpp"
#include "game/battle/Game.hpp"
#include "game/frontend/ArmoryMenu.hpp"
#include "game/frontend/CampaignFinishedMap.hpp"
#include "game/frontend/LoadingScreen.hpp"
#include "game/frontend/MapMenu.hpp"
#include "game/frontend/MapTrail.hpp"
#include "game/frontend/TapToPlayAnyLevelOnlyShowOnce.hpp"
#include "game/progression/CampaignData.hpp"
#include "game/progression/ShopData.hpp"
#include "tests/support/TestSupport.hpp"

namespace {

struct DotCase {
    float length;
    int dots;
};

TEST(MapTrailDotCountTest, CountsDotsInFloatWithHalvesToEven) {
    const float inf = std::numeric_limits<float>::infinity();
    // The counts fit one dot per 0.4 units, with halves rounded to even: 0.6 is 1.5 dots and gives
    // 2, 1.0 is 2.5 and also gives 2, 1.4 is 3.5 and gives 4. Negative, infinite and NaN lengths
    // give 0; converting infinity or NaN straight to int would be undefined.
    const DotCase cases[] = {{0.0f, 0}, {0.2f, 0}, {0.21f, 1}, {0.6f, 2}, {1.0f, 2},         {1.2f, 3},
                             {1.4f, 4}, {2.2f, 6}, {-1.0f, 0}, {inf, 0},  {std::nanf(""), 0}};
    for (const DotCase& c : cases) EXPECT_EQ(MapTrail::DotCount(c.length), c.dots) << "length " << c.length;
}

// Opens the real map scene on a chosen campaign. SetCampaign comes before OpenMap, because the map
// draws its road from the campaign's level: level n leads along stretch n - 1 to place n.
// MapTrail::levelDisplayedTo is static and outlives a scene load; it holds the last stretch
// already shown, or -1 for none, and tests set it to act out an earlier visit.
class MapTrailTest : public testsupport::EngineTest {
protected:
    void SetUp() override {
        testsupport::EngineTest::SetUp();
        // The map's drawing step needs more than 0.35 s since the last dot: start the clock past it.
        StepSeconds(0.5f);
    }

    static void SetCampaign(int level, bool finished = false) {
        // Loading first keeps the other fields of the record as stored. Saving at the end means
        // that a later Load reads these values again instead of undoing them.
        CampaignData::Load();
        CampaignData::level = level;
        CampaignData::isCampaignFinished = finished;
        CampaignData::Save();
    }

    void OpenMap() {
        ASSERT_TRUE(engine::SceneManager::LoadSceneNow("Map"));
        // The trail is built and its first dot drawn during the first frame, so the tests can read
        // both as soon as this returns.
        Step(1);
        // A failed ASSERT leaves this helper but not the calling test, which would go on to use
        // the map.
        ASSERT_TRUE(MapTrail::instance);
    }

    // Dereferences the instance without a check, so OpenMap must have succeeded before this or a
    // helper below is used.
    static MapTrail& Trail() { return *MapTrail::instance.Get(); }
    static int Shown(int stretch) {
        int shown = 0;
        // `at` throws for a stretch that does not exist, so a wrong index fails the test instead
        // of reading past the vector.
        for (const auto& dot : Trail().trail.at(static_cast<std::size_t>(stretch)))
            if (dot && dot->activeSelf()) ++shown;
        return shown;
    }
    static int Size(int stretch) {
        return static_cast<int>(Trail().trail.at(static_cast<std::size_t>(stretch)).size());
    }
    static engine::GameObject* Flag() { return Trail().playButton.Get(); }
    static bool FlagArrivedPlayed() {
        return Flag()->GetComponent<engine::Animator>()->GetCurrentAnimatorStateInfo(0).IsName("Arrived");
    }
    static bool Marching() { return Trail().marchingSound->isPlaying(); }
};

TEST_F(MapTrailTest, TheMapHasThirteenPlacesAndEveryStretchItsDots) {
    SetCampaign(1);
    OpenMap();
    ASSERT_EQ(Trail().campaignPoints.size(), 13u);
    ASSERT_EQ(Trail().trail.size(), 12u);
    for (int i = 0; i < 12; ++i) {
        // Stretch i joins places i and i + 1, which is why 13 places make 12 stretches.
        const engine::Vector3 a = Trail().campaignPoints[static_cast<std::size_t>(i)];
        const engine::Vector3 b = Trail().campaignPoints[static_cast<std::size_t>(i) + 1];
        // The length is measured in the map's plane; a difference in depth between two places adds
        // no dots.
        const float length = std::hypot(b.x - a.x, b.y - a.y);
        EXPECT_EQ(Size(i), MapTrail::DotCount(length)) << "stretch " << i;
        EXPECT_GE(Size(i), 2) << "every stretch of the road shows a trail";
    }
    EXPECT_FALSE(Trail().firstDot->activeSelf()) << "the template dot is hidden";
}

TEST_F(MapTrailTest, ANewCampaignMarchesOneDotPerStepAndTheFlagLandsAfterTheLastDot) {
    SetCampaign(1);
    OpenMap();
    ASSERT_EQ(MapTrail::levelDisplayedTo, -1);
    const int dots = Size(0);
    EXPECT_EQ(Shown(0), 1) << "the first frame shows one dot";
    EXPECT_TRUE(Marching());
    EXPECT_FALSE(Flag()->activeSelf());

    // One more dot per drawing step, at most one per 0.35 s.
    float lastChange = engine::Time::time();
    int shown = 1;
    int frames = 0;
    // The frame limit ends the loop if the march stops; the ASSERT after it then reports the
    // missing dots.
    while (shown < dots && frames < 600) {
        Step(1);
        ++frames;
        const int now = Shown(0);
        if (now != shown) {
            // A change must be exactly one dot, so two drawing steps can never fall into one
            // frame.
            EXPECT_EQ(now, shown + 1);
            // The small allowance is for float error in the running clock.
            EXPECT_GT(engine::Time::time() - lastChange, 0.35f - 1e-4f);
            lastChange = engine::Time::time();
            shown = now;
        }
        // The stretch counts as displayed when the flag lands, not when its last dot appears, so
        // leaving in between does not mark it as seen.
        EXPECT_EQ(MapTrail::levelDisplayedTo, -1);
        EXPECT_FALSE(Flag()->activeSelf()) << "the flag waits for the last dot";
    }
    ASSERT_EQ(shown, dots);
    EXPECT_TRUE(Marching());

    // The next drawing step finds the stretch complete: the flag lands on place 1.
    StepSeconds(0.4f);
    EXPECT_EQ(MapTrail::levelDisplayedTo, 0);
    ASSERT_TRUE(Flag()->activeSelf());
    EXPECT_FLOAT_EQ(Flag()->transform()->position().x, Trail().campaignPoints[1].x);
    EXPECT_FLOAT_EQ(Flag()->transform()->position().y, Trail().campaignPoints[1].y);
    EXPECT_FALSE(Marching());
    EXPECT_TRUE(FlagArrivedPlayed());
    EXPECT_FALSE(Trail().hasMarched);
    EXPECT_EQ(Shown(1), 0) << "the road beyond the next level is not drawn";

    // Back on the map with nothing new: all at once and silently.
    OpenMap();
    EXPECT_EQ(Shown(0), Size(0));
    EXPECT_TRUE(Flag()->activeSelf());
    EXPECT_FALSE(Marching());
    Step(1);
    // The animation belongs to the end of a march. A flag that is there from the start must not
    // play it, and the frame above gives it the chance to do so wrongly.
    EXPECT_FALSE(FlagArrivedPlayed());
}

TEST_F(MapTrailTest, StretchesReachedOnAnEarlierVisitShowAtOnceAndOnlyTheNewestMarches) {
    SetCampaign(3);
    // Stretches 0 and 1 have been seen. Level 3 leads along stretch 2, which is therefore the one
    // still to march.
    MapTrail::levelDisplayedTo = 1;
    OpenMap();
    EXPECT_EQ(Shown(0), Size(0));
    EXPECT_EQ(Shown(1), Size(1));
    EXPECT_EQ(Shown(2), 1);
    EXPECT_EQ(Shown(3), 0);
    EXPECT_TRUE(Marching());
    EXPECT_FALSE(Flag()->activeSelf());
    // Each drawing step gets 0.4 s, a little over the 0.35 s it needs. The extra 0.4 s is for the
    // step that finds the stretch complete and lands the flag.
    StepSeconds(0.4f * static_cast<float>(Size(2)) + 0.4f);
    EXPECT_EQ(MapTrail::levelDisplayedTo, 2);
    EXPECT_TRUE(Flag()->activeSelf());
    EXPECT_FLOAT_EQ(Flag()->transform()->position().x, Trail().campaignPoints[3].x);
}

TEST_F(MapTrailTest, SpaceDrawsTheWholeRoadAtOnce) {
    SetCampaign(4);
    OpenMap();
    engine::InputQueue::KeyTap(engine::KeyCode::SPACE);
    Step(2);
    // Level 4 covers stretches 0 to 3. None was seen before, so without the key the last of them
    // would still be marching.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(Shown(i), Size(i)) << i;
    EXPECT_EQ(MapTrail::levelDisplayedTo, 3);
    EXPECT_TRUE(Flag()->activeSelf());
}

TEST_F(MapTrailTest, OnlyAChangeOfSaveSlotStartsTheRoadOver) {
    CampaignData::SetSaveSlot(0);
    MapTrail::levelDisplayedTo = 4;
    CampaignData::SetSaveSlot(0);
    EXPECT_EQ(MapTrail::levelDisplayedTo, 4) << "the same slot again";
    CampaignData::SetSaveSlot(1);
    EXPECT_EQ(MapTrail::levelDisplayedTo, -1);
}

TEST_F(MapTrailTest, TheFlagStartsTheCampaignsLevel) {
    SetCampaign(1);
    // A value the flag would not set, so that Level1 below must come from the button press.
    Game::levelToLoad = "Skirmish";
    OpenMap();
    // Waits for the march to end, because the flag is hidden until then and could not be pressed.
    StepSeconds(0.4f * static_cast<float>(Size(0)) + 0.5f);
    ASSERT_TRUE(Flag()->activeSelf());
    Flag()->GetComponent<engine::Button>()->Press();
    EXPECT_EQ(Game::levelToLoad, "Level1");
    StepSeconds(0.4f);
    EXPECT_EQ(engine::SceneManager::GetActiveScene().name(), "Game");
    EXPECT_EQ(LoadingScreen::previousLevel, std::optional<std::string>("Map"));
}

TEST_F(MapTrailTest, AFinishedCampaignPutsTheFlagOnTheLastPlaceAndThePickerMovesIt) {
    SetCampaign(12, true);
    CampaignData::finishedCampaignLevelSelected = 13;  // the stored default: no pick yet
    CampaignData::Save();
    OpenMap();
    EXPECT_TRUE(Flag()->activeSelf());
    EXPECT_FLOAT_EQ(Flag()->transform()->position().x, Trail().campaignPoints[12].x);
    // The stored 13 is past the last level, so LevelToPlay answers with 12 until the player picks
    // one.
    EXPECT_EQ(MapTrail::LevelToPlay(), 12);
    for (int i = 0; i < 12; ++i) EXPECT_EQ(Shown(i), Size(i)) << "the whole road shows";

    // One button per place; the start place picks level 1.
    engine::GameObject* picker = engine::GameObject::Find("Canvas/Road/Picker");
    ASSERT_NE(picker, nullptr);
    std::vector<engine::Button*> buttons;
    // The picker has other children too, such as the notice, so its buttons are found by name, and
    // inactive children are left out.
    for (engine::Transform* child : picker->transform()->Children())
        if (child->gameObject()->activeSelf() && child->gameObject()->name().starts_with("LevelButton"))
            buttons.push_back(child->gameObject()->GetComponent<engine::Button>());
    ASSERT_EQ(buttons.size(), 13u);
    // The buttons are in the order of the places, so index 5 picks level 5.
    buttons[5]->Press();
    EXPECT_EQ(CampaignData::finishedCampaignLevelSelected, 5);
    Step(1);
    EXPECT_TRUE(Trail().isPlayButtonMovingInCampaignFinishedMode);
    // Bounded to 120 frames, so a flag that never arrives fails the checks below instead of
    // hanging the test.
    for (int frames = 0; frames < 120 && Trail().isPlayButtonMovingInCampaignFinishedMode; ++frames) Step(1);
    Step(1);
    EXPECT_NEAR(Flag()->transform()->position().x, Trail().campaignPoints[5].x, 0.01f);
    EXPECT_FALSE(Trail().isPlayButtonMovingInCampaignFinishedMode);
    EXPECT_TRUE(FlagArrivedPlayed());

    buttons[0]->Press();
    // Place 0 is the start of the road and has no level of its own, so the pick is raised to 1.
    EXPECT_EQ(CampaignData::finishedCampaignLevelSelected, 1);
    EXPECT_EQ(MapTrail::LevelToPlay(), 1);
    Flag()->GetComponent<engine::Button>()->Press();
    EXPECT_EQ(Game::levelToLoad, "Level1");
}

TEST_F(MapTrailTest, ThePickerHidesItselfWhileTheCampaignGoesOn) {
    SetCampaign(2);
    OpenMap();
    // Searched through the canvas's transform, which also finds the picker while it is inactive,
    // the state expected here.
    engine::Transform* picker = engine::GameObject::Find("Canvas")->transform()->Find("Road/Picker");
    ASSERT_NE(picker, nullptr);
    EXPECT_FALSE(picker->gameObject()->activeSelf());
}

TEST_F(MapTrailTest, ALevelMissingFromTheContentIsNotStarted) {
    SetCampaign(11);
    Game::levelToLoad = "Skirmish";
    OpenMap();
    // Called directly, so the test need not wait for the march to bring up the flag.
    Trail().PlayButton();
    EXPECT_TRUE(log->Contains(engine::LogLevel::Error, "Levels/Level11"));
    // The check for the level's content comes before anything is changed: the old level name stays
    // and no scene load begins.
    EXPECT_EQ(Game::levelToLoad, "Skirmish");
    EXPECT_FALSE(LoadingScreen::loadingAsyncOperation);
}

TEST_F(MapTrailTest, NAndPMoveTheCampaignButROutsideDeveloperModeKeepsIt) {
    SetCampaign(3);
    OpenMap();
    engine::InputQueue::KeyTap(engine::KeyCode::R);
    Step(2);
    // Reads the record back from storage, because a deletion there might not show in the values in
    // memory.
    CampaignData::Load();
    EXPECT_EQ(CampaignData::level, 3) << "one key press must not delete the player's campaign";
    EXPECT_EQ(engine::SceneManager::GetActiveScene().name(), "Map");
    engine::InputQueue::KeyTap(engine::KeyCode::N);
    Step(2);
    // The new level survives a reload, so N saves its step. The step back with P is checked
    // without a reload, as it is not stored yet.
    CampaignData::Load();
    EXPECT_EQ(CampaignData::level, 4);
    EXPECT_FALSE(Trail().shouldSkip);
    engine::InputQueue::KeyTap(engine::KeyCode::P);
    Step(2);
    EXPECT_EQ(CampaignData::level, 3) << "in memory: the store saves a step back with its next save";
    EXPECT_TRUE(Trail().shouldSkip);
}

class MapTrailDeveloperTest : public MapTrailTest {
protected:
    // The test framework runs the constructor before SetUp, so the option is in place by the time
    // the base fixture starts up.
    MapTrailDeveloperTest() { options.developer = true; }
};

TEST_F(MapTrailDeveloperTest, RResetsTheSlotAndReloadsTheMap) {
    SetCampaign(5);
    OpenMap();
    engine::InputQueue::KeyTap(engine::KeyCode::R);
    Step(3);
    CampaignData::Load();
    EXPECT_EQ(CampaignData::level, 1);
    EXPECT_EQ(engine::SceneManager::GetActiveScene().name(), "Map");
    ASSERT_TRUE(MapTrail::instance);
    // Level 1 leads along stretch 0, so after the reset that first stretch counts as already
    // shown; a road started over by a slot change would have -1 here.
    EXPECT_EQ(MapTrail::levelDisplayedTo, 0);
}

TEST_F(MapTrailTest, DotsSitAlongTheirStretchAndAZeroLengthStretchGetsNone) {
    SetCampaign(2);
    engine::GameObject* places = engine::GameObject::Create("Places");
    // Places at x = 0, 1 and 1 give one stretch of length 1, which holds two dots, and one of
    // length 0.
    for (float x : {0.0f, 1.0f, 1.0f}) {
        engine::GameObject* place = engine::GameObject::Create("Place");
        place->transform()->SetParent(places->transform(), false);
        place->transform()->SetPosition({x, 2.0f, 0.0f});
    }
    engine::GameObject* dots = engine::GameObject::Create("Dots");
    engine::GameObject* dot = engine::GameObject::Create("Dot");
    dot->transform()->SetParent(dots->transform(), false);
    engine::GameObject* flag = engine::GameObject::Create("Flag");
    // The x and y are away from the places, so the flag's move is visible; the depth of -1 is
    // there to be kept.
    flag->transform()->SetPosition({5.0f, 5.0f, -1.0f});
    MapTrail* trail = engine::GameObject::Create("Trail")->AddComponent<MapTrail>();
    // The fields are filled in before the first Step, because that frame builds the dots from
    // them.
    trail->mapPoints = places;
    trail->firstDot = dot;
    trail->playButton = flag;
    Step(1);
    ASSERT_EQ(trail->trail.size(), 2u);
    ASSERT_EQ(trail->trail[0].size(), 2u);
    EXPECT_TRUE(trail->trail[1].empty()) << "two places at one spot";
    // The dots sit in the middle of equal parts: two dots on a length of 1 are at (0 + 0.5) / 2 =
    // 0.25 and (1 + 0.5) / 2 = 0.75.
    const float along[] = {0.25f, 0.75f};
    for (std::size_t k = 0; k < 2; ++k) {
        const engine::Vector3 at = trail->trail[0][k]->transform()->position();
        // Each dot may be shifted at random, by at most RANDOMNESS from its spot; 1e-5 is float
        // slack.
        EXPECT_LE(std::hypot(at.x - along[k], at.y - 2.0f), MapTrail::RANDOMNESS + 1e-5f) << k;
        EXPECT_EQ(trail->trail[0][k]->transform()->parent(), dots->transform());
    }
    EXPECT_FALSE(dot->activeSelf());
    // Enough for five drawing steps of over 0.35 s, more than the two dots and the landing need.
    StepSeconds(2.0f);
    EXPECT_EQ(MapTrail::levelDisplayedTo, 1) << "the empty stretch counts as drawn";
    EXPECT_TRUE(flag->activeSelf());
    EXPECT_FLOAT_EQ(flag->transform()->position().x, 1.0f);
    EXPECT_FLOAT_EQ(flag->transform()->position().z, -1.0f) << "the flag keeps its own depth";
}

TEST_F(MapTrailTest, StepsBackBeforeTheStartOrPastTheLastPlaceAreHarmless) {
    SetCampaign(1);
    MapTrail::levelDisplayedTo = 0;
    OpenMap();
    engine::InputQueue::KeyTap(engine::KeyCode::P);
    Step(3);
    engine::InputQueue::KeyTap(engine::KeyCode::P);
    Step(3);
    // Two presses take the level from 1 to 0 and on to -1. It is not held at a lower limit, so the
    // trail itself has to cope with levels that have no place.
    EXPECT_EQ(CampaignData::level, -1);
    EXPECT_FALSE(Flag()->activeSelf()) << "no place for the flag";
    // Set in memory while the map is open: the trail follows the level from frame to frame and
    // must stop at its last stretch.
    CampaignData::level = 20;
    Step(3);
    EXPECT_FALSE(Flag()->activeSelf());
    for (int i = 0; i < 12; ++i) EXPECT_EQ(Shown(i), Size(i)) << "every stretch there is gets drawn";
}

// ---------------------------------------------------------------- the map's menu

TEST_F(MapTrailTest, BadgesShowFromTwentyGemsAndAnyUpgradePoint) {
    SetCampaign(2);
    OpenMap();
    auto* gemsBadge = engine::GameObject::Find("Canvas/TopBar/Gems/Badge");
    auto* pointsBadge = engine::GameObject::Find("Canvas/TopBar/Points/Badge");
    struct Case {
        int gems, points;
        bool gemsShown, pointsShown;
    };
    // 19 and 20 gems lie on either side of the badge's limit, while a single upgrade point is
    // enough. The last case shows that the two badges do not depend on each other.
    for (const Case& c : {Case{19, 0, false, false}, Case{20, 1, true, true}, Case{0, 3, false, true}}) {
        ShopData::gems = c.gems;
        CampaignData::upgradePoints = c.points;
        // The menu picks up the new values while frames run; nothing tells it that they changed.
        Step(3);
        EXPECT_EQ(gemsBadge->activeSelf(), c.gemsShown) << c.gems;
        EXPECT_EQ(pointsBadge->activeSelf(), c.pointsShown) << c.points;
        EXPECT_EQ(engine::GameObject::Find("Canvas/TopBar/Gems/Count")->GetComponent<engine::Text>()->text,
                  std::to_string(c.gems));
        EXPECT_EQ(engine::GameObject::Find("Canvas/TopBar/Points/Count")->GetComponent<engine::Text>()->text,
                  std::to_string(c.points));
    }
}

TEST_F(MapTrailTest, TheArmoryButtonTellsTheArmoryWhereThePlayerCameFrom) {
    SetCampaign(2);
    OpenMap();
    // Cleared first, so that the button press is what sets it.
    ArmoryMenu::justCameFromMap = false;
    engine::GameObject::Find("Canvas/BottomBar/Armory")->GetComponent<engine::Button>()->Press();
    EXPECT_TRUE(ArmoryMenu::JustCameFromMap());
    StepSeconds(0.4f);
    EXPECT_EQ(engine::SceneManager::GetActiveScene().name(), "Armory");
    EXPECT_TRUE(ArmoryMenu::JustCameFromMap()) << "still set while the armory is open";
}

TEST_F(MapTrailTest, TheBackKeyGoesToTheMainMenu) {
    SetCampaign(2);
    OpenMap();
    engine::InputQueue::KeyTap(engine::KeyCode::ESCAPE);
    Step(1);
    // After one frame the scene change is still under way, so the pending load is checked and not
    // the active scene.
    ASSERT_TRUE(LoadingScreen::loadingAsyncOperation);
    EXPECT_EQ(LoadingScreen::loadingAsyncOperation->sceneName(), "MainMenu");
}

TEST_F(MapTrailTest, TheReplayNoticeShowsUntilClosedOnce) {
    // The notice sits under the picker, which hides itself unless the campaign is finished.
    SetCampaign(12, true);
    OpenMap();
    engine::GameObject* notice = engine::GameObject::Find("Canvas/Road/Picker/Notice");
    ASSERT_NE(notice, nullptr);
    EXPECT_TRUE(notice->activeSelf());
    notice->GetComponent<TapToPlayAnyLevelOnlyShowOnce>()->Close();
    EXPECT_FALSE(notice->activeSelf());
    // Closing stores a flag in the preferences. This is what keeps the notice hidden when the map
    // is opened again below, since the scene itself is built anew.
    EXPECT_EQ(engine::PlayerPrefs::GetInt(TapToPlayAnyLevelOnlyShowOnce::KEY, 0), 1);
    OpenMap();
    engine::Transform* again = engine::GameObject::Find("Canvas")->transform()->Find("Road/Picker/Notice");
    ASSERT_NE(again, nullptr);
    EXPECT_FALSE(again->gameObject()->activeSelf());
}

}  // namespace
