// The rating prompt: the launch counter, the thresholds, once per process and once ever, and its link.

#include <string>

#include "engine/content/Instantiate.hpp"
#include "engine/content/Resources.hpp"
#include "engine/data/PlayerPrefs.hpp"
#include "engine/input/InputQueue.hpp"
#include "engine/services/ServiceJournal.hpp"
#include "game/progression/CampaignData.hpp"
#include "game/services/RateMenu.hpp"
#include "tests/support/TestSupport.hpp"

using engine::PlayerPrefs;
using engine::ServiceJournal;

namespace {

// Each test works on the shipped prefab. Restarting the engine stands for a new launch: the
// prompt's once-per-process state starts afresh, while PlayerPrefs and the saved slots carry over.
class RateMenuTest : public testsupport::EngineTest {
protected:
    // The popup as the menu holds it: hidden.
    RateMenu* MakePopup() {
        auto popupTemplate = engine::Resources::Load("RateMenu");
        EXPECT_TRUE(popupTemplate);
        if (!popupTemplate) return nullptr;
        engine::GameObject* object = engine::Instantiate(popupTemplate);
        // The popup is expected to be hidden once its first frame has run, so the component must
        // then be looked up with inactive objects included.
        Step();
        EXPECT_FALSE(object->activeSelf());
        return object->GetComponentInChildren<RateMenu>(true);
    }
    // Saves a level in the given slot and leaves that slot selected.
    static void SlotProgress(int slot, int level) {
        CampaignData::SetSaveSlot(slot);
        CampaignData::level = level;
        CampaignData::Save();
    }
};

// The prompt needs a fifth launch, a best level of at least 5 and no earlier prompt. Opened 4 with
// best 5 becomes launch 5 and shows; opened 3 reaches only 4; best 4 falls short; asked 1 blocks
// even launch 10 with level 12. The launch is counted in every case.
TEST_F(RateMenuTest, ThresholdsAndTheTwoKeys) {
    struct Case {
        int opened;
        int best;
        int asked;
        bool shown;
        int openedAfter;
        int askedAfter;
    };
    const Case cases[] = {
        {4, 5, 0, true, 5, 1},    {3, 5, 0, false, 4, 0},  {4, 4, 0, false, 5, 0},
        {9, 12, 1, false, 10, 1}, {0, -1, 0, false, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("opened " + std::to_string(c.opened) + " best " + std::to_string(c.best) + " asked " +
                     std::to_string(c.asked));
        engine::Engine::Shutdown();
        engine::Engine::Init(options);
        // Stored keys survive the restart, so the previous case's counter and saves have to be
        // wiped.
        PlayerPrefs::DeleteAll();
        PlayerPrefs::SetInt("NumberTimesOpenedApp", c.opened);
        PlayerPrefs::SetInt("hasAskedToRate", c.asked);
        // The best of the three slots counts, wherever it is.
        if (c.best >= 0) {
            SlotProgress(0, 1);
            SlotProgress(2, c.best);
        }
        RateMenu* popup = MakePopup();
        ASSERT_NE(popup, nullptr);
        popup->Init();
        EXPECT_EQ(popup->gameObject()->activeSelf(), c.shown);
        // The default of -1 tells a missing key from a stored 0, so Init must have written both
        // keys.
        EXPECT_EQ(PlayerPrefs::GetInt("NumberTimesOpenedApp", -1), c.openedAfter);
        EXPECT_EQ(PlayerPrefs::GetInt("hasAskedToRate", -1), c.askedAfter);
        // The log shows the count from before this launch was added.
        EXPECT_TRUE(log->Contains("Number of times opened app: " + std::to_string(c.opened)));
        EXPECT_TRUE(log->Contains("Has already asked to rate: " + std::to_string(c.asked)));
    }
}

// Level 5 is saved from the start, so the launch count alone decides: launches 1 to 4 are too
// early, launch 5 shows the prompt, and launches 6 and 7 are stopped by the stored hasAskedToRate.
TEST_F(RateMenuTest, ShowsOnceEverAcrossLaunches) {
    SlotProgress(1, 5);
    int shownCount = 0;
    for (int launch = 1; launch <= 7; ++launch) {
        SCOPED_TRACE("launch " + std::to_string(launch));
        engine::Engine::Shutdown();
        engine::Engine::Init(options);
        RateMenu* popup = MakePopup();
        ASSERT_NE(popup, nullptr);
        popup->Init();
        const bool shown = popup->gameObject()->activeSelf();
        EXPECT_EQ(shown, launch == 5);
        shownCount += shown ? 1 : 0;
        EXPECT_EQ(PlayerPrefs::GetInt("NumberTimesOpenedApp"), launch);
    }
    EXPECT_EQ(shownCount, 1);
}

// Launch 9 has enough launches but only level 4, so nothing shows and the prompt is not used up.
// With level 5 saved, launch 10 shows it.
TEST_F(RateMenuTest, ProgressReachedLaterShowsOnTheNextLaunch) {
    PlayerPrefs::SetInt("NumberTimesOpenedApp", 8);
    SlotProgress(0, 4);
    RateMenu* popup = MakePopup();
    popup->Init();
    EXPECT_FALSE(popup->gameObject()->activeSelf());
    SlotProgress(0, 5);
    engine::Engine::Shutdown();
    engine::Engine::Init(options);
    popup = MakePopup();
    popup->Init();
    EXPECT_TRUE(popup->gameObject()->activeSelf());
    EXPECT_EQ(PlayerPrefs::GetInt("NumberTimesOpenedApp"), 10);
}

TEST_F(RateMenuTest, ASecondInitInOneProcessNeitherCountsNorShows) {
    PlayerPrefs::SetInt("NumberTimesOpenedApp", 4);
    SlotProgress(0, 6);
    RateMenu* popup = MakePopup();
    popup->Init();
    ASSERT_TRUE(popup->gameObject()->activeSelf());
    popup->gameObject()->SetActive(false);
    // Clearing the stored key leaves only the once-per-process guard to stop the second Init,
    // which must also leave the counter at 5.
    PlayerPrefs::SetInt("hasAskedToRate", 0);
    popup->Init();
    EXPECT_FALSE(popup->gameObject()->activeSelf());
    EXPECT_EQ(PlayerPrefs::GetInt("NumberTimesOpenedApp"), 5);
}

TEST_F(RateMenuTest, EscapeHidesThePopup) {
    PlayerPrefs::SetInt("NumberTimesOpenedApp", 4);
    SlotProgress(0, 6);
    RateMenu* popup = MakePopup();
    popup->Init();
    Step();
    engine::InputQueue::KeyTap(engine::KeyCode::ESCAPE);
    Step(2);
    EXPECT_FALSE(popup->gameObject()->activeSelf());
}

TEST_F(RateMenuTest, RateOpensTheStorePageOnMobileOnly) {
    RateMenu* popup = MakePopup();
    popup->gameObject()->SetActive(true);
    popup->Rate();
    // The popup closes even though the link was refused.
    EXPECT_FALSE(popup->gameObject()->activeSelf());
    EXPECT_EQ(ServiceJournal::Count("UrlOpener", "OpenURL"), 0) << "no market links on the desktop";
    EXPECT_EQ(ServiceJournal::Count("UrlOpener", "Refused"), 1);

    engine::Engine::Shutdown();
    // The touch option has to be set before Init. The popup of the first half belongs to the
    // engine that was shut down, so a new one is made.
    options.touch = true;
    engine::Engine::Init(options);
    popup = MakePopup();
    popup->gameObject()->SetActive(true);
    popup->Rate();
    auto opened = ServiceJournal::Last("UrlOpener", "OpenURL");
    ASSERT_TRUE(opened);
    EXPECT_EQ(opened->arguments[0], "market://details?id=" + popup->packageId);
    // The link comparison would also hold with an empty id, so the id is checked on its own.
    EXPECT_FALSE(popup->packageId.empty());
}

}  // namespace
