/*
 * Translates between key codes and their names through one lower-case table indexed by code, built
 * on the first call. KeyCodeFromName searches it without regard to case, and KeyCodeName indexes
 * it directly. The views handed out point into that static table, so they stay valid after the
 * call.
 */
#include "engine/input/KeyCode.hpp"

#include <array>
#include <string>

namespace engine {
namespace {

// Index = key code. Built once: letters, digits and function keys follow their enum order.
const std::array<std::string, KEY_CODE_COUNT>& Names() {
    static const std::array<std::string, KEY_CODE_COUNT> names = [] {
        std::array<std::string, KEY_CODE_COUNT> n;
        n[static_cast<int>(KeyCode::NONE)] = "none";
        // Relies on the 26 letter codes being consecutive, so that A + 25 is "z"; the digit and
        // function key loops need the same of their ranges.
        for (int i = 0; i < 26; ++i)
            n[static_cast<int>(KeyCode::A) + i] = std::string(1, static_cast<char>('a' + i));
        for (int i = 0; i < 10; ++i)
            n[static_cast<int>(KeyCode::ALPHA0) + i] = std::string(1, static_cast<char>('0' + i));
        for (int i = 0; i < 12; ++i) n[static_cast<int>(KeyCode::F1) + i] = "f" + std::to_string(i + 1);
        n[static_cast<int>(KeyCode::SPACE)] = "space";
        n[static_cast<int>(KeyCode::RETURN)] = "return";
        n[static_cast<int>(KeyCode::ESCAPE)] = "escape";
        n[static_cast<int>(KeyCode::BACKSPACE)] = "backspace";
        n[static_cast<int>(KeyCode::TAB)] = "tab";
        n[static_cast<int>(KeyCode::DELETE)] = "delete";
        n[static_cast<int>(KeyCode::UP_ARROW)] = "up";
        n[static_cast<int>(KeyCode::DOWN_ARROW)] = "down";
        n[static_cast<int>(KeyCode::LEFT_ARROW)] = "left";
        n[static_cast<int>(KeyCode::RIGHT_ARROW)] = "right";
        n[static_cast<int>(KeyCode::LEFT_SHIFT)] = "left shift";
        n[static_cast<int>(KeyCode::RIGHT_SHIFT)] = "right shift";
        n[static_cast<int>(KeyCode::LEFT_CONTROL)] = "left ctrl";
        n[static_cast<int>(KeyCode::RIGHT_CONTROL)] = "right ctrl";
        n[static_cast<int>(KeyCode::LEFT_ALT)] = "left alt";
        n[static_cast<int>(KeyCode::RIGHT_ALT)] = "right alt";
        return n;
    }();
    return names;
}

// Folds ASCII capitals in the first argument alone, so the table entry must be passed second.
bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
        if (x != y) return false;  // the table is lower case
    }
    return true;
}

}  // namespace

std::optional<KeyCode> KeyCodeFromName(std::string_view name) {
    const auto& names = Names();
    // Starts at 1 to leave out "none", so a caller gets nullopt for it and never KeyCode::NONE.
    for (int i = 1; i < KEY_CODE_COUNT; ++i)
        if (EqualsIgnoringCase(name, names[static_cast<std::size_t>(i)])) return static_cast<KeyCode>(i);
    return std::nullopt;
}

std::string_view KeyCodeName(KeyCode key) {
    int index = static_cast<int>(key);
    // Checked before indexing, so a value cast from outside the enum's range gives "none" instead
    // of reading past the table.
    if (index <= 0 || index >= KEY_CODE_COUNT) return Names()[0];
    return Names()[static_cast<std::size_t>(index)];
}

}  // namespace engine
