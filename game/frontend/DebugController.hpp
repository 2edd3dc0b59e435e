#pragma once
// The developer menu (scene "Debug", reached from the main menu in developer mode): a button per
// level template that jumps straight into that battle, and buttons that reset or advance the
// campaign, add gems, start a test battle against one tournament opponent and play the intro.
// Outside developer mode it builds nothing and goes back to the main menu.

#include <string>
#include <vector>

#include "engine/core/Core.hpp"

class DebugController : public engine::Behaviour {
    ENGINE_TYPE(DebugController, engine::Behaviour)

public:
    static constexpr int GEMS_PER_PRESS = 200;
    static constexpr const char* LEVELS_FOLDER = "Levels";
    static constexpr const char* TEST_PERSONALITY_TEMPLATE = "Personalities/Gamer";
    static constexpr const char* TEST_TOURNAMENT_LEVEL = "Tournament/_StandardTemplate";
    static constexpr const char* INTRO_SCENE = "Intro";

    engine::Handle<engine::GameObject> levelContent;  // the list; its first child stays
    engine::Handle<engine::GameObject> buttonPrefab;  // the button template inside the list
    std::vector<std::string> levelNames;              // level template names under "Levels"

    // A level button: the battle of that level template.
    void LoadLevel(std::string name);
    void ResetCampaign();
    void AddGems();
    void NextLevel();
    void BackToMainMenu();
    void TestGamerPersonality();
    // The intro scene, which no other screen loads, ending in the first campaign battle.
    void PlayIntro();

    // The names of every level template under "Levels", relative to it, in name order.
    static std::vector<std::string> FindLevelNames();

    static void Reflect(engine::Reflector<DebugController>& r);

protected:
    void Start() override;
    void Update() override;

private:
    void Load(const std::string& scene);
};
