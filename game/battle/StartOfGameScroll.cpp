#include "game/battle/StartOfGameScroll.hpp"

#include "engine/i18n/Localization.hpp"
#include "engine/render/Camera.hpp"
#include "engine/ui/Text.hpp"
#include "game/battle/Game.hpp"
#include "game/battle/Level.hpp"
#include "game/battle/SoundManager.hpp"

ENGINE_REGISTER(StartOfGameScroll);

namespace {

// A term without a text in the current language shows as the term itself, so a gap in the
// tables is visible rather than a blank scroll.
void SetTerm(const engine::Handle<engine::Text>& text, const std::string& term) {
    engine::Text* target = text.Get();
    if (!target) return;
    std::string translation = engine::Localization::GetTranslation(term);
    target->SetText(translation.empty() ? term : std::move(translation));
}

}  // namespace

void StartOfGameScroll::Reflect(engine::Reflector<StartOfGameScroll>& r) {
    r.field("title", &StartOfGameScroll::title);
    r.field("description", &StartOfGameScroll::description);
    r.field("objective", &StartOfGameScroll::objective);
    r.field("vudazizEridoSurvivorsDisplay", &StartOfGameScroll::vudazizEridoSurvivorsDisplay);
    r.field("vudazizEridoGold", &StartOfGameScroll::vudazizEridoGold);
    r.method("Load", &StartOfGameScroll::Load);
    r.method("Close", &StartOfGameScroll::Close);
}

void StartOfGameScroll::Start() { engine::Time::SetTimeScale(0.0f); }

void StartOfGameScroll::Load() {
    Level* level = Level::instance.Get();
    if (engine::GameObject* survivors = vudazizEridoSurvivorsDisplay.Get())
        survivors->SetActive(level && level->GetGameType() == Level::GAME_TYPE::VUDAZIZ_ERIDO);
    if (level) {
        SetTerm(title, level->title);
        SetTerm(description, level->description);
        SetTerm(objective, level->toWin);
    }
    engine::Camera* camera = engine::Camera::main();
    const engine::Vector3 at = camera ? camera->transform()->position() : engine::Vector3{};
    SoundManager::PlayRandomSound("ScrollOpen", at, 1.0f, false, 128, SoundManager::MIXER_GROUP::DEFAULT);
}

void StartOfGameScroll::Close() {
    gameObject()->SetActive(false);
    engine::Time::SetTimeScale(1.0f);
    // The button can only be pressed while the scroll shows, but tooling closes it from code too:
    // the starting units are built once.
    Game* game = Game::instance.Get();
    if (game && !game->hasStarted) game->StartGame();
}
