/*
 * Opens the address held in moreGamesLink when the registered method MoreGames is called.
 */
#include "game/services/Games.hpp"

ENGINE_REGISTER(Games);

void Games::Reflect(engine::Reflector<Games>& r) {
    r.field("moreGamesLink", &Games::moreGamesLink);
    r.method("MoreGames", &Games::MoreGames);
}

void Games::MoreGames() { engine::Application::OpenURL(moreGamesLink); }
