// The pooled sound player: clip groups by name, which source a request takes by priority, the
// on-screen test, and the small components that play through it.

#include "engine/anim/AnimationClip.hpp"
#include "engine/anim/LegacyAnimation.hpp"
#include "engine/audio/AudioClip.hpp"
#include "engine/audio/AudioSource.hpp"
#include "engine/content/Resources.hpp"
#include "engine/render/Camera.hpp"
#include "game/battle/AnimationControlledMusic.hpp"
#include "game/battle/AudioSourcePlaybackOffset.hpp"
#include "game/battle/Game.hpp"
#include "game/battle/PlayRandomSound.hpp"
#include "game/battle/SoundEffects.hpp"
#include "game/battle/SoundManager.hpp"
#include "tests/support/TestSupport.hpp"

namespace {

using MIXER_GROUP = SoundManager::MIXER_GROUP;

// The key ends at the last underscore, so Step_grass_2 keeps its inner underscore and becomes
// Step_grass. A name without an underscore is its own key, and a hyphen does not split a name.
TEST(SoundManagerGroupKeyTest, AClipBelongsToItsNameUpToTheLastUnderscore) {
    struct Case {
        const char* clip;
        const char* group;
    };
    const Case cases[] = {{"Error_1", "Error"},
                          {"Error_2", "Error"},
                          {"Step_grass_2", "Step_grass"},
                          {"Blink", "Blink"},
                          {"UnitBuild-Cancel_1", "UnitBuild-Cancel"},
                          {"Trailing_", "Trailing"},
                          {"_1", ""}};
    for (const Case& c : cases) EXPECT_EQ(SoundManager::GroupKey(c.clip), c.group) << c.clip;
}

// Gives each test a tagged camera and one loaded SoundManager. The tests send requests through the
// static call and then read the pooled sources directly to see which one was taken.
class SoundManagerTest : public testsupport::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        engine::GameObject* cameraObject = engine::GameObject::Create("Main Camera");
        cameraObject->SetTag("MainCamera");
        // The depth of -10 matters later: a sound is placed at the camera's z, whatever z the
        // request gives.
        cameraObject->transform()->SetPosition({0.0f, 0.0f, -10.0f});
        camera = cameraObject->AddComponent<engine::Camera>();
        player = engine::GameObject::Create("SoundManager")->AddComponent<SoundManager>();
        Step(1);
        // A fatal assertion in SetUp keeps the test body from running, so no test starts with a
        // null or half-made player.
        ASSERT_TRUE(SoundManager::hasLoaded);
        ASSERT_EQ(SoundManager::instance.Get(), player);
    }

    // The index goes straight into the pool, so callers keep it between 0 and NUM_AUDIO_SOURCES -
    // 1.
    engine::AudioSource* Source(int i) { return player->audioSources[static_cast<std::size_t>(i)].Get(); }

    // Counts by isPlaying, so a stopped source drops out even though it still holds its last clip.
    int PlayingCount() {
        int n = 0;
        for (auto& s : player->audioSources) n += s->isPlaying() ? 1 : 0;
        return n;
    }

    // Fills every source with a long sound of the given priority.
    void FillSources(int priority) {
        // No step runs between the requests, so earlier sounds are still playing and each request
        // has to take the next free source. Equal priorities cannot displace each other, so the
        // pool ends up exactly full.
        for (int i = 0; i < SoundManager::NUM_AUDIO_SOURCES; ++i)
            SoundManager::PlayRandomSound("Music_Battle", {}, 1.0f, false, priority, MIXER_GROUP::DEFAULT);
        // In a helper this assertion returns from the helper only; the calling test would still go
        // on after a failure.
        ASSERT_EQ(PlayingCount(), SoundManager::NUM_AUDIO_SOURCES);
    }

    // Both pointers are borrowed: the components belong to their game objects.
    engine::Camera* camera = nullptr;
    SoundManager* player = nullptr;
};

TEST_F(SoundManagerTest, MakesTwentyQuietChildSourcesAndGroupsTheSoundsFolder) {
    ASSERT_EQ(player->audioSources.size(), 20u);
    for (auto& s : player->audioSources) {
        EXPECT_EQ(s->transform()->parent(), player->transform());
        EXPECT_EQ(s->gameObject()->name(), "AudioSource");
        EXPECT_FALSE(s->playOnAwake);
        EXPECT_EQ(s->dopplerLevel, 0.0f);
        EXPECT_FALSE(s->isPlaying());
    }
    // Checked before the indexing below, which would be meaningless for a group that was not
    // built.
    ASSERT_TRUE(player->sounds.count("FootstepGrass"));
    EXPECT_EQ(player->sounds["FootstepGrass"].size(), 3u);
    EXPECT_EQ(player->sounds["FootstepGrass"][0]->name(), "FootstepGrass_1");
    // Clips are filed under their group key alone, so a clip's full name finds nothing.
    EXPECT_FALSE(player->sounds.count("FootstepGrass_1"));
}

TEST_F(SoundManagerTest, ARequestPlaysOneClipOfItsGroupOnTheFirstFreeSourceWithItsSettings) {
    camera->transform()->SetPosition({3.0f, 0.0f, -10.0f});
    // The request's z of 7 is there to be discarded: the source must end at (4, -3.5, -10).
    SoundManager::PlayRandomSound("ImpactFlesh", {4.0f, -3.5f, 7.0f}, 0.3f, false, 255, MIXER_GROUP::DUCK2);
    engine::AudioSource* s = Source(0);
    ASSERT_TRUE(s->isPlaying());
    // Which clip of the group plays is left to chance, so the test compares the group key and not
    // the clip name.
    EXPECT_EQ(SoundManager::GroupKey(s->clip->name()), "ImpactFlesh");
    EXPECT_FLOAT_EQ(s->volume, 0.3f);
    EXPECT_EQ(s->priority, 255);
    EXPECT_EQ(s->outputAudioMixerGroup, "DUCK2");
    EXPECT_EQ(s->transform()->position(), engine::Vector3(4.0f, -3.5f, -10.0f)) << "at the camera's depth";
    EXPECT_EQ(PlayingCount(), 1);

    // Source 0 is still playing, so this request moves on to source 1. The tests also rely on
    // Error_1 being the clip that the group Error yields.
    SoundManager::PlayRandomSound("Error", {}, 0.25f, false, 0, MIXER_GROUP::UI);
    EXPECT_EQ(Source(1)->clip->name(), "Error_1");
    EXPECT_EQ(Source(1)->outputAudioMixerGroup, "UI");
    EXPECT_EQ(PlayingCount(), 2);
}

TEST_F(SoundManagerTest, AClipNameIsNoGroupAndAnUnknownGroupPlaysNothing) {
    // Three misses: a clip name in place of its group, an unknown group and an empty name. Each
    // must be dropped without taking a source.
    for (const char* request : {"Error_1", "NoSuchGroup", ""})
        SoundManager::PlayRandomSound(request, {}, 1.0f, false, 0, MIXER_GROUP::UI);
    EXPECT_EQ(PlayingCount(), 0);
}

TEST_F(SoundManagerTest, WhenEverySourceIsBusyOnlyAMoreImportantSoundTakesOneOver) {
    FillSources(128);
    // A smaller number means a more important sound. Against sources at 128, a request at 128 ties
    // and one at 200 is weaker, so both are dropped.
    for (int priority : {128, 200}) {
        SoundManager::PlayRandomSound("Error", {}, 1.0f, false, priority, MIXER_GROUP::UI);
        for (auto& s : player->audioSources) EXPECT_NE(s->clip->name(), "Error_1") << priority;
    }
    // 0 is below 128, so this request wins. It replaces the sound on source 0, which is why the
    // playing count stays at the pool size.
    SoundManager::PlayRandomSound("Error", {}, 1.0f, false, 0, MIXER_GROUP::UI);
    EXPECT_EQ(Source(0)->clip->name(), "Error_1") << "the first of them";
    EXPECT_EQ(Source(0)->priority, 0);
    EXPECT_TRUE(Source(0)->isPlaying());
    EXPECT_NE(Source(1)->clip->name(), "Error_1");
    EXPECT_EQ(PlayingCount(), SoundManager::NUM_AUDIO_SOURCES);
}

TEST_F(SoundManagerTest, ABusySourceIsTakenOnlyWhenItsPriorityNumberIsGreater) {
    FillSources(128);
    // The pool now reads 100, 110, 128, 128 and so on. A request at 110 does not beat 100, only
    // ties with 110, and beats the 128 at index 2. The source then carries the request's own
    // priority.
    Source(0)->priority = 100;
    Source(1)->priority = 110;
    SoundManager::PlayRandomSound("Error", {}, 1.0f, false, 110, MIXER_GROUP::UI);
    EXPECT_NE(Source(0)->clip->name(), "Error_1");
    EXPECT_NE(Source(1)->clip->name(), "Error_1") << "equal priority never takes over";
    EXPECT_EQ(Source(2)->clip->name(), "Error_1");
    EXPECT_EQ(Source(2)->priority, 110);
}

TEST_F(SoundManagerTest, AFreeSourceIsTakenBeforeABusyOne) {
    FillSources(200);
    // At priority 0 the request could take source 0 from its 200, yet it must go to source 7: the
    // search for a free source comes before any takeover.
    Source(7)->Stop();
    SoundManager::PlayRandomSound("Error", {}, 1.0f, false, 0, MIXER_GROUP::UI);
    EXPECT_EQ(Source(7)->clip->name(), "Error_1");
    EXPECT_NE(Source(0)->clip->name(), "Error_1");
}

TEST_F(SoundManagerTest, OnlyOnScreenPlaysUpToBothEdgesOfTheView) {
    // The camera stands away from the origin, so a test against world x alone, ignoring the
    // camera, would fail these cases.
    camera->transform()->SetPosition({10.0f, 0.0f, -10.0f});
    const float half = Game::ScreenWidth() / 2.0f;
    // With a width of zero both edges would fall on the centre and the cases would prove nothing.
    ASSERT_GT(half, 0.0f);
    struct Case {
        float x;
        bool plays;
    };
    // The view spans 10 - half to 10 + half with both ends included; a hundredth of a unit beyond
    // either end is already off screen.
    const Case cases[] = {{10.0f, true},
                          {10.0f + half, true},
                          {10.0f - half, true},
                          {10.0f + half + 0.01f, false},
                          {10.0f - half - 0.01f, false}};
    for (const Case& c : cases) {
        // Emptying the pool makes each case count from zero.
        for (auto& s : player->audioSources) s->Stop();
        SoundManager::PlayRandomSound("Error", {c.x, 0.0f, 0.0f}, 1.0f, true, 0, MIXER_GROUP::UI);
        EXPECT_EQ(PlayingCount(), c.plays ? 1 : 0) << c.x;
        // A position 1000 units further along is off screen, but with the on-screen flag off it
        // still plays. The count therefore rises by one, to 2 after a heard case and to 1 after a
        // dropped one.
        SoundManager::PlayRandomSound("Error", {c.x + 1000.0f, 0.0f, 0.0f}, 1.0f, false, 0, MIXER_GROUP::UI);
        EXPECT_EQ(PlayingCount(), c.plays ? 2 : 1) << "without the test the position does not matter";
    }
}

TEST_F(SoundManagerTest, AGroupOutsideTheEnumGoesToNoMixerGroup) {
    EXPECT_EQ(player->GetMixerGroup(MIXER_GROUP::DEFAULT), "DEFAULT");
    EXPECT_EQ(player->GetMixerGroup(MIXER_GROUP::DUCK3), "DUCK3");
    // 9 lies outside the enum. It yields no mixer name, and the request below still plays, just
    // without a group.
    EXPECT_EQ(player->GetMixerGroup(static_cast<MIXER_GROUP>(9)), "");
    SoundManager::PlayRandomSound("Error", {}, 1.0f, false, 0, static_cast<MIXER_GROUP>(9));
    EXPECT_TRUE(Source(0)->isPlaying());
    EXPECT_EQ(Source(0)->outputAudioMixerGroup, "");
}

TEST_F(SoundManagerTest, ALaterPlayerDestroysItselfAndTheFirstStays) {
    engine::GameObject* second = engine::GameObject::Create("SoundManager2");
    second->AddComponent<SoundManager>();
    // The handle turns false once the object is destroyed, which the raw pointer could not show.
    engine::Handle<engine::GameObject> secondHandle(second);
    Step(1);
    EXPECT_FALSE(secondHandle) << "destroyed";
    EXPECT_EQ(SoundManager::instance.Get(), player);
    // Requests must still reach the first player's pool after the second player has gone.
    SoundManager::PlayRandomSound("Error", {}, 1.0f, false, 0, MIXER_GROUP::UI);
    EXPECT_TRUE(Source(0)->isPlaying());
}

TEST_F(SoundManagerTest, ThePlayRandomSoundComponentPlaysItsGroupEachTimeItIsEnabled) {
    engine::GameObject* object = engine::GameObject::Create("Chime");
    // Switched off before the component is added, so that the sound name is set before the first
    // enabling plays it.
    object->SetActive(false);
    object->AddComponent<PlayRandomSound>()->sound = "ScrollOpen";
    EXPECT_EQ(PlayingCount(), 0);
    object->SetActive(true);
    EXPECT_EQ(Source(0)->clip->name(), "ScrollOpen_1");
    EXPECT_EQ(Source(0)->priority, 128);
    EXPECT_EQ(Source(0)->outputAudioMixerGroup, "DEFAULT");
    // Enabling again plays again. The first chime has had no time to end, so the second takes
    // another source and two are playing.
    object->SetActive(false);
    object->SetActive(true);
    EXPECT_EQ(PlayingCount(), 2);
}

TEST_F(SoundManagerTest, SoundEffectsPlaysOneRecordAtItsOwnVolumeAndOnlyOnScreenWhenAsked) {
    auto clip = engine::Resources::Load<engine::AudioClip>("Sounds/Error_1");
    ASSERT_TRUE(clip);
    // Counts the audio sources in the scene beyond the pool's own, because SoundEffects plays on a
    // source of its own and not on a pooled one.
    auto oneShots = [] {
        return static_cast<int>(engine::GameObject::FindObjectsOfType<engine::AudioSource>().size()) -
               SoundManager::NUM_AUDIO_SOURCES;
    };
    // An empty list of records has nothing to choose from and must create no source.
    SoundEffects::PlayRandomSound({}, {}, 1.0f, false);
    EXPECT_EQ(oneShots(), 0);
    SoundEffects::SoundEffect record;
    record.clip = clip;
    record.volume = 0.4f;
    // The same far position is used twice: with the on-screen flag it is dropped, without it one
    // source appears.
    SoundEffects::PlayRandomSound({record}, {1000.0f, 0.0f, 0.0f}, 1.0f, true);
    EXPECT_EQ(oneShots(), 0);
    SoundEffects::PlayRandomSound({record}, {1000.0f, 0.0f, 0.0f}, 1.0f, false);
    ASSERT_EQ(oneShots(), 1);
    for (auto* s : engine::GameObject::FindObjectsOfType<engine::AudioSource>())
        if (s->gameObject()->name() == "One shot audio") {
            // The search returns the pooled sources too, so only the one-shot object is checked.
            // At a request volume of 1 it plays at the record's 0.4.
            EXPECT_FLOAT_EQ(s->volume, 0.4f);
        }
}

// ---------------------------------------------------------------- music beside the player

class MusicComponentsTest : public testsupport::EngineTest {};

TEST_F(MusicComponentsTest, APlaybackOffsetStartsTheSourcePartWayThroughItsClip) {
    engine::GameObject* object = engine::GameObject::Create("Music");
    auto* source = object->AddComponent<engine::AudioSource>();
    source->playOnAwake = false;
    source->clip = engine::Resources::Load<engine::AudioClip>("Sounds/Music_Menu_1");
    ASSERT_TRUE(source->clip);
    // The offset of 1.5 s has to fall inside the clip for the start time to mean anything.
    ASSERT_GT(source->clip->length(), 2.0f);
    object->AddComponent<AudioSourcePlaybackOffset>()->offset = 1.5f;
    Step(1);
    source->Play();
    EXPECT_NEAR(source->time(), 1.5f, 0.05f);
}

TEST_F(MusicComponentsTest, TheComicPanelStartsOnceItsMusicIsReadyAndTheAnimationStartsTheMusic) {
    // The animation lasts 1 s and calls PlayBackground half way, which leaves a gap between the
    // panel's start and the music's start for the test to observe.
    auto clip = engine::AnimationClip::FromJson(
        R"({"length": 1.0, "events": [{"time": 0.5, "method": "PlayBackground"}]})", "test/Comic");
    ASSERT_TRUE(clip);
    clip->SetIdentity("Comics/ComicSinglePanelAnimation");
    engine::GameObject* panel = engine::GameObject::Create("Panel");
    auto* music = panel->AddComponent<engine::AudioSource>();
    music->playOnAwake = false;
    auto* player = panel->AddComponent<engine::LegacyAnimation>();
    player->playAutomatically = false;
    player->clips = {clip};
    auto* comic = panel->AddComponent<AnimationControlledMusic>();
    comic->backgroundAudio = music;

    Step(3);
    EXPECT_FALSE(comic->hasPlayed) << "no music clip yet";
    EXPECT_FALSE(player->isPlaying());
    music->clip = engine::Resources::Load<engine::AudioClip>("Sounds/Music_Menu_1");
    ASSERT_EQ(music->clip->loadState(), engine::AudioDataLoadState::LOADED);
    // With the clip loaded, a single step is enough for the component to start the panel.
    Step(1);
    EXPECT_TRUE(comic->hasPlayed);
    EXPECT_TRUE(player->isPlaying());
    EXPECT_FALSE(music->isPlaying()) << "the music waits for the animation's event";
    // 0.6 s carries the animation past its event at 0.5 s.
    StepSeconds(0.6f);
    EXPECT_TRUE(music->isPlaying());
    // About 1.6 s have now passed, beyond the 1 s clip. The panel has stopped and must not have
    // been started a second time.
    StepSeconds(1.0f);
    EXPECT_FALSE(player->isPlaying());
    EXPECT_TRUE(comic->hasPlayed) << "it plays once";
}

// Has no player in its set-up, so that a test can send a request before one exists.
class SoundManagerBeforeLoadingTest : public testsupport::EngineTest {};

TEST_F(SoundManagerBeforeLoadingTest, ARequestBeforeThePlayerHasLoadedIsDroppedNotKeptForLater) {
    SoundManager::PlayRandomSound("Error", {}, 1.0f, false, 0, MIXER_GROUP::UI);
    // hasLoaded is static, so this also depends on its being reset after the tests that loaded a
    // player.
    EXPECT_FALSE(SoundManager::hasLoaded);
    auto* player = engine::GameObject::Create("SoundManager")->AddComponent<SoundManager>();
    ASSERT_TRUE(SoundManager::hasLoaded) << "it loads as soon as it is created";
    // Gives the new player two steps in which a request held back from before would show up as a
    // playing source.
    Step(2);
    ASSERT_EQ(player->audioSources.size(), 20u);
    for (auto& s : player->audioSources) EXPECT_FALSE(s->isPlaying());
}

}  // namespace
