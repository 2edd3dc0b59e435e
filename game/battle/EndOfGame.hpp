#pragma once
// The controller of the scene shown once the campaign is completed: the campaign's difficulty,
// its play time, and the total play time when that was tracked. Escape and the first button go
// to the main menu, the second to the map, both without the loading overlay.

#include <string>

#include "engine/core/Core.hpp"

namespace engine {
class Animator;
class Text;
}  // namespace engine

class EndOfGame : public engine::Behaviour {
    ENGINE_TYPE(EndOfGame, engine::Behaviour)

public:
    engine::Handle<engine::Text> timeToFinish;
    engine::Handle<engine::Text> totalTimeToFinish;
    engine::Handle<engine::Text> difficlty;
    engine::Handle<engine::Animator> panelAnimator;

    void BackToMainMenu();
    void BackToMap();
    // "mm:ss" of whole minutes and whole seconds (59.9 s is 00:59; minutes go past 59).
    static std::string FormatTime(float seconds);

    static void Reflect(engine::Reflector<EndOfGame>& r);

protected:
    void Start() override;
    void Update() override;
};
