/*
 * Exposes an opponent's data to content and shows one random taunt in the HUD's bubble.
 */
#include "game/modes/Personality.hpp"

#include <exception>

#include "engine/ui/Text.hpp"
#include "game/battle/Hud.hpp"

ENGINE_REGISTER(Personality);

void Personality::Reflect(engine::Reflector<Personality>& r) {
    r.field("type", &Personality::type);
    r.field("tier", &Personality::tier);
    r.field("name", &Personality::name);
    r.field("aiWon", &Personality::aiWon);
    r.field("aiLost", &Personality::aiLost);
}

void Personality::Say(const std::vector<std::string>& sayings) {
    if (sayings.empty()) return;
    Hud* hud = Hud::instance.Get();
    engine::GameObject* bubble = hud ? hud->personalityMessage.Get() : nullptr;
    if (!bubble) return;
    // A standard exception raised while showing a taunt is logged and dropped, so it does not
    // reach the caller.
    try {
        bubble->SetActive(false);
        bubble->SetActive(true);
        // Relies on Range leaving out its upper bound: three sayings must give 0, 1 or 2, as the
        // indexing below is unchecked.
        const auto pick =
            static_cast<std::size_t>(engine::Random::Range(0, static_cast<int>(sayings.size())));
        if (auto* text = bubble->GetComponentInChildren<engine::Text>(true)) text->SetText(sayings[pick]);
    } catch (const std::exception& error) {
        engine::Log::Error(std::string("Personality saying messed up: ") + error.what());
    }
}
