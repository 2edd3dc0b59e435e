#pragma once
// Keys, mouse and touches as the current frame sees them. The state is taken once, at the start of
// the frame (before fixed steps), so every fixed step, Update and LateUpdate of a frame read the
// same values.
//
// "Down" and "Up" are true only in the frame of the change, and changes keep their order: a key
// pressed and released between two frames reads Down in one frame and Up in the next.
//
// Screen points are pixels with the origin at the bottom-left and y up.
//
// On the mobile platform (Application::isMobilePlatform()) the mouse is finger 0: a press begins a
// touch, motion while pressed moves it and the release ends it; real fingers are touches too. With
// simulateMouseWithTouches on, the first finger down also drives mouse button 0 and mousePosition,
// as on a phone. On desktop, touches exist only when posted through InputQueue (scripts, tests).
//
// Input arrives through InputQueue (the SDL event pump, the input script and tests all post there).

#include <functional>
#include <string_view>

#include "engine/core/Math.hpp"
#include "engine/input/KeyCode.hpp"
#include "engine/input/Touch.hpp"

namespace engine {

class Input {
public:
    static constexpr int MOUSE_BUTTON_COUNT = 3;  // 0 left, 1 right, 2 middle

    static bool GetKey(KeyCode key);
    static bool GetKeyDown(KeyCode key);
    static bool GetKeyUp(KeyCode key);
    // By name (see KeyCode.hpp); an unknown name reads false and is logged once.
    static bool GetKey(std::string_view name);
    static bool GetKeyDown(std::string_view name);
    static bool GetKeyUp(std::string_view name);
    // Any key or mouse button held / gone down this frame.
    static bool anyKey();
    static bool anyKeyDown();

    // 0 left, 1 right, 2 middle; other buttons read false (logged once).
    static bool GetMouseButton(int button);
    static bool GetMouseButtonDown(int button);
    static bool GetMouseButtonUp(int button);
    // Screen pixels; z is 0.
    static Vector3 mousePosition();
    // Wheel movement this frame; y > 0 is away from the player.
    static Vector2 mouseScrollDelta();

    // Touches in the order they began; ended and canceled ones stay for the frame of the change.
    static int touchCount();
    // Out of range: logged, and a touch with fingerId -1 and phase CANCELED is returned.
    static Touch GetTouch(int index);
    static bool touchSupported();
    static bool simulateMouseWithTouches();
    static void SetSimulateMouseWithTouches(bool value);

    // The screen the positions refer to. Defaults to the engine options' size; follows the SDL
    // window with input focus until the render layer sets it here.
    static int screenWidth();
    static int screenHeight();
    static void SetScreenSize(int width, int height);
    // Viewport coordinates (0..1 across the screen) as screen pixels.
    static Vector2 ViewportToScreenPoint(Vector2 viewport);

    // How the event pump turns a window point (SDL's: origin top-left, y down) into a screen point.
    // The render layer installs its own when the view does not fill the window (letterboxing);
    // without one, y is flipped with the screen height. An empty function restores the default.
    using WindowToScreenMapping = std::function<Vector2(Vector2 windowPoint)>;
    static void SetWindowToScreenMapping(WindowToScreenMapping mapping);
    static Vector2 WindowToScreenPoint(Vector2 windowPoint);

    // The gate a full-screen card closes over the game: while it is closed, keys, mouse buttons,
    // the wheel and touches read as if nothing were down (mousePosition and the screen size still
    // answer). What serves the card itself, the UI's event system and the card's own back key,
    // reads through an UngatedScope.
    static void SetGateClosed(bool closed);
    static bool isGateClosed();

    class UngatedScope {
    public:
        UngatedScope();
        ~UngatedScope();
        UngatedScope(const UngatedScope&) = delete;
        UngatedScope& operator=(const UngatedScope&) = delete;
    };
};

}  // namespace engine
