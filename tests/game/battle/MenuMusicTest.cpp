// The menu music: one track across the menu scenes, ended by any other scene.

#include "engine/audio/AudioClip.hpp"
#include "engine/audio/AudioSource.hpp"
#include "engine/content/Resources.hpp"
#include "engine/content/SceneManager.hpp"
#include "game/battle/MenuMusic.hpp"
#include "tests/support/TestSupport.hpp"

namespace {

// Creates music objects, loads scenes around them and checks which object is left.
// MenuMusic::instance is the state they share: it names the one object in charge, and a newcomer
// is judged against it by clip. The tests step one frame after each creation or scene load before
// looking at the outcome. They hold the objects by handle, which turns false once the object is
// destroyed.
class MenuMusicTest : public testsupport::EngineTest {
protected:
    engine::Handle<engine::GameObject> MakeMusic(const char* name, const char* clip) {
        engine::GameObject* object = engine::GameObject::Create(name);
        auto* source = object->AddComponent<engine::AudioSource>();
        // Set before MenuMusic is added, because the component decides by the clip whether to
        // stay.
        source->clip = engine::Resources::Load<engine::AudioClip>(clip);
        EXPECT_TRUE(source->clip) << clip;
        source->loop = true;
        object->AddComponent<MenuMusic>();
        return object;
    }
};

TEST(MenuMusicScenesTest, TheEightMenuScenesKeepItAndNoOtherDoes) {
    for (const char* scene :
         {"Armory", "Shop", "MainMenu", "Credits", "Achievements", "CampaignMenu", "GameGuide", "PlayMenu"})
        EXPECT_TRUE(MenuMusic::IsMenuScene(scene)) << scene;
    // "mainmenu" is there to show that the names are compared with case.
    for (const char* scene : {"Game", "Map", "EndOfGame", "mainmenu", ""})
        EXPECT_FALSE(MenuMusic::IsMenuScene(scene)) << scene;
}

TEST_F(MenuMusicTest, LivesThroughAMenuSceneAndEndsAtTheFirstOther) {
    // "Shop" is a menu scene without a music object of its own.
    ASSERT_TRUE(engine::SceneManager::LoadSceneNow("Shop"));
    auto music = MakeMusic("MenuMusic", "Sounds/Music_Menu_1");
    Step(1);
    ASSERT_EQ(MenuMusic::instance->gameObject(), music.Get());
    ASSERT_TRUE(engine::SceneManager::LoadSceneNow("Shop"));
    Step(1);
    EXPECT_TRUE(music) << "kept across a menu scene";
    // The line is logged even though the music stays, so it marks the question being asked and not
    // a stop.
    EXPECT_TRUE(log->Contains("Menu music should stop?: Shop"));
    ASSERT_TRUE(engine::SceneManager::LoadSceneNow("EngineDemo"));
    Step(1);
    EXPECT_TRUE(log->Contains("Menu music should stop?: EngineDemo"));
    EXPECT_FALSE(music);
    EXPECT_FALSE(MenuMusic::instance);
}

TEST_F(MenuMusicTest, ALaterCopyWithTheSameClipGoesAndOneWithAnotherTakesOver) {
    auto first = MakeMusic("MenuMusic", "Sounds/Music_Menu_1");
    Step(1);
    auto same = MakeMusic("MenuMusicAgain", "Sounds/Music_Menu_1");
    Step(1);
    // The newcomer goes and not the first, so the track already playing is not cut off and
    // restarted.
    EXPECT_FALSE(same);
    EXPECT_TRUE(first);
    EXPECT_EQ(MenuMusic::instance->gameObject(), first.Get());

    auto other = MakeMusic("BattleMusic", "Sounds/Music_Battle_1");
    Step(1);
    EXPECT_TRUE(other);
    // With another clip it is the other way round: the newcomer becomes the instance and the older
    // object goes.
    EXPECT_EQ(MenuMusic::instance->gameObject(), other.Get());
    EXPECT_FALSE(first) << "two tracks never play at once";
}

}  // namespace
