#pragma once
// An on/off switch. A click flips isOn and invokes onValueChanged with the new value (DYNAMIC
// bindings receive it). `graphic` (a check mark) shows while on. In a ToggleGroup, turning one
// on turns the others off, and the one that is on cannot be turned off by a click unless the
// group allows it.

#include "engine/core/Handle.hpp"
#include "engine/events/PersistentEvent.hpp"
#include "engine/ui/Selectable.hpp"

namespace engine {

class ToggleGroup;

class Toggle : public Selectable, public IPointerClickHandler {
    ENGINE_TYPE(Toggle, Selectable)

public:
    ~Toggle() override;

    bool isOn = true;
    BoolEvent onValueChanged;
    Handle<Graphic> graphic;
    Handle<ToggleGroup> group;

    // Changes the value and invokes onValueChanged when it changed.
    void SetIsOn(bool value);
    // Changes the value without invoking anything (restoring saved settings).
    void SetIsOnWithoutNotify(bool value);
    void SetGroup(ToggleGroup* newGroup);

    void OnPointerClick(PointerEventData& eventData) override;

    static void Reflect(Reflector<Toggle>& r);

protected:
    void RefreshState() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    friend class ToggleGroup;
    void Set(bool value, bool notify);
    void ShowGraphic(bool instant);
    bool shownOn = false;
    bool graphicShown = false;
    Handle<ToggleGroup> registeredGroup;
};

}  // namespace engine
