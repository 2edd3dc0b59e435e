/*
 * Membership is a list of handles in joining order, and the on state lives in the toggles
 * themselves. Turning members off goes back through Toggle::Set, which reads allowSwitchOff and
 * ActiveToggles from here to decide whether to obey.
 */
#include "engine/ui/ToggleGroup.hpp"

#include <algorithm>

#include "engine/core/GameObject.hpp"
#include "engine/ui/Toggle.hpp"

namespace engine {

ENGINE_REGISTER(ToggleGroup);

void ToggleGroup::Reflect(Reflector<ToggleGroup>& r) {
    r.field("allowSwitchOff", &ToggleGroup::allowSwitchOff);
    r.method("SetAllTogglesOff", &ToggleGroup::SetAllTogglesOff);
}

void ToggleGroup::RegisterToggle(Toggle* toggle) {
    // Dead handles are dropped first; a toggle already present keeps its place.
    std::erase_if(members, [](const Handle<Toggle>& h) { return !h; });
    for (auto& h : members)
        if (h.Get() == toggle) return;
    members.emplace_back(toggle);
}

void ToggleGroup::UnregisterToggle(Toggle* toggle) {
    std::erase_if(members, [toggle](const Handle<Toggle>& h) { return !h || h.Get() == toggle; });
}

bool ToggleGroup::AnyTogglesOn() const {
    return std::any_of(members.begin(), members.end(), [](const Handle<Toggle>& h) { return h && h->isOn; });
}

std::vector<Toggle*> ToggleGroup::ActiveToggles() const {
    std::vector<Toggle*> out;
    for (auto& h : members)
        if (h && h->isOn) out.push_back(h.Get());
    return out;
}

void ToggleGroup::NotifyToggleOn(Toggle* toggle, bool notify) {
    // A callback may change the membership: walk a copy.
    const std::vector<Handle<Toggle>> copy = members;
    for (auto& h : copy)
        if (Toggle* t = h.Get(); t && t != toggle && t->isOn) t->Set(false, notify);
}

void ToggleGroup::SetAllTogglesOff(bool sendCallback) {
    const bool saved = allowSwitchOff;
    // Without this, the last toggle that is on would find no other and refuse to go off. Callbacks
    // run during the loop see the flag as true.
    allowSwitchOff = true;
    const std::vector<Handle<Toggle>> copy = members;
    for (auto& h : copy)
        if (Toggle* t = h.Get()) t->Set(false, sendCallback);
    allowSwitchOff = saved;
}

}  // namespace engine
