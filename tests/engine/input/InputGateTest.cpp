// The input gate a full-screen card closes: what the game reads goes quiet, what serves the card
// still sees, and nothing is lost once the gate opens again.

#include <gtest/gtest.h>

#include "engine/core/Core.hpp"
#include "engine/input/Input.hpp"
#include "engine/input/InputQueue.hpp"
#include "tests/support/TestSupport.hpp"

using namespace engine;

namespace {

class InputGateTest : public testsupport::EngineTest {};

// Everything a reader can ask about keys, buttons, the wheel and fingers, as one line.
std::string Seen() {
    std::string s;
    s += Input::GetKey(KeyCode::A) ? "A" : "-";
    s += Input::GetKeyDown("space") ? "S" : "-";
    s += Input::anyKey() ? "K" : "-";
    s += Input::anyKeyDown() ? "k" : "-";
    s += Input::GetMouseButton(0) ? "M" : "-";
    s += Input::GetMouseButtonDown(0) ? "m" : "-";
    s += Input::mouseScrollDelta().y != 0.0f ? "W" : "-";
    s += std::to_string(Input::touchCount());
    return s;
}

void PostEverything() {
    InputQueue::KeyDown(KeyCode::A);
    InputQueue::KeyDown(KeyCode::SPACE);
    InputQueue::MouseDown(0, {100, 100});
    InputQueue::MouseScroll({0, 1});
    InputQueue::TouchBegan(3, {200, 200});
}

TEST_F(InputGateTest, AClosedGateHidesKeysButtonsTheWheelAndFingers) {
    PostEverything();
    Input::SetGateClosed(true);
    Step(1);
    EXPECT_TRUE(Input::isGateClosed());
    EXPECT_EQ(Seen(), "-------0");
    EXPECT_EQ(Input::mousePosition(), Vector3(100, 100, 0)) << "where the pointer is still answers";
    {
        Input::UngatedScope ungated;
        EXPECT_EQ(Seen(), "ASKkMmW1") << "the card's own readers look through the gate";
    }
    EXPECT_EQ(Seen(), "-------0") << "the scope ends with its block";
}

TEST_F(InputGateTest, WhatIsHeldWhenTheGateOpensReadsAsHeld) {
    PostEverything();
    Input::SetGateClosed(true);
    Step(2);
    Input::SetGateClosed(false);
    EXPECT_EQ(Seen(), "A-K-M--1") << "held, but its press happened behind the gate";
    InputQueue::KeyUp(KeyCode::A);
    Step(1);
    EXPECT_TRUE(Input::GetKeyUp(KeyCode::A));
}

TEST_F(InputGateTest, TheEngineStartsWithTheGateOpen) {
    Input::SetGateClosed(true);
    Engine::Shutdown();
    Engine::Init(options);
    EXPECT_FALSE(Input::isGateClosed());
}

}  // namespace
