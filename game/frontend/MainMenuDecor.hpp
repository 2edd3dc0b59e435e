#pragma once
// Small parts of the main menu: the decoration a remote flag shows, the version label (removed
// when there is no scene-load logger), and a picture with an English and a general version.

#include "engine/core/Core.hpp"
#include "game/services/RemotelyTuned.hpp"

class DeadsThemeForMainMenu : public RemotelyTuned {
    ENGINE_TYPE(DeadsThemeForMainMenu, RemotelyTuned)

public:
    void RemoteVariablesUpdated() override;

    static void Reflect(engine::Reflector<DeadsThemeForMainMenu>& r);
};

class VersionDisplay : public engine::Behaviour {
    ENGINE_TYPE(VersionDisplay, engine::Behaviour)

public:
    static void Reflect(engine::Reflector<VersionDisplay>& r);

protected:
    void Start() override;
};

class ShowOrHideEnglish : public engine::Behaviour {
    ENGINE_TYPE(ShowOrHideEnglish, engine::Behaviour)

public:
    engine::Handle<engine::GameObject> english;
    engine::Handle<engine::GameObject> alternate;

    static void Reflect(engine::Reflector<ShowOrHideEnglish>& r);

protected:
    void Update() override;
};
