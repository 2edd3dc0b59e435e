/*
 * Clicks and setters go through Set, which consults the group, changes isOn, fades the graphic and
 * then invokes the callback. The group field is the wanted group, while registeredGroup is the one
 * actually joined and is set only while the toggle is enabled. RefreshState catches up the graphic
 * when isOn was changed elsewhere.
 */
#include "engine/ui/Toggle.hpp"

#include "engine/core/GameObject.hpp"
#include "engine/ui/ToggleGroup.hpp"

namespace engine {

ENGINE_REGISTER(Toggle);

Toggle::~Toggle() {
    if (ToggleGroup* g = registeredGroup.Get()) g->UnregisterToggle(this);
}

void Toggle::Reflect(Reflector<Toggle>& r) {
    r.field("isOn", &Toggle::isOn);
    r.field("onValueChanged", &Toggle::onValueChanged);
    r.field("graphic", &Toggle::graphic);
    r.field("group", &Toggle::group);
    r.method("SetIsOn", &Toggle::SetIsOn);
    r.method("SetIsOnWithoutNotify", &Toggle::SetIsOnWithoutNotify);
}

void Toggle::OnEnable() {
    // Joining comes before ShowGraphic because it may turn isOn off, and the graphic should start
    // at the final value.
    SetGroup(group.Get());
    Selectable::OnEnable();
    ShowGraphic(true);
}

void Toggle::OnDisable() {
    if (ToggleGroup* g = registeredGroup.Get()) g->UnregisterToggle(this);
    // Only the membership is dropped; group stays set, so enabling again rejoins it.
    registeredGroup.Reset();
    Selectable::OnDisable();
}

void Toggle::SetGroup(ToggleGroup* newGroup) {
    if (ToggleGroup* old = registeredGroup.Get(); old && old != newGroup) old->UnregisterToggle(this);
    group = newGroup;
    registeredGroup.Reset();
    if (newGroup && isActiveAndEnabled()) {
        newGroup->RegisterToggle(this);
        registeredGroup = newGroup;
        // Joining a group that already has one on keeps that one.
        if (isOn && !newGroup->allowSwitchOff) {
            for (Toggle* other : newGroup->ActiveToggles())
                if (other != this) {
                    // This bypasses Set, so onValueChanged is not invoked; the graphic follows at
                    // the next ShowGraphic.
                    isOn = false;
                    break;
                }
        }
    }
}

void Toggle::SetIsOn(bool value) { Set(value, true); }

void Toggle::SetIsOnWithoutNotify(bool value) { Set(value, false); }

void Toggle::Set(bool value, bool notify) {
    if (isOn == value) return;
    ToggleGroup* g = registeredGroup.Get();
    // The one that is on in a group that must keep one stays on.
    if (g && !value && !g->allowSwitchOff && g->isActiveAndEnabled()) {
        bool another = false;
        for (Toggle* t : g->ActiveToggles()) another |= t != this;
        if (!another) return;
    }
    // isOn must change before the group is told. When B turns on while A is on, A's own Set(false)
    // then finds B as the other active toggle and may go off. A's callback runs before B's.
    isOn = value;
    if (g && value && g->isActiveAndEnabled()) g->NotifyToggleOn(this, notify);
    ShowGraphic(false);
    if (notify) onValueChanged.Invoke(isOn, this, "onValueChanged");
}

void Toggle::OnPointerClick(PointerEventData& /*eventData*/) {
    if (!isActiveAndEnabled() || !IsInteractable()) return;
    SetIsOn(!isOn);
}

void Toggle::ShowGraphic(bool instant) {
    Graphic* g = graphic.Get();
    // Returning without recording anything lets a graphic assigned later still be shown, instantly
    // the first time.
    if (!g) return;
    if (graphicShown && shownOn == isOn) return;
    g->CrossFadeAlpha(isOn ? 1.0f : 0.0f, instant ? 0.0f : colors.fadeDuration, true);
    shownOn = isOn;
    graphicShown = true;
}

void Toggle::RefreshState() {
    Selectable::RefreshState();
    // isOn written directly (content, code) still shows.
    ShowGraphic(!graphicShown);
}

}  // namespace engine
