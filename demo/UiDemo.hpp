#pragma once
// The behaviour behind the EngineDemo scene's UI: what its button, toggle, list and language
// buttons are bound to in content, and a probe that logs whether each new touch lands on the
// UI. It exists for the demo, its screenshots and its end-to-end test; neither the engine nor
// the game has any use for it, so it lives outside both.

#include <string>

#include "engine/core/Behaviour.hpp"
#include "engine/core/Handle.hpp"

namespace engine {
class ScrollRect;
class Text;
}  // namespace engine

namespace demo {

class UiDemo : public engine::Behaviour {
    ENGINE_TYPE(UiDemo, engine::Behaviour)

public:
    engine::Handle<engine::Text> counterText;
    engine::Handle<engine::Text> selectionText;
    // Shown while the demo toggle is on.
    engine::Handle<engine::GameObject> details;
    engine::Handle<engine::ScrollRect> list;

    int presses = 0;

    // "Pressed 1 time", "Pressed 2 times", ...; logs "Demo button pressed: N".
    void CountPress();
    // Shows or hides `details`; logs "Demo toggle: on" or "Demo toggle: off".
    void ShowDetails(bool on);
    // Logs "Demo item: N" and shows it in selectionText.
    void SelectItem(int index);
    // Switches the language by its name and re-localises every text.
    void SetLanguage(std::string language);

    static void Reflect(engine::Reflector<UiDemo>& r);

protected:
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    int scrollListener = 0;
    bool scrolled = false;
};

}  // namespace demo
