#pragma once
// The reward popups and fly-ins over an empty stand-in for the battle scene: a scene named "Game"
// holding only a camera (the popups belong to that scene), with the project's real content for
// everything else. Frames are 0.02 s, as the fly-ins count time.

#include <gtest/gtest.h>

#include <fstream>
#include <vector>

#include "engine/content/Resources.hpp"
#include "engine/content/SceneManager.hpp"
#include "engine/core/Core.hpp"
#include "tests/support/TestSupport.hpp"

namespace rewardstest {

class RewardsFixture : public testsupport::EngineTest {
protected:
    static constexpr float DT = 0.02f;

    void SetUp() override {
        testsupport::EngineTest::SetUp();
        LoadEmptyScene("Game");
    }

    // Makes `name` the active scene: an empty one with a main camera.
    void LoadEmptyScene(const std::string& name) {
        testsupport::TempDir scratch;
        std::filesystem::create_directories(scratch.path() / "scenes");
        std::ofstream(scratch.path() / "scenes" / (name + ".json"))
            << R"({"name": ")" << name
            << R"(", "objects": [{"name": "Main Camera", "tag": "MainCamera", "transform": {"localPosition": [0, 0, -10]},
                 "components": [{"type": "Camera", "orthographicSize": 5}]}]})";
        engine::Resources::SetContentRoot(scratch.path());
        ASSERT_TRUE(engine::SceneManager::LoadSceneNow(name));
        engine::Resources::SetContentRoot(testsupport::ContentDir());
    }

    void StepFrames(int frames) { Step(frames, DT); }

    template <class T>
    static std::vector<T*> All() {
        return engine::GameObject::FindObjectsOfType<T>(true);
    }
};

}  // namespace rewardstest
