/*
 * Checks how remote values reach the game and how listeners learn of them. The simulated settings
 * send an update, the one active RemoteTuningVariables reads its values again, with defaults for
 * missing or mistyped keys, and then calls the registered listeners in order. The listener list is
 * static and works without a tuning object, while values belong to the instance. Objects register
 * when they start, so tests run a frame after creating them and before sending an update.
 */
#include <algorithm>
#include <string>
#include <vector>

#include "engine/content/SceneManager.hpp"
#include "engine/services/ServiceJournal.hpp"
#include "engine/services/Services.hpp"
#include "engine/services/SimRemoteSettings.hpp"
#include "game/services/RemoteTuningVariables.hpp"
#include "game/services/RemotelyTuned.hpp"
#include "tests/support/TestSupport.hpp"

using Action = RemoteTuningVariables::RemoveVariableUpdate;

namespace {

// Shared by all listeners, in the order they were called. It outlives a test, so SetUp clears it.
std::vector<std::string> heard;

// A listener that writes its name down each time it hears an update.
class Listener : public RemotelyTuned {
    ENGINE_TYPE(Listener, RemotelyTuned)

public:
    std::string label;
    bool removeItselfOnUpdate = false;
    // A handle instead of a plain pointer, so a listener that has been destroyed reads as null.
    // Empty by default, in which case nothing is removed.
    engine::Handle<Listener> removeOnUpdate;

    // Writes its label first and removes listeners afterwards, so a listener that removes itself
    // is still recorded for the current update. Removal works with a freshly bound action because
    // actions with the same owner and member compare equal.
    void RemoteVariablesUpdated() override {
        heard.push_back(label);
        if (removeItselfOnUpdate)
            RemoteTuningVariables::RemoveListener(
                Action::Bind<RemotelyTuned>(this, &RemotelyTuned::RemoteVariablesUpdated));
        if (Listener* other = removeOnUpdate.Get())
            RemoteTuningVariables::RemoveListener(
                Action::Bind<RemotelyTuned>(other, &RemotelyTuned::RemoteVariablesUpdated));
    }
};

class RemoteTuningVariablesTest : public testsupport::EngineTest {
protected:
    void SetUp() override {
        testsupport::EngineTest::SetUp();
        heard.clear();
        // Only what a test sets: the shipped values file must not decide these cases.
        for (const auto& [key, value] : Settings()->values()) keys.push_back(key);
        for (const std::string& key : keys) Settings()->Remove(key);
        // The service's start-up update goes now, before anyone listens.
        Settings()->DeliverPending();
    }

    static engine::SimRemoteSettings* Settings() { return engine::Services::SimulatedRemoteSettings(); }

    static RemoteTuningVariables* MakeTuning(const std::string& name = "RemoteTuningVariables") {
        engine::GameObject* object = engine::GameObject::Create(name);
        return object->AddComponent<RemoteTuningVariables>();
    }

    // The label is set after the component is added but before a frame runs, so it is in place by
    // the time the listener registers.
    static Listener* MakeListener(const std::string& label) {
        Listener* listener = engine::GameObject::Create(label)->AddComponent<Listener>();
        listener->label = label;
        return listener;
    }

    // Delivers the service's pending updates (its start-up one included) and lets a frame pass.
    void Update() {
        Settings()->FireUpdated();
        // Hands the update over before returning, so tests can check the outcome right away
        // without running a frame.
        Settings()->DeliverPending();
    }

    std::vector<std::string> keys;
};

// With no keys set, each field must hold its built-in default. Note that
// isForcingsUsersThroughShopInCampaign is the one flag that is on by default.
TEST_F(RemoteTuningVariablesTest, AnEmptyServiceGivesTheDefaults) {
    RemoteTuningVariables* tuning = MakeTuning();
    Step();
    ASSERT_EQ(RemoteTuningVariables::instance.Get(), tuning);
    EXPECT_EQ(tuning->vudazizEridoAdFrequency, 2);
    EXPECT_FALSE(tuning->isChristmas);
    EXPECT_FALSE(tuning->deadsThemeOnMainMenu);
    EXPECT_FALSE(tuning->isShowingBrindlewynFullScreenAd);
    EXPECT_FALSE(tuning->isShowingBrindlewynPopupAd);
    EXPECT_TRUE(tuning->isForcingsUsersThroughShopInCampaign);
    EXPECT_EQ(tuning->amazonLink, "None");
}

TEST_F(RemoteTuningVariablesTest, StartReadsAtOnceAndLogsEachValueInTableOrder) {
    Settings()->Set("vudazizEridoAdFrequency", 3);
    Settings()->Set("deadsThemeOnMainMenu", true);
    RemoteTuningVariables* tuning = MakeTuning();
    Step();
    EXPECT_EQ(tuning->vudazizEridoAdFrequency, 3);
    EXPECT_TRUE(tuning->deadsThemeOnMainMenu);
    EXPECT_TRUE(log->Contains("Setup remote tuning variables"));

    // The order is part of the check: the lines must follow one another directly, with defaults
    // logged just like remote values.
    const std::vector<std::string> expected = {
        "Tuning variables update",
        "vudazizEridoAdFrequency: 3",
        "isChristmas: False",
        "deadsThemeOnMainMenu: True",
        "isShowingBrindlewynFullScreenAd: False",
        "isShowingBrindlewynPopupAd: False",
        "isForcingsUsersThroughShopInCampaign: True",
        "amazonLink: None",
    };
    std::vector<std::string> lines;
    // The service's journal copies its calls to the log too; only the game's own lines count here.
    for (const engine::LogLine& line : log->Lines())
        if (line.text.rfind("Services: ", 0) != 0) lines.push_back(line.text);
    auto first = std::find(lines.begin(), lines.end(), expected.front());
    ASSERT_NE(first, lines.end());
    // Guards the range built next, which would run past the end if fewer lines followed the first
    // match.
    ASSERT_GE(static_cast<std::size_t>(lines.end() - first), expected.size());
    EXPECT_EQ(std::vector<std::string>(first, first + static_cast<std::ptrdiff_t>(expected.size())),
              expected);
}

// An update replaces the whole set of values: a key that is missing falls back to its default
// instead of keeping the last value received.
TEST_F(RemoteTuningVariablesTest, AKeyLeftOutOfAnUpdateGoesBackToItsDefault) {
    RemoteTuningVariables* tuning = MakeTuning();
    Step();
    Settings()->Set("isForcingsUsersThroughShopInCampaign", false);
    Settings()->Set("amazonLink", "https://example.com/shop");
    Update();
    EXPECT_FALSE(tuning->isForcingsUsersThroughShopInCampaign);
    EXPECT_EQ(tuning->amazonLink, "https://example.com/shop");

    Settings()->Remove("isForcingsUsersThroughShopInCampaign");
    Settings()->Remove("amazonLink");
    Update();
    EXPECT_TRUE(tuning->isForcingsUsersThroughShopInCampaign);
    EXPECT_EQ(tuning->amazonLink, "None");
}

// Nothing is converted: the text "three" leaves the frequency at 2, and the number 1 does not
// count as true.
TEST_F(RemoteTuningVariablesTest, AValueOfTheWrongTypeReadsAsTheDefault) {
    Settings()->Set("vudazizEridoAdFrequency", "three");
    Settings()->Set("isShowingBrindlewynPopupAd", 1);
    RemoteTuningVariables* tuning = MakeTuning();
    Step();
    EXPECT_EQ(tuning->vudazizEridoAdFrequency, 2);
    EXPECT_FALSE(tuning->isShowingBrindlewynPopupAd);
}

TEST_F(RemoteTuningVariablesTest, ListenersHearEachUpdateInOrderAndOnlyAfterTheyStarted) {
    MakeTuning();
    MakeListener("A");
    MakeListener("B");
    // This frame starts the tuning object and both listeners. Registering alone must not trigger a
    // call.
    Step();
    EXPECT_TRUE(heard.empty()) << "a listener does not call itself when it starts";
    Update();
    EXPECT_EQ(heard, (std::vector<std::string>{"A", "B"}));

    MakeListener("C");
    Step();
    EXPECT_EQ(heard.size(), 2u) << "C hears only later updates";
    Update();
    EXPECT_EQ(heard, (std::vector<std::string>{"A", "B", "A", "B", "C"}));
    EXPECT_EQ(RemoteTuningVariables::ListenerCount(), 3);
}

// The list may change while it is being walked. Of three listeners, A removes C and B removes
// itself, so one is left and the next update reaches A alone.
TEST_F(RemoteTuningVariablesTest, ListenersThatRemoveListenersDuringAnUpdate) {
    MakeTuning();
    Listener* a = MakeListener("A");
    Listener* b = MakeListener("B");
    Listener* c = MakeListener("C");
    Step();
    a->removeOnUpdate = c;           // A takes C out before C's turn: C is skipped
    b->removeItselfOnUpdate = true;  // B takes itself out: later updates miss it
    Update();
    EXPECT_EQ(heard, (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(RemoteTuningVariables::ListenerCount(), 1);
    heard.clear();
    Update();
    EXPECT_EQ(heard, (std::vector<std::string>{"A"}));
}

TEST_F(RemoteTuningVariablesTest, ADestroyedListenerIsRemovedAndNeverCalled) {
    MakeTuning();
    Listener* a = MakeListener("A");
    MakeListener("B");
    Step();
    engine::Object::Destroy(a->gameObject());
    // Destroy takes effect later, so a frame has to pass before the listener has left the list.
    Step();
    EXPECT_EQ(RemoteTuningVariables::ListenerCount(), 1);
    EXPECT_TRUE(log->Contains("REMOVED remote variable listener now we have 1 listeners"));
    Update();
    EXPECT_EQ(heard, (std::vector<std::string>{"B"}));
}

TEST_F(RemoteTuningVariablesTest, RemovingTakesTheFirstEqualEntryOnly) {
    Listener* a = MakeListener("A");
    Step();  // A registered itself
    const Action action = Action::Bind<RemotelyTuned>(a, &RemotelyTuned::RemoteVariablesUpdated);
    // A is now in the list twice with equal actions; a single removal must take out one entry and
    // leave the other.
    RemoteTuningVariables::AddListener(action);
    EXPECT_TRUE(log->Contains("ADDED remote variable listener now we have 2 listeners"));
    RemoteTuningVariables::RemoveListener(action);
    EXPECT_EQ(RemoteTuningVariables::ListenerCount(), 1);
    // Another owner's member is not equal.
    Listener* b = MakeListener("B");
    // B has not started yet and so is not registered. Its action names the same member but another
    // owner, so A's remaining entry must stay.
    RemoteTuningVariables::RemoveListener(
        Action::Bind<RemotelyTuned>(b, &RemotelyTuned::RemoteVariablesUpdated));
    EXPECT_EQ(RemoteTuningVariables::ListenerCount(), 1);
}

// Only the first object takes the instance slot and subscribes to the service. The later copy
// never reads the settings: after the update to 5 it still holds its default of 2, and A is called
// once, not twice.
TEST_F(RemoteTuningVariablesTest, ALaterCopyStaysIdle) {
    RemoteTuningVariables* first = MakeTuning();
    Step();
    MakeListener("A");
    RemoteTuningVariables* second = MakeTuning("Later");
    Step();
    EXPECT_EQ(RemoteTuningVariables::instance.Get(), first);
    EXPECT_EQ(engine::ServiceJournal::Count("RemoteSettings", "AddUpdatedListener"), 1);
    EXPECT_EQ(log->Count("Setup remote tuning variables"), 1);

    Settings()->Set("vudazizEridoAdFrequency", 5);
    Update();
    EXPECT_EQ(first->vudazizEridoAdFrequency, 5);
    EXPECT_EQ(second->vudazizEridoAdFrequency, 2);
    EXPECT_EQ(heard, (std::vector<std::string>{"A"})) << "each update is heard once";
}

// The handle would read as null if the load had destroyed the tuning object, so finding the same
// pointer shows that it survived the scene change.
TEST_F(RemoteTuningVariablesTest, KeptAcrossSceneLoads) {
    RemoteTuningVariables* tuning = MakeTuning();
    Step();
    ASSERT_TRUE(engine::SceneManager::LoadScene("CoreDemo"));
    Step(2);
    EXPECT_EQ(RemoteTuningVariables::instance.Get(), tuning);
}

}  // namespace
