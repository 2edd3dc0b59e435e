#pragma once
// The play menu: one of the three modes, or back to the main menu (also the back key).

#include "engine/core/Core.hpp"

class PlayMenu : public engine::Behaviour {
    ENGINE_TYPE(PlayMenu, engine::Behaviour)

public:
    engine::Handle<engine::GameObject> areYouSureForTournamentMenu;

    void BackButton();
    void PlayButton();
    void VudazizEridoButton();
    void PlayTournamentButton();

    static void Reflect(engine::Reflector<PlayMenu>& r);

protected:
    void Start() override;
    void Update() override;

private:
    void Load(const char* scene);
};
