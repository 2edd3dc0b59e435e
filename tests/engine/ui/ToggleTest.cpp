// Toggles: clicks, notification, their check mark and toggle groups.

#include "engine/ui/Toggle.hpp"
#include "engine/ui/ToggleGroup.hpp"
#include "tests/engine/ui/UiTestSupport.hpp"

namespace uitest {
namespace {

// Drives three toggles in a row with real clicks and direct value writes. Each toggle's listener
// appends to one shared string, so a test can compare both which toggles reported and in what
// order. That string is never cleared within a test, so later expectations include the earlier
// reports.
class ToggleTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        canvas = MakeCanvas("Canvas");
        for (int i = 0; i < 3; ++i) {
            Image* box = MakeImage("Toggle" + std::to_string(i), canvas, 100.0f + 150.0f * i, 100, 100, 100);
            auto* t = box->gameObject()->AddComponent<Toggle>();
            Image* check = MakeImage("Check", box->gameObject(), 10, 10, 80, 80);
            // The mark covers the middle of its box, where the tests click, so it must not take
            // the pointer itself.
            check->raycastTarget = false;
            t->graphic = check;
            t->isOn = false;
            const int index = i;
            // Logs toggle 2 going on as "2+ ", trailing space included.
            t->onValueChanged.AddListener(
                [this, index](const bool& on) { changes += std::to_string(index) + (on ? "+" : "-") + " "; });
            toggles.push_back(t);
            checks.push_back(check);
        }
        Step();
    }
    // Boxes are 100 wide and start 150 apart, so toggle 2 spans x 400 to 500 and its centre is
    // (450, 150).
    Vector2 Centre(int i) const { return {150.0f + 150.0f * i, 150.0f}; }

    GameObject* canvas = nullptr;
    std::vector<Toggle*> toggles;
    std::vector<Image*> checks;
    std::string changes;
};

TEST_F(ToggleTest, AClickFlipsItAndReportsTheNewValue) {
    Click(Centre(0));
    EXPECT_TRUE(toggles[0]->isOn);
    Click(Centre(0));
    EXPECT_FALSE(toggles[0]->isOn);
    EXPECT_EQ(changes, "0+ 0- ");
}

TEST_F(ToggleTest, SettingWithoutNotifyChangesTheValueSilently) {
    toggles[1]->SetIsOnWithoutNotify(true);
    EXPECT_TRUE(toggles[1]->isOn);
    toggles[1]->SetIsOn(true);  // no change: no report either
    EXPECT_EQ(changes, "");
    toggles[1]->SetIsOn(false);
    EXPECT_EQ(changes, "1- ");
}

TEST_F(ToggleTest, TheCheckMarkShowsWhileOnEvenWhenTheValueIsWrittenDirectly) {
    EXPECT_FLOAT_EQ(checks[0]->targetTint().a, 0.0f);
    toggles[0]->SetIsOn(true);
    EXPECT_FLOAT_EQ(checks[0]->targetTint().a, 1.0f);
    toggles[0]->isOn = false;
    // A plain write to the field notifies nobody; the mark catches up during this frame, and the
    // log stays at "0+ ".
    Step();
    EXPECT_FLOAT_EQ(checks[0]->targetTint().a, 0.0f);
    EXPECT_EQ(changes, "0+ ");
}

TEST_F(ToggleTest, AGroupKeepsExactlyOneOn) {
    auto* group = canvas->AddComponent<ToggleGroup>();
    for (Toggle* t : toggles) t->SetGroup(group);
    Click(Centre(0));
    Click(Centre(2));
    EXPECT_FALSE(toggles[0]->isOn);
    EXPECT_TRUE(toggles[2]->isOn);
    // The toggle losing its place reports before the newly chosen one.
    EXPECT_EQ(changes, "0+ 0- 2+ ");
    // Clicking the one that is on keeps it on.
    Click(Centre(2));
    EXPECT_TRUE(toggles[2]->isOn);
    group->allowSwitchOff = true;
    Click(Centre(2));
    EXPECT_FALSE(group->AnyTogglesOn());
}

TEST_F(ToggleTest, ANonInteractableToggleIgnoresClicks) {
    toggles[0]->interactable = false;
    Click(Centre(0));
    EXPECT_FALSE(toggles[0]->isOn);
    EXPECT_EQ(changes, "");
}

}  // namespace
}  // namespace uitest
