#pragma once
// Logs every scene load, naming the battle scene by mode ("Game Campaign", "Game Tournament",
// "Game Vudaziz Erido"). One logger serves the run: the main menu makes it from a template when none
// exists, it is kept across scene loads, and a later copy destroys itself.

#include <string>
#include <string_view>

#include "engine/core/Core.hpp"

class GoogleAnalyticsVornhal : public engine::Behaviour {
    ENGINE_TYPE(GoogleAnalyticsVornhal, engine::Behaviour)

public:
    static constexpr const char* TEMPLATE_PATH = "GoogleAnalyticsVornhal";

    static engine::Handle<GoogleAnalyticsVornhal> instance;

    // The name the log gives a scene: "Game" by the selected save slot's mode, any other its own.
    static std::string LoggedSceneName(std::string_view sceneName);

protected:
    void Start() override;
    void OnDestroy() override;

private:
    int sceneLoadedListener = 0;
};
