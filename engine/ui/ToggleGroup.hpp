#pragma once
// Makes its toggles exclusive: at most one is on. Without allowSwitchOff one stays on.

#include <vector>

#include "engine/core/Behaviour.hpp"
#include "engine/core/Handle.hpp"

namespace engine {

class Toggle;

class ToggleGroup : public Behaviour {
    ENGINE_TYPE(ToggleGroup, Behaviour)

public:
    bool allowSwitchOff = false;

    bool AnyTogglesOn() const;
    // The toggles that are on, in the order they joined.
    std::vector<Toggle*> ActiveToggles() const;
    void SetAllTogglesOff(bool sendCallback = true);
    const std::vector<Handle<Toggle>>& toggles() const { return members; }

    // Toggles join while enabled (Toggle does this itself).
    void RegisterToggle(Toggle* toggle);
    void UnregisterToggle(Toggle* toggle);
    // Turns every other member off (notifying them when `notify`).
    void NotifyToggleOn(Toggle* toggle, bool notify = true);

    static void Reflect(Reflector<ToggleGroup>& r);

private:
    std::vector<Handle<Toggle>> members;
};

}  // namespace engine
