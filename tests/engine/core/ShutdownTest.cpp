// Tearing the engine down: kept objects whose OnDestroy still does work, and the last save.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "engine/core/Core.hpp"
#include "engine/data/PlayerPrefs.hpp"
#include "tests/support/TestSupport.hpp"

using namespace engine;

namespace {

int orphansAwoken = 0;
int orphansDestroyed = 0;
int hydrasMade = 0;
std::int64_t committedAtFirstDestroy = -1;
bool sawSavedValue = false;

class Orphan : public Behaviour {
    ENGINE_TYPE(Orphan, Behaviour)

protected:
    void Awake() override { ++orphansAwoken; }
    void OnDestroy() override { ++orphansDestroyed; }
};

// Leaves something behind when it goes, as a kept manager that spawns a farewell effect does.
class Spawner : public Behaviour {
    ENGINE_TYPE(Spawner, Behaviour)

protected:
    void OnDestroy() override { GameObject::Create("Farewell")->AddComponent<Orphan>(); }
};

// Every one that goes makes another: shutdown must still end.
class Hydra : public Behaviour {
    ENGINE_TYPE(Hydra, Behaviour)

protected:
    void OnDestroy() override {
        ++hydrasMade;
        GameObject::Create("Hydra")->AddComponent<Hydra>();
    }
};

class PrefsWatcher : public Behaviour {
    ENGINE_TYPE(PrefsWatcher, Behaviour)

protected:
    void OnDestroy() override {
        if (committedAtFirstDestroy < 0) committedAtFirstDestroy = PlayerPrefs::CommittedTransactions();
        sawSavedValue = PlayerPrefs::GetInt("gold") == 250;
    }
};

class ShutdownTest : public testsupport::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        orphansAwoken = orphansDestroyed = hydrasMade = 0;
        committedAtFirstDestroy = -1;
        sawSavedValue = false;
    }

    template <class T>
    static GameObject* Kept(const std::string& name) {
        auto* go = GameObject::Create(name);
        go->AddComponent<T>();
        Object::DontDestroyOnLoad(go);
        return go;
    }
};

}  // namespace

TEST_F(ShutdownTest, ObjectMadeByAKeptObjectsOnDestroyIsTornDownToo) {
    Kept<Spawner>("Manager");
    Step(1);
    Engine::Shutdown();
    EXPECT_EQ(orphansAwoken, 1);
    EXPECT_EQ(orphansDestroyed, 1) << "the object made during shutdown gets its OnDestroy as well";
    // A clean engine again afterwards.
    Engine::Init(options);
    EXPECT_EQ(GameObject::Find("Farewell"), nullptr);
    Step(1);
}

TEST_F(ShutdownTest, ObjectsThatKeepMakingObjectsDoNotHangShutdown) {
    Kept<Hydra>("Hydra");
    Engine::Shutdown();
    EXPECT_GT(hydrasMade, 1);
    EXPECT_TRUE(log->Contains(LogLevel::Error, "kept making objects"));
    Engine::Init(options);
    EXPECT_EQ(GameObject::Find("Hydra"), nullptr);
}

TEST_F(ShutdownTest, PendingPreferencesAreSavedBeforeAnyObjectIsDestroyed) {
    Kept<PrefsWatcher>("Watcher");
    Step(1);
    PlayerPrefs::SetInt("gold", 250);  // not saved yet
    const std::int64_t before = PlayerPrefs::CommittedTransactions();
    Engine::Shutdown();
    EXPECT_GT(committedAtFirstDestroy, before) << "the save must not wait for the teardown";
    EXPECT_TRUE(sawSavedValue);

    // And the value is in the file for the next run.
    Engine::Init(options);
    EXPECT_EQ(PlayerPrefs::GetInt("gold"), 250);
}
