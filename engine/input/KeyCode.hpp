#pragma once
// The keys a keyboard game reads, by code and by name. Names are what scripts and Input::GetKey(name)
// use: "a".."z", "0".."9", "space", "return", "escape", "backspace", "tab", "delete", "up", "down",
// "left", "right", "left shift", "right shift", "left ctrl", "right ctrl", "left alt", "right alt",
// "f1".."f12". Names are matched without regard to case.

#include <optional>
#include <string_view>

namespace engine {

enum class KeyCode : int {
    NONE = 0,
    // clang-format off
    A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
    ALPHA0, ALPHA1, ALPHA2, ALPHA3, ALPHA4, ALPHA5, ALPHA6, ALPHA7, ALPHA8, ALPHA9,
    // clang-format on
    SPACE,
    RETURN,
    // The device back key arrives as ESCAPE.
    ESCAPE,
    BACKSPACE,
    TAB,
    DELETE,
    UP_ARROW,
    DOWN_ARROW,
    LEFT_ARROW,
    RIGHT_ARROW,
    LEFT_SHIFT,
    RIGHT_SHIFT,
    LEFT_CONTROL,
    RIGHT_CONTROL,
    LEFT_ALT,
    RIGHT_ALT,
    // clang-format off
    F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
    // clang-format on
};

// One past the last key: the size of per-key tables.
constexpr int KEY_CODE_COUNT = static_cast<int>(KeyCode::F12) + 1;

// The key with this name, or nullopt for an unknown name (and for "none").
std::optional<KeyCode> KeyCodeFromName(std::string_view name);
// The lower-case name of a key; "none" for NONE and for values outside the enum.
std::string_view KeyCodeName(KeyCode key);

}  // namespace engine
