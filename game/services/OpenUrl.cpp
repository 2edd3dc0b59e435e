/*
 * Exposes OpenURL to bindings by name and forwards its address unchanged.
 */
#include "game/services/OpenUrl.hpp"

ENGINE_REGISTER(OpenUrl);

void OpenUrl::Reflect(engine::Reflector<OpenUrl>& r) { r.method("OpenURL", &OpenUrl::OpenURL); }

void OpenUrl::OpenURL(std::string url) { engine::Application::OpenURL(url); }
