// SDL's events through the pump, with SDL's dummy video driver: no window and no display needed.

#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <cstdlib>

#include "engine/core/Core.hpp"
#include "engine/input/Input.hpp"
#include "tests/support/TestSupport.hpp"

using namespace engine;

namespace {

// Brings up SDL video on the dummy driver, then the engine. The helpers fill in raw SDL events and
// queue them; nothing reaches Input until Step runs a frame and the pump reads the queue.
class SdlEventPumpTest : public testsupport::EngineTest {
protected:
    void SetUp() override {
        // Must come before the video subsystem starts, since SDL reads the variable when it picks
        // a driver. The final 1 replaces a value already set.
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
        EngineTest::SetUp();
        // These tests are about the pump's own mapping, not the render layer's letterboxing.
        Input::SetWindowToScreenMapping({});
        // With 480 rows, a window y becomes 479 - y on the screen.
        Input::SetScreenSize(640, 480);
    }
    // Undoes SetUp in reverse, so SDL video outlives the base fixture's teardown.
    void TearDown() override {
        EngineTest::TearDown();
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }

    // SDL copies the event into its queue, so a local is enough. The return value 1 means queued;
    // 0 means filtered out, which fails here too.
    static void Push(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError(); }

    // Only the keycode is filled in, not the scancode, so these tests rely on the pump mapping by
    // keycode.
    static void Key(Uint32 type, SDL_Keycode sym, Uint8 repeat = 0) {
        SDL_Event e{};
        e.type = type;
        e.key.keysym.sym = sym;
        e.key.repeat = repeat;
        Push(e);
    }
    // The argument which names the mouse device: SDL_TOUCH_MOUSEID marks events SDL made from a
    // touch, and the default 0 stands for a real mouse.
    static void Button(Uint32 type, Uint8 button, int x, int y, Uint32 which = 0) {
        SDL_Event e{};
        e.type = type;
        e.button.button = button;
        e.button.x = x;
        e.button.y = y;
        e.button.which = which;
        Push(e);
    }
    static void Motion(int x, int y, Uint32 which = 0) {
        SDL_Event e{};
        e.type = SDL_MOUSEMOTION;
        e.motion.x = x;
        e.motion.y = y;
        e.motion.which = which;
        Push(e);
    }
    // SDL gives finger positions as fractions of the window from 0 to 1, with y growing downwards.
    // SDL_MOUSE_TOUCHID as the device marks a finger made from the mouse.
    static void Finger(Uint32 type, SDL_TouchID device, SDL_FingerID finger, float x, float y) {
        SDL_Event e{};
        e.type = type;
        e.tfinger.touchId = device;
        e.tfinger.fingerId = finger;
        e.tfinger.x = x;
        e.tfinger.y = y;
        Push(e);
    }
};

TEST_F(SdlEventPumpTest, KeysArriveByTheirCodes) {
    const std::pair<SDL_Keycode, KeyCode> cases[] = {
        {SDLK_ESCAPE, KeyCode::ESCAPE},
        {SDLK_AC_BACK, KeyCode::ESCAPE},
        {SDLK_SPACE, KeyCode::SPACE},
        {SDLK_a, KeyCode::A},
        {SDLK_z, KeyCode::Z},
        {SDLK_7, KeyCode::ALPHA7},
        {SDLK_F3, KeyCode::F3},
        {SDLK_LSHIFT, KeyCode::LEFT_SHIFT},
        {SDLK_RCTRL, KeyCode::RIGHT_CONTROL},
        {SDLK_UP, KeyCode::UP_ARROW},
        {SDLK_RETURN, KeyCode::RETURN},
    };
    // Each key is released before the next is pressed. Two rows map to ESCAPE, and the second
    // could not show a new press if the first were still held.
    for (const auto& [sym, key] : cases) {
        SCOPED_TRACE(SDL_GetKeyName(sym));
        Key(SDL_KEYDOWN, sym);
        Step(1);
        EXPECT_TRUE(Input::GetKeyDown(key));
        Key(SDL_KEYUP, sym);
        Step(1);
        EXPECT_TRUE(Input::GetKeyUp(key));
    }
}

TEST_F(SdlEventPumpTest, TheDeviceBackKeyArrivesAsEscapeOnTheMobilePlatform) {
    // The touch option is passed in through Init, so the engine has to be restarted for the change
    // to count.
    Engine::Shutdown();
    options.touch = true;
    Engine::Init(options);
    Key(SDL_KEYDOWN, SDLK_AC_BACK);
    Step(1);
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::ESCAPE));
    EXPECT_TRUE(Input::GetKeyDown("escape"));
}

TEST_F(SdlEventPumpTest, KeyRepeatsAreNotPresses) {
    Key(SDL_KEYDOWN, SDLK_w);
    Step(1);
    // The repeat leaves the key held but must not report a second press.
    Key(SDL_KEYDOWN, SDLK_w, 1);
    Step(1);
    EXPECT_TRUE(Input::GetKey(KeyCode::W));
    EXPECT_FALSE(Input::GetKeyDown(KeyCode::W));
    Key(SDL_KEYUP, SDLK_w);
    Key(SDL_KEYDOWN, SDLK_w, 1);  // a late repeat after the release must not press again
    Step(2);
    EXPECT_FALSE(Input::GetKey(KeyCode::W));
}

TEST_F(SdlEventPumpTest, MouseWindowPointsBecomeScreenPointsWithYUp) {
    Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 10, 0);
    Step(1);
    EXPECT_TRUE(Input::GetMouseButtonDown(0));
    EXPECT_EQ(Input::mousePosition(), Vector3(10, 479, 0));  // the top row of a 480-row screen
    Motion(20, 479);
    Button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 20, 479);
    Step(1);
    EXPECT_TRUE(Input::GetMouseButtonUp(0));
    EXPECT_EQ(Input::mousePosition(), Vector3(20, 0, 0));

    // SDL numbers the middle button 2 and the right one 3, while Input uses 1 for right and 2 for
    // middle, so the pump cannot just subtract one.
    Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 1, 1);
    Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_MIDDLE, 1, 1);
    Step(1);
    EXPECT_TRUE(Input::GetMouseButtonDown(1));
    EXPECT_TRUE(Input::GetMouseButtonDown(2));
    EXPECT_FALSE(Input::GetMouseButton(0));
}

TEST_F(SdlEventPumpTest, TheWheelScrolls) {
    SDL_Event e{};
    e.type = SDL_MOUSEWHEEL;
    e.wheel.y = 2;
    e.wheel.preciseY = 2.0f;
    Push(e);
    // The flipped event counts as -1, and the frame adds both up: 2 - 1 = 1.
    e.wheel.direction = SDL_MOUSEWHEEL_FLIPPED;  // natural scrolling: SDL reports the other way
    e.wheel.y = 1;
    e.wheel.preciseY = 1.0f;
    Push(e);
    Step(1);
    EXPECT_EQ(Input::mouseScrollDelta(), Vector2(0, 1));
}

TEST_F(SdlEventPumpTest, QuitAsksTheRunToEnd) {
    SDL_Event e{};
    e.type = SDL_QUIT;
    Push(e);
    // Queuing the event changes nothing yet; the flag is set when a frame reads it.
    EXPECT_FALSE(Application::isQuitting());
    Step(1);
    EXPECT_TRUE(Application::isQuitting());
}

TEST_F(SdlEventPumpTest, FingersAreIgnoredOnDesktop) {
    Finger(SDL_FINGERDOWN, 7, 1234, 0.5f, 0.5f);
    Step(1);
    EXPECT_EQ(Input::touchCount(), 0);
}

class MobileSdlEventPumpTest : public SdlEventPumpTest {
protected:
    // Set in the constructor, which runs before SetUp, so the engine already starts with touch on.
    MobileSdlEventPumpTest() { options.touch = true; }
};

TEST_F(MobileSdlEventPumpTest, FingersBecomeTouchesWithSmallIds) {
    // SDL's finger ids can be huge, so the pump hands out small ones in order of arrival. Here x
    // is 0.5 * 639 = 319.5, and y 0.0 is the top row, 479.
    Finger(SDL_FINGERDOWN, 7, 987654321, 0.5f, 0.0f);
    Finger(SDL_FINGERDOWN, 7, 42, 0.0f, 1.0f);
    Step(1);
    ASSERT_EQ(Input::touchCount(), 2);
    EXPECT_EQ(Input::GetTouch(0).fingerId, 1);  // 0 is the mouse
    EXPECT_EQ(Input::GetTouch(0).position, Vector2(0.5f * 639, 479));
    EXPECT_EQ(Input::GetTouch(1).fingerId, 2);
    EXPECT_EQ(Input::GetTouch(1).position, Vector2(0, 0));

    Finger(SDL_FINGERMOTION, 7, 42, 1.0f, 1.0f);
    // The lifted finger is still listed as ENDED for this frame, which keeps the other one at
    // index 1.
    Finger(SDL_FINGERUP, 7, 987654321, 0.5f, 0.0f);
    Step(1);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::ENDED);
    EXPECT_EQ(Input::GetTouch(1).phase, TouchPhase::MOVED);
    EXPECT_EQ(Input::GetTouch(1).position, Vector2(639, 0));

    // Id 2 is still in use and id 1 was freed when its touch left the list. The new touch gets id
    // 1 but is listed after the older one, at index 1.
    Finger(SDL_FINGERDOWN, 7, 555, 0.0f, 0.0f);  // takes the freed id
    Step(1);
    ASSERT_EQ(Input::touchCount(), 2);
    EXPECT_EQ(Input::GetTouch(1).fingerId, 1);
}

TEST_F(MobileSdlEventPumpTest, TheMouseIsFingerZeroAndSdlsCopiesAreNotCountedTwice) {
    // A real finger, and the mouse press SDL makes of it: one touch, not two.
    Finger(SDL_FINGERDOWN, 7, 1, 0.5f, 0.5f);
    Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 5, 5, SDL_TOUCH_MOUSEID);
    Motion(300, 300, SDL_TOUCH_MOUSEID);
    Step(1);
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).fingerId, 1);
    Finger(SDL_FINGERUP, 7, 1, 0.5f, 0.5f);
    Button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 5, 5, SDL_TOUCH_MOUSEID);
    // The first frame still reports the touch as ended; the second drops it.
    Step(2);
    ASSERT_EQ(Input::touchCount(), 0);

    // The real mouse, and the finger SDL makes of it: finger 0 only.
    Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 100, 100);
    // The copy is placed away from the mouse on purpose: 0.2 of the window would give about (128,
    // 383), while the expected y is 479 - 100 = 379.
    Finger(SDL_FINGERDOWN, SDL_MOUSE_TOUCHID, 0, 0.2f, 0.2f);
    Step(1);
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).fingerId, 0);
    EXPECT_EQ(Input::GetTouch(0).position, Vector2(100, 379));
}

// Without SDL video the pump leaves SDL's queue alone: headless runs never read it.
TEST(SdlEventPumpWithoutVideoTest, EventsStayInSdlsQueue) {
    // SDL counts subsystem starts, so this holds only if each earlier test gave back its video
    // start.
    ASSERT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u);
    // Starts the event queue alone, so there is something to push into without video.
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_EVENTS), 0) << SDL_GetError();
    testsupport::TempDir dir;
    EngineOptions options;
    options.headless = true;
    options.contentDir = testsupport::ContentDir();
    options.dataDir = dir.path().string();
    Application::ResetForTests();
    Engine::Init(options);

    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = SDLK_SPACE;
    ASSERT_EQ(SDL_PushEvent(&e), 1);
    Engine::Tick(1.0f / 60.0f);
    EXPECT_FALSE(Input::GetKey(KeyCode::SPACE));
    // With a null buffer and SDL_PEEKEVENT this only counts the matching events and leaves them
    // queued.
    EXPECT_EQ(SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_KEYDOWN, SDL_KEYDOWN), 1);

    Engine::Shutdown();
    Application::ResetForTests();
    SDL_QuitSubSystem(SDL_INIT_EVENTS);
}

}  // namespace
