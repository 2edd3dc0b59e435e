#pragma once
// The scroll that opens every battle (never a tournament one): the level's title, description
// and objective. The battle waits behind it at time scale 0; its button closes it and starts
// the battle.

#include "engine/core/Core.hpp"

namespace engine {
class Text;
}  // namespace engine

class StartOfGameScroll : public engine::Behaviour {
    ENGINE_TYPE(StartOfGameScroll, engine::Behaviour)

public:
    engine::Handle<engine::Text> title;
    engine::Handle<engine::Text> description;
    engine::Handle<engine::Text> objective;
    engine::Handle<engine::GameObject> vudazizEridoSurvivorsDisplay;
    engine::Handle<engine::Text> vudazizEridoGold;  // filled by the survival mode

    // Fills the texts from the level's terms and plays "ScrollOpen".
    void Load();
    // The button: hides the scroll, time scale 1, and the battle starts (once).
    void Close();

    static void Reflect(engine::Reflector<StartOfGameScroll>& r);

protected:
    void Start() override;
};
