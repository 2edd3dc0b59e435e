// Key names: what scripts and Input::GetKey(name) accept.

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "engine/input/KeyCode.hpp"

using namespace engine;

// The last three rows differ from the others only in letter case, so lookup by name has to ignore
// case.
TEST(KeyCodeTest, NamesFindTheirKeys) {
    const std::pair<const char*, KeyCode> cases[] = {
        {"a", KeyCode::A},
        {"z", KeyCode::Z},
        {"0", KeyCode::ALPHA0},
        {"9", KeyCode::ALPHA9},
        {"space", KeyCode::SPACE},
        {"escape", KeyCode::ESCAPE},
        {"return", KeyCode::RETURN},
        {"up", KeyCode::UP_ARROW},
        {"right", KeyCode::RIGHT_ARROW},
        {"left shift", KeyCode::LEFT_SHIFT},
        {"right ctrl", KeyCode::RIGHT_CONTROL},
        {"f1", KeyCode::F1},
        {"f12", KeyCode::F12},
        {"Space", KeyCode::SPACE},
        {"LEFT SHIFT", KeyCode::LEFT_SHIFT},
        {"F5", KeyCode::F5},
    };
    for (const auto& [name, key] : cases) {
        auto found = KeyCodeFromName(name);
        // Stops the test here, because dereferencing an empty optional on the next line is
        // undefined.
        ASSERT_TRUE(found.has_value()) << name;
        EXPECT_EQ(*found, key) << name;
    }
}

TEST(KeyCodeTest, EveryKeyHasADistinctNameThatReadsBack) {
    std::set<std::string> seen;
    // Walks the codes 1 to KEY_CODE_COUNT - 1, so a key added inside that range is checked without
    // editing this test.
    for (int k = 1; k < KEY_CODE_COUNT; ++k) {
        auto key = static_cast<KeyCode>(k);
        std::string name(KeyCodeName(key));
        EXPECT_NE(name, "none") << k;
        EXPECT_TRUE(seen.insert(name).second) << "two keys are called '" << name << "'";
        EXPECT_EQ(KeyCodeFromName(name), key) << name;
    }
}

TEST(KeyCodeTest, UnknownNamesAndCodes) {
    // "none" is printed for a missing key but is not accepted back as a name. The doubled space in
    // "left  shift" shows that spacing must match exactly.
    for (const char* name : {"", "none", "jump", "f13", "aa", "left  shift", "spacebar"})
        EXPECT_FALSE(KeyCodeFromName(name).has_value()) << "'" << name << "'";
    EXPECT_EQ(KeyCodeName(KeyCode::NONE), "none");
    // The count is the first code past the end.
    EXPECT_EQ(KeyCodeName(static_cast<KeyCode>(KEY_CODE_COUNT)), "none");
    EXPECT_EQ(KeyCodeName(static_cast<KeyCode>(-3)), "none");
}
