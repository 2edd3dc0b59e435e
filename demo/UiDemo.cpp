/*
 * Reacts to the demo scene's UI by updating the objects behind its handles and logging the result.
 * Reflect publishes the fields and the four handlers by name, so that they can be reached from
 * outside the class. Start subscribes to the list and keeps the listener id that OnDestroy needs
 * to unsubscribe. Update takes no part in this: it polls the touches and logs those that have just
 * begun.
 */
#include "demo/UiDemo.hpp"

#include "engine/core/GameObject.hpp"
#include "engine/core/Log.hpp"
#include "engine/i18n/Localization.hpp"
#include "engine/input/Input.hpp"
#include "engine/ui/EventSystem.hpp"
#include "engine/ui/ScrollRect.hpp"
#include "engine/ui/Text.hpp"

namespace demo {

using namespace engine;

ENGINE_REGISTER(UiDemo);

void UiDemo::Reflect(Reflector<UiDemo>& r) {
    r.field("counterText", &UiDemo::counterText);
    r.field("selectionText", &UiDemo::selectionText);
    r.field("details", &UiDemo::details);
    r.field("list", &UiDemo::list);
    r.field("presses", &UiDemo::presses);
    r.method("CountPress", &UiDemo::CountPress);
    r.method("ShowDetails", &UiDemo::ShowDetails);
    r.method("SelectItem", &UiDemo::SelectItem);
    r.method("SetLanguage", &UiDemo::SetLanguage);
}

void UiDemo::CountPress() {
    ++presses;
    // An unset counterText only skips the label; the press is still counted and logged.
    if (Text* t = counterText.Get())
        t->SetText("Pressed " + std::to_string(presses) + (presses == 1 ? " time" : " times"));
    Log::Info("Demo button pressed: " + std::to_string(presses));
}

void UiDemo::ShowDetails(bool on) {
    if (GameObject* d = details.Get()) d->SetActive(on);
    Log::Info(std::string("Demo toggle: ") + (on ? "on" : "off"));
}

void UiDemo::SelectItem(int index) {
    if (Text* t = selectionText.Get()) t->SetText("Selected: item " + std::to_string(index));
    Log::Info("Demo item: " + std::to_string(index));
}

void UiDemo::SetLanguage(std::string language) {
    // A refused language ends here, so the texts are not localised again and no switch is logged.
    if (!Localization::SetCurrentLanguage(language)) return;
    Localization::LocalizeAll();
    Log::Info("Demo language: " + language);
}

void UiDemo::Start() {
    // A scroll value has no method argument to bind to; a run-time listener reports it.
    if (ScrollRect* s = list.Get())
        scrollListener = s->onValueChanged.AddListener([this](const Vector2& position) {
            // The list can report many positions; the flag keeps it to one log line per instance.
            if (scrolled) return;
            scrolled = true;
            Log::Info("Demo list scrolled to " + std::to_string(position.y));
        });
}

void UiDemo::OnDestroy() {
    // The listener captures this, so it must not outlive the behaviour.
    if (ScrollRect* s = list.Get()) s->onValueChanged.RemoveListener(scrollListener);
}

void UiDemo::Update() {
    EventSystem* events = EventSystem::current();
    if (!events) return;
    const int count = Input::touchCount();
    for (int i = 0; i < count; ++i) {
        const Touch t = Input::GetTouch(i);
        if (t.phase != TouchPhase::BEGAN) continue;
        Log::Info("Demo touch " + std::to_string(t.fingerId) +
                  " over UI: " + (events->IsPointerOverGameObject(t.fingerId) ? "yes" : "no"));
    }
}

}  // namespace demo
