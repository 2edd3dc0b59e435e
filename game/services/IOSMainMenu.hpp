#pragma once
// The sign-in button pair of the iOS main menu: the sign-in button hides at start and comes back
// after a failed sign-in; a successful one shows the leaderboard button instead. The outcome is kept
// in the preference "IOSLogin".

#include "engine/core/Core.hpp"

class IOSMainMenu : public engine::Behaviour {
    ENGINE_TYPE(IOSMainMenu, engine::Behaviour)

public:
    static constexpr const char* LOGIN_KEY = "IOSLogin";

    engine::Handle<engine::GameObject> leaderboardButton;
    engine::Handle<engine::GameObject> signinButton;

    // The sign-in button.
    void Login();

    static void Reflect(engine::Reflector<IOSMainMenu>& r);

protected:
    void Start() override;
};
