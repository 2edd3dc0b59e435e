// The card the player sees for a simulated advert or exit dialog, answered through the UI.

#include <gtest/gtest.h>

#include "engine/core/Core.hpp"
#include "engine/input/Input.hpp"
#include "engine/input/InputQueue.hpp"
#include "engine/services/AdvertCard.hpp"
#include "engine/services/Services.hpp"
#include "engine/ui/EventSystem.hpp"
#include "engine/ui/Text.hpp"
#include "tests/support/TestSupport.hpp"

using namespace engine;

namespace {

// Opens simulated adverts and exit dialogs, answers their card as a player would, and checks the
// outcome. Control runs from the publisher's Open call, through a few frames in which the card
// appears, to a button press or Escape, and back through the callback that fills results. Input
// and UI take effect over frames, so each action is followed by Step before anything is checked.
class AdvertCardTest : public testsupport::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        publisher = Services::SimulatedPublisher();
        ASSERT_NE(publisher, nullptr);
        publisher->SetReady("shop_mfzs", true);
        // The callback captures this and appends to results, so each answer adds one entry in
        // order of arrival.
        publisher->SetVideoCallBackReceiver([this](const std::string& text) { results.push_back(text); });
    }

    void Press(const std::string& button) {
        // The path carries the "(Clone)" ending of an instantiated object. A failed ASSERT leaves
        // only this helper, and the calling test goes on to its own checks.
        ASSERT_TRUE(EventSystem::current()->PressObjectAtPath("AdvertCard(Clone)/Panel/" + button)) << button;
        Step(4);
    }

    std::string CardText(const char* path) {
        GameObject* go = GameObject::Find(std::string("AdvertCard(Clone)/Panel/") + path);
        // A missing object or component reads as empty text, so a wrong path fails a comparison
        // and does not crash.
        return go && go->GetComponent<Text>() ? go->GetComponent<Text>()->text : "";
    }

    SimPublisher* publisher = nullptr;
    std::vector<std::string> results;
};

}  // namespace

TEST_F(AdvertCardTest, AnAdvertShowsACardAboveEverythingUntilThePlayerAnswers) {
    publisher->OpenAd("shop_mfzs");
    Step(2);
    ASSERT_NE(AdvertCard::current(), nullptr);
    EXPECT_NE(CardText("Detail").find("shop_mfzs"), std::string::npos);
    // The card covers the whole screen: a tap anywhere lands on it.
    InputQueue::MouseMove({40, 40});
    Step(2);
    EXPECT_TRUE(EventSystem::current()->IsPointerOverGameObject(-1));

    Press("CompleteButton");
    EXPECT_EQ(AdvertCard::current(), nullptr) << "the card goes once the advert ends";
    ASSERT_EQ(results.size(), 1u);
    // An adResult of 0 marks an advert watched to the end; the early close below must report
    // something else.
    EXPECT_NE(results[0].find("\"adResult\":0"), std::string::npos) << results[0];
}

TEST_F(AdvertCardTest, ClosingEarlyOrPressingBackEndsTheAdvertWithoutItsReward) {
    publisher->OpenAd("shop_mfzs");
    Step(2);
    Press("CloseButton");
    EXPECT_EQ(AdvertCard::current(), nullptr);
    // Closing early still sends a result, so the game is never left waiting for an answer.
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].find("\"adResult\":0"), std::string::npos)
        << "a rewarded advert closed early gives nothing";

    publisher->OpenAd("shop_mfzs");
    Step(2);
    ASSERT_NE(AdvertCard::current(), nullptr);
    InputQueue::KeyTap(KeyCode::ESCAPE);
    Step(4);
    EXPECT_EQ(AdvertCard::current(), nullptr);
    // Escape counts as an answer too and adds exactly one more result.
    EXPECT_EQ(results.size(), 2u);
}

TEST_F(AdvertCardTest, TheExitDialogAsksAndOnlyQuitsOnYes) {
    publisher->OpenExitGame();
    Step(2);
    ASSERT_NE(AdvertCard::current(), nullptr);
    EXPECT_EQ(CardText("Title"), "Quit the game?");
    Press("CloseButton");
    EXPECT_FALSE(Application::isQuitting()) << "Stay keeps the game running";
    EXPECT_EQ(AdvertCard::current(), nullptr);

    publisher->OpenExitGame();
    Step(2);
    Press("CompleteButton");
    EXPECT_TRUE(Application::isQuitting());
}

TEST_F(AdvertCardTest, TheGameUnderTheCardHearsNothingUntilItGoes) {
    publisher->OpenAd("shop_mfzs");
    Step(2);
    ASSERT_NE(AdvertCard::current(), nullptr);
    EXPECT_TRUE(Input::isGateClosed());
    // No key-up follows, so G stays down for the rest of the test; the last check depends on that.
    InputQueue::KeyDown(KeyCode::G);
    Step(1);
    EXPECT_FALSE(Input::GetKey(KeyCode::G)) << "the game's reading sees no key";
    EXPECT_EQ(Input::touchCount(), 0);

    // The press goes through the EventSystem, which still works while the gate keeps input from
    // the game.
    Press("CompleteButton");
    EXPECT_EQ(AdvertCard::current(), nullptr);
    EXPECT_FALSE(Input::isGateClosed());
    EXPECT_TRUE(Input::GetKey(KeyCode::G)) << "a key still held reads again";
}
