/*
 * Drains SDL's event queue and reposts what the game needs as InputQueue calls, translating SDL
 * key codes, button numbers and window coordinates on the way. Poll drives everything: it first
 * refreshes the screen size that positions depend on, then dispatches each event, dropping the
 * mouse and touch copies SDL synthesizes from one another. Finger events pass through the pump's
 * own map, which gives each finger a small id when it goes down, looks it up on every move and
 * releases it on lift.
 */
#include "engine/input/internal/SdlEventPump.hpp"

#include <SDL.h>

#include "engine/core/Application.hpp"
#include "engine/input/Input.hpp"
#include "engine/input/InputQueue.hpp"
#include "engine/input/internal/InputInternal.hpp"

namespace engine {
namespace {

// Works from the layout-dependent key code, not the physical position. Letters, digits and F1 to
// F12 are consecutive in both enums, so an offset is enough: SDLK_c is 2 past SDLK_a and lands on
// A + 2, which is C. Reordering those runs in KeyCode would break this arithmetic without a
// compile error.
KeyCode KeyFromSdl(SDL_Keycode sym) {
    if (sym >= SDLK_a && sym <= SDLK_z)
        return static_cast<KeyCode>(static_cast<int>(KeyCode::A) + (sym - SDLK_a));
    if (sym >= SDLK_0 && sym <= SDLK_9)
        return static_cast<KeyCode>(static_cast<int>(KeyCode::ALPHA0) + (sym - SDLK_0));
    if (sym >= SDLK_F1 && sym <= SDLK_F12)
        return static_cast<KeyCode>(static_cast<int>(KeyCode::F1) + (sym - SDLK_F1));
    switch (sym) {
        case SDLK_SPACE:
            return KeyCode::SPACE;
        case SDLK_RETURN:
            return KeyCode::RETURN;
        case SDLK_ESCAPE:
            return KeyCode::ESCAPE;
        case SDLK_AC_BACK:
            return KeyCode::ESCAPE;  // the device back key
        case SDLK_BACKSPACE:
            return KeyCode::BACKSPACE;
        case SDLK_TAB:
            return KeyCode::TAB;
        case SDLK_DELETE:
            return KeyCode::DELETE;
        case SDLK_UP:
            return KeyCode::UP_ARROW;
        case SDLK_DOWN:
            return KeyCode::DOWN_ARROW;
        case SDLK_LEFT:
            return KeyCode::LEFT_ARROW;
        case SDLK_RIGHT:
            return KeyCode::RIGHT_ARROW;
        case SDLK_LSHIFT:
            return KeyCode::LEFT_SHIFT;
        case SDLK_RSHIFT:
            return KeyCode::RIGHT_SHIFT;
        case SDLK_LCTRL:
            return KeyCode::LEFT_CONTROL;
        case SDLK_RCTRL:
            return KeyCode::RIGHT_CONTROL;
        case SDLK_LALT:
            return KeyCode::LEFT_ALT;
        case SDLK_RALT:
            return KeyCode::RIGHT_ALT;
        // Keys without a KeyCode, keypad digits among them, end here, and Poll posts nothing for
        // them.
        default:
            return KeyCode::NONE;
    }
}

// SDL numbers buttons 1 left, 2 middle, 3 right.
int ButtonFromSdl(Uint8 button) {
    switch (button) {
        case SDL_BUTTON_LEFT:
            return 0;
        case SDL_BUTTON_RIGHT:
            return 1;
        case SDL_BUTTON_MIDDLE:
            return 2;
        // Extra buttons, such as side buttons, give -1, which Poll takes as a sign to drop the
        // event.
        default:
            return -1;
    }
}

Vector2 MousePoint(Sint32 x, Sint32 y) {
    return Input::WindowToScreenPoint({static_cast<float>(x), static_cast<float>(y)});
}

// Keeps the input screen size equal to the window's until the render layer sets one. Keyboard
// focus wins over mouse focus; with neither, the last known size stays.
void FollowFocusedWindow() {
    if (detail::InputScreenSizeIsSet()) return;
    SDL_Window* window = SDL_GetKeyboardFocus();
    if (!window) window = SDL_GetMouseFocus();
    if (!window) return;
    int w = 0, h = 0;
    SDL_GetWindowSize(window, &w, &h);
    detail::SetInputScreenSizeFromWindow(w, h);
}

// A finger position (0..1 across the window) in window points.
Vector2 FingerWindowPoint(float x, float y, std::uint32_t windowId) {
    // The input screen size is the fallback when SDL no longer knows the window id.
    int w = Input::screenWidth(), h = Input::screenHeight();
    if (SDL_Window* window = SDL_GetWindowFromID(windowId)) SDL_GetWindowSize(window, &w, &h);
    // Scaling by size minus one keeps the far edge on the last point: in a window 800 wide, x =
    // 1.0 gives 799, not 800.
    return {x * static_cast<float>(w - 1), y * static_cast<float>(h - 1)};
}

}  // namespace

void SdlEventPump::Poll() {
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0) return;
    FollowFocusedWindow();
    const bool mobile = Application::isMobilePlatform();
    SDL_Event e;
    while (SDL_PollEvent(&e) != 0) {
        switch (e.type) {
            // Quitting does not end the loop; events queued behind the request are still drained.
            case SDL_QUIT:
                Application::Quit();
                break;
            case SDL_WINDOWEVENT:
                // Events are read in order, so a resize takes effect before the positions queued
                // after it are converted.
                if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED && !detail::InputScreenSizeIsSet())
                    detail::SetInputScreenSizeFromWindow(e.window.data1, e.window.data2);
                break;
            case SDL_KEYDOWN:
            case SDL_KEYUP: {
                if (e.key.repeat != 0) break;  // held keys stay held; repeats are not presses
                KeyCode key = KeyFromSdl(e.key.keysym.sym);
                if (key == KeyCode::NONE) break;
                if (e.type == SDL_KEYDOWN) {
                    InputQueue::KeyDown(key);
                } else {
                    InputQueue::KeyUp(key);
                }
                break;
            }
            case SDL_MOUSEMOTION:
                // On the mobile platform real fingers arrive as finger events; SDL's mouse copies of
                // them would press twice.
                if (mobile && e.motion.which == SDL_TOUCH_MOUSEID) break;
                InputQueue::MouseMove(MousePoint(e.motion.x, e.motion.y));
                break;
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP: {
                if (mobile && e.button.which == SDL_TOUCH_MOUSEID) break;
                int button = ButtonFromSdl(e.button.button);
                if (button < 0) break;
                Vector2 at = MousePoint(e.button.x, e.button.y);
                if (e.type == SDL_MOUSEBUTTONDOWN) {
                    InputQueue::MouseDown(button, at);
                } else {
                    InputQueue::MouseUp(button, at);
                }
                break;
            }
            case SDL_MOUSEWHEEL: {
                if (e.wheel.which == SDL_TOUCH_MOUSEID) break;
                // With flipped scrolling SDL reports the opposite sign; multiplying by -1 undoes
                // it, so -1.5 becomes 1.5.
                float flip = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f;
                InputQueue::MouseScroll({e.wheel.preciseX * flip, e.wheel.preciseY * flip});
                break;
            }
            case SDL_FINGERDOWN:
            case SDL_FINGERMOTION:
            case SDL_FINGERUP:
                // Touches are the mobile platform's; SDL's touch copies of the mouse are not fingers
                // (the mouse becomes finger 0 in InputQueue).
                if (!mobile || e.tfinger.touchId == SDL_MOUSE_TOUCHID) break;
                if (e.type == SDL_FINGERDOWN) {
                    FingerDown(e.tfinger.touchId, e.tfinger.fingerId, e.tfinger.x, e.tfinger.y,
                               e.tfinger.windowID);
                } else {
                    FingerMotion(e.tfinger.touchId, e.tfinger.fingerId, e.tfinger.x, e.tfinger.y,
                                 e.tfinger.windowID, e.type == SDL_FINGERUP);
                }
                break;
            default:
                break;
        }
    }
}

void SdlEventPump::FingerDown(std::int64_t device, std::int64_t finger, float x, float y,
                              std::uint32_t windowId) {
    auto key = std::make_pair(device, finger);
    // A repeated down for a finger already tracked keeps its id and posts no second begin.
    if (fingers.count(key) != 0) return;
    int id = 1;
    // Tries ids upward from 1, rescanning the whole map for each, since it is ordered by SDL's key
    // and not by id. With 1 and 3 in use, 1 is taken and 2 is free, so the loop stops at 2. If all
    // are taken, id ends one past MAX_FINGER_ID.
    for (bool taken = true; taken && id <= InputQueue::MAX_FINGER_ID;) {
        taken = false;
        for (const auto& [k, used] : fingers) taken = taken || used == id;
        if (taken) ++id;
    }
    if (id > InputQueue::MAX_FINGER_ID) return;  // more fingers than a hand or two
    fingers[key] = id;
    InputQueue::TouchBegan(id, Input::WindowToScreenPoint(FingerWindowPoint(x, y, windowId)));
}

void SdlEventPump::FingerMotion(std::int64_t device, std::int64_t finger, float x, float y,
                                std::uint32_t windowId, bool up) {
    auto it = fingers.find(std::make_pair(device, finger));
    // Fingers that were never given an id, such as those over the limit, have their moves and
    // lifts ignored here.
    if (it == fingers.end()) return;
    Vector2 at = Input::WindowToScreenPoint(FingerWindowPoint(x, y, windowId));
    if (up) {
        // The id is read before the entry is erased. Erasing frees it, so a finger going down
        // later, even in the same poll, can receive it again.
        InputQueue::TouchEnded(it->second, at);
        fingers.erase(it);
    } else {
        InputQueue::TouchMoved(it->second, at);
    }
}

}  // namespace engine
